/*
 * Maps profile results to language text ids, one switch per kind of result. An empty id means
 * there is no message to show.
 */
#include "panels/ProfileMessages.h"

#include "profiles/ProfileList.h"

namespace panels {

using profiles::ProfileList;
using profiles::ProfileStatus;

QString ProfileStatusTextId(ProfileStatus status) {
    switch (status) {
        case ProfileStatus::kDone:
        // kNothingToDo shares kDone's empty id.
        case ProfileStatus::kNothingToDo:
            return QString();
        case ProfileStatus::kLimitReached:
            return QStringLiteral("profile_msg_limit");
        case ProfileStatus::kWriteFailed:
            return QStringLiteral("profile_msg_write_failed");
        case ProfileStatus::kSourceUnreadable:
            return QStringLiteral("profile_msg_unreadable");
        case ProfileStatus::kNoTemplate:
            return QStringLiteral("profile_msg_no_template");
        case ProfileStatus::kImportUnreadable:
            return QStringLiteral("profile_msg_import_unreadable");
        case ProfileStatus::kImportNotAProfile:
            return QStringLiteral("profile_msg_import_not_profile");
        case ProfileStatus::kImportWrongDevice:
            return QStringLiteral("profile_msg_import_wrong_device");
        case ProfileStatus::kImportTooLarge:
            return QStringLiteral("profile_msg_import_too_large");
        case ProfileStatus::kImportBadName:
            return QStringLiteral("profile_msg_import_bad_name");
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to
    // ProfileStatus, and answers an empty id like the success cases.
    return QString();
}

QString RenameResultTextId(int code) {
    switch (code) {
        case ProfileList::kRenameNameInUse:
            return QStringLiteral("message_text_5");
        case ProfileList::kRenameBlank:
            return QStringLiteral("message_text_25");
        case ProfileList::kRenameAmpersand:
            return QStringLiteral("message_text_5_3");
        case ProfileList::kRenameTooLong:
            return QStringLiteral("profile_msg_name_too_long");
        // A failed rename uses the same text as ProfileStatus::kWriteFailed, so both failures read
        // alike.
        case ProfileList::kRenameFailed:
            return QStringLiteral("profile_msg_write_failed");
        // The done code 1 and any unlisted code both give an empty id.
        default:
            return QString();
    }
}

}  // namespace panels
