// The request to the update service: where it goes and what it says.
#pragma once

#include "update/UpdateModel.h"

#include <QByteArray>
#include <QString>

namespace update {

// The settings and environment variables that configure the service.
inline constexpr char kServiceUrlSetting[] = "UpdateServiceUrl";
inline constexpr char kServiceUrlVariable[] = "NUVARO_UPDATE_URL";
inline constexpr char kCaFileSetting[] = "UpdateCaFile";
inline constexpr char kCaFileVariable[] = "NUVARO_UPDATE_CA";

// The service's base address: NUVARO_UPDATE_URL when set, else the setting
// "UpdateServiceUrl". Empty when neither is set or the address is unusable;
// `problem` (may be null) then says why in a short English text.
QString UpdateServiceUrl(QString* problem = nullptr);
// Checks a base address: an https address whose path ends in "api/".
bool IsValidServiceUrl(const QString& url, QString* problem = nullptr);
// The extra CA file: NUVARO_UPDATE_CA when set, else the setting
// "UpdateCaFile"; empty for none.
QString UpdateCaFile();

// The address of the update query: base address + "updates".
QString UpdateQueryUrl(const QString& serviceUrl);

// The candidate's key: "NULL" without a local version, otherwise vendor,
// kind, model code, type code and flag joined by "_" ("BRIXEL_1_RX41M_MS_1").
QString BuildAppKey(const UpdateCandidate& candidate);

// The form body "app_key=KEY&version=V" (V in hex for firmware, decimal for
// the program), UTF-8, with its terminating zero byte as the last byte.
QByteArray BuildUpdateRequestBody(const UpdateCandidate& candidate);

}  // namespace update
