// Outcome of an operation on the profile list. Everything but kDone leaves
// the list file and the profile files as they were.
#pragma once

namespace profiles {

enum class ProfileStatus {
    kDone,
    kNothingToDo,        // no folder, nothing selected, the last profile, no path
    kLimitReached,       // the list already holds the most profiles a user can add
    kWriteFailed,        // a file could not be written (disk full, read-only folder)
    kSourceUnreadable,   // the selected profile's file cannot be read
    kNoTemplate,         // the device's default profile cannot be read
    kImportUnreadable,   // the chosen file cannot be read or does not parse
    kImportNotAProfile,  // parses, but is no profile (shape, identity keys)
    kImportWrongDevice,  // its device section belongs to another kind of device
    kImportTooLarge,     // larger than kMaxImportFileSize
    kImportBadName,      // its file name makes no usable profile name
};

}  // namespace profiles
