// What screen readers see of the UI library's windows and controls (Qt's
// accessibility, over AT-SPI on Linux): every control with the role of
// what it is, a name it can speak, its states, its value, and the default
// action that does what a click does. Layout containers without a name are
// see-through and unnamed decorations are left out, so a window reads as
// its buttons, texts and inputs rather than as nested unnamed panels.
#pragma once

#include <QAccessible>

namespace ui {

class CControlUI;

// Installs the accessibility of the library's controls and windows (once
// per process; every paint manager calls it).
void InstallAccessibility();

// The role a control has for a screen reader, by what it is.
QAccessible::Role AccessibleRole(CControlUI* control);

// Tells a screen reader that a control's state, value or name changed
// (nothing when no assistive technology listens).
void NotifyAccessibleState(CControlUI* control, QAccessible::State changed);
void NotifyAccessibleValue(CControlUI* control, int value);
void NotifyAccessibleName(CControlUI* control);

}  // namespace ui
