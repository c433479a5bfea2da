// Option groups are shared by a whole window, and several device pages
// may each hold the same panel: a panel makes the groups of its options
// its own by suffixing them with its address.
#pragma once

namespace ui {
class CControlUI;
}

namespace panels {

void MakeOptionGroupsOwn(ui::CControlUI* panel);

}  // namespace panels
