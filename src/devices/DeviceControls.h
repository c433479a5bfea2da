// The device classes for the skin builder: the control factory names and
// the page root tags the main window's builder callback maps to them.
#pragma once

#include <QString>
#include <QStringList>

namespace ui {
class CControlUI;
}

namespace devices {

// Registers "CVelmoraUSBDevice" (a plain base device),
// "CVelmoraMousePadDevice" and "CVelmoraRE6533Device" with the control
// factory. Safe to call more than once.
void RegisterDeviceControls();

// A new device for the page root tags "VelmoraMouseDevice",
// "VelmoraKeyboardDevice", "VelmoraMousePadDevice" and "VelmoraRE6533Device"
// (compared case-insensitively); null for any other tag.
ui::CControlUI* CreateDeviceControl(const QString& tag);

// The names RegisterDeviceControls registers.
QStringList DeviceControlClassNames();

}  // namespace devices
