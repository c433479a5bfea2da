// The update service's answer for one candidate, read into the record a
// list row shows. Nothing of the answer is trusted: every member is type
// checked, texts are cut, and a newer version must come with an https
// address, its size and its SHA-256.
#pragma once

#include "update/UpdateModel.h"

#include <QByteArray>
#include <QString>

namespace update {

// Row statuses (see UpdateStatus.h for what each shows).
enum UpdateStatus : int {
    kStatusInvalid = 0,   // the answer could not be used
    kStatusNewer = 1,     // a newer version exists
    kStatusNewerAlt = 2,  // shown like 1
    kStatusWaiting = 3,   // queued for download
    kStatusDownloading = 4,
    kStatusDownloaded = 5,
    kStatusInstalling = 6,
    kStatusCurrent = 7,  // nothing newer, no answer, or installed
    kStatusFailed = 8,   // download or install failed; may be tried again
};

// Server texts are shown at most this long.
inline constexpr int kMaxServerTextLength = 32;
// The package id of the program itself; every other id is firmware.
inline constexpr int kProgramDeviceId = 1;

struct UpdateAnswer {
    int status = kStatusInvalid;
    int deviceId = 0;
    QString name;            // always the candidate's short name
    QString oldVersionText;  // "V%04x" for firmware, the version text for the program
    QString versionName;     // "version_name", cut
    QString newVersionText;  // "V" + "version", cut; empty without a newer version
    QString downloadUrl;     // "path" (https) when newer
    QString sha256;          // lower-case hex when newer
    qint64 size = 0;         // bytes when newer
    QString problem;         // why the answer was not usable (status 0)

    bool IsProgramPackage() const { return deviceId == kProgramDeviceId; }
};

// The row before or without an answer: name and old-version text, status
// 0 (before) — callers set 7 for "no answer".
UpdateAnswer EmptyAnswer(const UpdateCandidate& candidate);

// Reads an answer body. Status 1 when its version is above the local one
// and the package is described completely, 7 when not newer, 0 when the
// body is no JSON object or a member is missing, mistyped or out of range.
UpdateAnswer ParseUpdateAnswer(const UpdateCandidate& candidate, const QByteArray& body);

// A server text made safe to show: control characters removed, at most
// kMaxServerTextLength characters.
QString PlainServerText(const QString& text);

// Reads a version number: hexadecimal for firmware, decimal for the
// program, 1 to 8 (hex) or 1 to 10 (decimal) digits, fitting 32 bits.
bool ParseVersionNumber(const QString& text, bool hex, std::uint32_t* value);

}  // namespace update
