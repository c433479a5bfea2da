// What a row status and the overall status of the update page show, and
// which statuses keep the settings window open. The window maps these onto
// its controls; nothing here touches a control.
#pragma once

#include "update/UpdateAnswer.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace update {

// One row status as the list row shows it.
struct StatusLook {
    QString textId;                // language text id of "update_status_text"
    bool progressVisible = false;  // "update_status_ing" and "update_progress_value"
    bool doneMark = false;         // "update_status_ok"
    bool checkEnabled = false;     // "check_name_select"
    std::uint32_t textColor = 0xFF0099FF;
    std::uint32_t disabledTextColor = 0xFF0078C8;
};

inline constexpr std::uint32_t kWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kGrey = 0xFF666666;

// The look of a status; `handedToInstaller` replaces status 7's text with
// "UpdateHandedText" (a program package opened in the package installer).
StatusLook LookOfStatus(int status, bool handedToInstaller = false);

// The progress text: "%d%s" with the percentage (clamped to 0..100) and "%".
QString ProgressText(int percent);

// Overall status of the update page.
enum OverallStatus : int {
    kOverallChecking = 0,
    kOverallHaveUpdates = 1,
    kOverallNoInfo = 2,  // no service set, or every request failed
    kOverallBusy = 3,    // downloading or installing
    kOverallLatest = 4,  // up to date, with the date of the last check
};

struct OverallLook {
    bool ringVisible = false;      // "update_status_ring"
    bool imageVisible = false;     // "update_status_image"
    QString textId;                // "Update_Status_text"
    bool appendDate = false;       // the date of the last check follows the text
    bool clearUpdateMark = false;  // tell the main window (3094)
};
OverallLook LookOfOverall(int overall);

// The text of "Update_Status_text" for status 4: the language text followed
// by the date, or the text alone when no check ever got an answer.
QString LatestText(const QString& languageText, const QString& lastCheckDate);

// True while a row is queued, downloading, downloaded and waiting for the
// user's answer, or installing; closing the window is refused then.
bool StatusBlocksClose(int status);
bool AnyStatusBlocksClose(const std::vector<int>& statuses);

// The overall status after the check: 1 when a row offers an update, else 2
// when every request failed (or none could be sent), else 4.
int OverallAfterCheck(bool anyOffered, int requests, int failures);
// The overall status between and after downloads and installs: 3 while a
// row is busy, 1 while one can still be updated or retried, else 4.
int OverallAfterActivity(const std::vector<int>& statuses);

}  // namespace update
