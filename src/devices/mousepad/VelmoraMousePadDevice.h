// CVelmoraMousePadDevice: the mousepad family. For now the device base with
// the mousepad's class string, device type and light engine; its own
// operations come with the mousepad page. Its channel keeps the wired
// construction chunk size (no connection type is ever set).
#pragma once

#include "devices/VelmoraUSBDevice.h"

namespace devices {

class CVelmoraMousePadDevice : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraMousePadDevice";
    CVelmoraMousePadDevice();
    ~CVelmoraMousePadDevice() override;
};

}  // namespace devices
