/*
 * Maps row and overall status codes to what the list shows (text id, colours, progress bar, check
 * box) and derives the overall status from the row statuses. StatusBlocksClose defines the busy
 * set (waiting, downloading, downloaded, installing), which both closing the page and the busy
 * overall status depend on. OverallAfterCheck is used when a check ends, and OverallAfterActivity
 * after downloads and installs change rows.
 */
#include "update/UpdateStatus.h"

#include <algorithm>

namespace update {

StatusLook LookOfStatus(int status, bool handedToInstaller) {
    StatusLook look;
    // Only the newer and failed cases set checkEnabled, so these are the only rows the user can
    // select.
    switch (status) {
        case kStatusNewer:
        case kStatusNewerAlt:
            look.textId = QStringLiteral("NeedUpdateText");
            look.checkEnabled = true;
            break;
        case kStatusWaiting:
            look.textId = QStringLiteral("DownloadWaitText");
            break;
        case kStatusDownloading:
            look.textId = QStringLiteral("DownloadIngText");
            look.progressVisible = true;
            break;
        case kStatusDownloaded:
            look.textId = QStringLiteral("DownloadOkText");
            look.doneMark = true;
            break;
        case kStatusInstalling:
            look.textId = QStringLiteral("UpdateIngText");
            look.progressVisible = true;
            break;
        case kStatusCurrent:
            // A program package that was opened in the package installer gets its own text instead
            // of the "done" text.
            look.textId = handedToInstaller ? QStringLiteral("UpdateHandedText")
                                            : QStringLiteral("UpdateOkText");
            look.textColor = kWhite;
            look.disabledTextColor = kGrey;
            break;
        case kStatusFailed:
            look.textId = QStringLiteral("UpdateFailText");
            look.checkEnabled = true;
            break;
        default:  // 0 and anything unknown
            look.textId = QStringLiteral("LessUpdateText");
            look.textColor = kWhite;
            look.disabledTextColor = kGrey;
            break;
    }
    return look;
}

QString ProgressText(int percent) {
    // Values are clamped for display: 130 shows "100%", and -5 shows "0%".
    return QStringLiteral("%1%").arg(std::clamp(percent, 0, 100));
}

OverallLook LookOfOverall(int overall) {
    OverallLook look;
    look.imageVisible = true;
    switch (overall) {
        case kOverallHaveUpdates:
            look.textId = QStringLiteral("HaveUpdateInfoText");
            break;
        case kOverallNoInfo:
            look.textId = QStringLiteral("NoUpdateInfoText");
            break;
        case kOverallBusy:
            look.textId = QStringLiteral("ISUpdateINGText");
            break;
        case kOverallLatest:
            look.textId = QStringLiteral("UpdateIsLastText");
            // Only "latest" has the check date appended and the update mark cleared.
            look.appendDate = true;
            look.clearUpdateMark = true;
            break;
        // Any other value, including "checking", shows the ring and hides the image.
        default:
            look.ringVisible = true;
            look.imageVisible = false;
            look.textId = QStringLiteral("GetUpdateInfoText");
            break;
    }
    return look;
}

QString LatestText(const QString& languageText, const QString& lastCheckDate) {
    // The date is appended directly, so any separator must be part of the language text.
    return lastCheckDate.isEmpty() ? languageText : languageText + lastCheckDate;
}

bool StatusBlocksClose(int status) {
    // Downloaded counts as busy because the row is still waiting for the user's install answer.
    return status == kStatusWaiting || status == kStatusDownloading ||
           status == kStatusDownloaded || status == kStatusInstalling;
}

bool AnyStatusBlocksClose(const std::vector<int>& statuses) {
    return std::any_of(statuses.begin(), statuses.end(), StatusBlocksClose);
}

int OverallAfterCheck(bool anyOffered, int requests, int failures) {
    if (anyOffered)
        return kOverallHaveUpdates;
    // No requests, or every request failed, means no information; 4 requests with 3 failures give
    // "latest".
    if (requests == 0 || failures >= requests)
        return kOverallNoInfo;
    return kOverallLatest;
}

int OverallAfterActivity(const std::vector<int>& statuses) {
    // Busy takes precedence; after that, any offered or failed row means updates remain, so the
    // statuses current and failed give "have updates".
    if (AnyStatusBlocksClose(statuses))
        return kOverallBusy;
    for (int s : statuses)
        if (s == kStatusNewer || s == kStatusNewerAlt || s == kStatusFailed)
            return kOverallHaveUpdates;
    return kOverallLatest;
}

}  // namespace update
