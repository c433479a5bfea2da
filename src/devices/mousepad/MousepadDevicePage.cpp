// The mousepad page: the lights around the pad's edge, the profile and
// lighting panels.
#include "devices/mousepad/VelmoraMousePadDevice.h"

namespace devices {

namespace {
constexpr char kLightContainer[] = "mousepad_device_key_light";
}  // namespace

void CVelmoraMousePadDevice::BuildPage() {
    if (GetPageXmlPath().isEmpty()) {
        CVelmoraUSBDevice::BuildPage();  // empties the tables
        return;
    }
    ClearPageTables();
    BindSelectPanel(
        dynamic_cast<ui::CContainerUI*>(FindPageControl(QString::fromLatin1(kLightContainer))));
    BindProfilePanel();
    BindLightPanel();
}

void CVelmoraMousePadDevice::RefreshPage() {
    LoadLightPresets();
    if (ILightPanel* panel = GetLightPanel())
        panel->ShowLightParams(GetLightParams());
}

}  // namespace devices
