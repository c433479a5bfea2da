// Enabling a part of a panel as a whole: a disabled layout alone leaves the
// controls inside it usable, so the controls are enabled or disabled with
// it.
#pragma once

namespace ui {
class CControlUI;
}

namespace panels {

// Sets `control` and every control inside it (a combo's rows follow the
// combo) enabled or disabled.
void SetTreeEnabled(ui::CControlUI* control, bool enabled);

}  // namespace panels
