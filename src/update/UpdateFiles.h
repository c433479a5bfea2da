// The update check's files: the private folder the packages are downloaded
// to, their names, and "updatetime.config" with the date of the last check.
#pragma once

#include "update/UpdateModel.h"

#include <QDate>
#include <QString>

namespace update {

// <cache>/NUVARO ZR7/UpdateData/ (mode 0700, created when missing; a
// symbolic link or a folder of another user is refused). Empty when the
// folder cannot be made private.
QString UpdateDataFolder();

// The package file of a candidate: the folder + the candidate's short name
// + ".deb" (program) or ".bin" (firmware). The server never names a file.
QString PackagePath(const QString& folder, const UpdateCandidate& candidate, bool programPackage);

// "updatetime.config" in the user data root.
QString UpdateTimeFilePath();
// The date of the last check that got an answer ("2024-3-7"); empty when
// none is stored or the file is unusable.
QString ReadLastCheckDate(const QString& path = UpdateTimeFilePath());
// Stores the date as {"updatelasttime": {"value": "Y-M-D"}}; false when the
// file cannot be written.
bool WriteLastCheckDate(const QDate& date, const QString& path = UpdateTimeFilePath());
// "%d-%d-%d" of year, month and day.
QString CheckDateText(const QDate& date);

}  // namespace update
