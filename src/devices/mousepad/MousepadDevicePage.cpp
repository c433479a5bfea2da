// The mousepad page: the lights around the pad's edge, the profile and
// lighting panels.
#include "controls/DeviceKeyButtonUI.h"
#include "devices/mousepad/VelmoraMousePadDevice.h"

namespace devices {

namespace {
constexpr char kLightContainer[] = "mousepad_device_key_light";
constexpr char kKeyButtonClass[] = "DeviceKeyButton";
}  // namespace

void CVelmoraMousePadDevice::BuildPage() {
    if (GetPageXmlPath().isEmpty()) {
        CVelmoraUSBDevice::BuildPage();  // empties the tables
        return;
    }
    ClearPageTables();
    if (auto* panel = dynamic_cast<ui::CContainerUI*>(
            FindPageControl(QString::fromLatin1(kLightContainer)))) {
        SetSelectPanel(panel);
        for (int i = 0; i < panel->GetCount(); ++i) {
            ui::CControlUI* child = panel->GetItemAt(i);
            if (child && child->GetClass() == QLatin1String(kKeyButtonClass))
                if (auto* button = dynamic_cast<controls::CDeviceKeyButtonUI*>(child))
                    BindKeyButton(button);
        }
    }
    BindProfilePanel();
    BindLightPanel();
}

void CVelmoraMousePadDevice::RefreshPage() {
    LoadLightPresets();
    if (ILightPanel* panel = GetLightPanel())
        panel->ShowLightParams(GetLightParams());
}

}  // namespace devices
