// The language text ids of what the profile operations report, for the
// message box the main window shows.
#pragma once

#include "profiles/ProfileStatus.h"

#include <QString>

namespace panels {

// The text id telling what went wrong; empty for kDone and kNothingToDo,
// which show nothing.
QString ProfileStatusTextId(profiles::ProfileStatus status);

// The text id of a RenameProfile code other than 1 (done): 0 name in use,
// 2 blank, 3 "&", 4 too long, -1 not written.
QString RenameResultTextId(int code);

}  // namespace panels
