// CVelmoraRE6533Device: the headset family. For now the device base with
// the headset's class string, device type and light engine; its own
// operations come with the headset page. Its channel keeps the wired
// construction chunk size (no connection type is ever set).
#pragma once

#include "devices/VelmoraUSBDevice.h"

namespace devices {

class CVelmoraRE6533Device : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraRE6533Device";
    CVelmoraRE6533Device();
    ~CVelmoraRE6533Device() override;
};

}  // namespace devices
