/*
 * Makes the device controls known to the skin builder in two ways: by class name through the
 * shared control factory, and by page root tag through CreateDeviceControl. The two sets differ.
 * The factory gets the base device, the mouse pad and the headset, while the tag lookup builds the
 * mouse, keyboard, mouse pad and headset.
 */
#include "devices/DeviceControls.h"

#include "devices/headset/VelmoraRE6533Device.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "devices/mousepad/VelmoraMousePadDevice.h"
#include "ui/UIControlFactory.h"

namespace devices {

void RegisterDeviceControls() {
    ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
    factory->RegistControl<CVelmoraUSBDevice>(QStringLiteral("CVelmoraUSBDevice"));
    factory->RegistControl<CVelmoraMousePadDevice>(QStringLiteral("CVelmoraMousePadDevice"));
    factory->RegistControl<CVelmoraRE6533Device>(QStringLiteral("CVelmoraRE6533Device"));
}

// Must name the same classes, with the same text, that RegisterDeviceControls passes to the
// factory.
QStringList DeviceControlClassNames() {
    return {QStringLiteral("CVelmoraUSBDevice"), QStringLiteral("CVelmoraMousePadDevice"),
            QStringLiteral("CVelmoraRE6533Device")};
}

// Each match returns a newly allocated control to the caller. No tag builds the plain base device.
ui::CControlUI* CreateDeviceControl(const QString& tag) {
    auto is = [&tag](const char* name) {
        return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("VelmoraMouseDevice"))
        return new CVelmoraMouseDevice();
    if (is("VelmoraKeyboardDevice"))
        return new CVelmoraKeyboardDevice();
    if (is("VelmoraMousePadDevice"))
        return new CVelmoraMousePadDevice();
    if (is("VelmoraRE6533Device"))
        return new CVelmoraRE6533Device();
    return nullptr;
}

}  // namespace devices
