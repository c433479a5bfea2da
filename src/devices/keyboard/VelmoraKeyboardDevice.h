// CVelmoraKeyboardDevice: the keyboard family. For now the device base with
// the keyboard's class string, device type and light engine; its own
// operations come with the keyboard page.
#pragma once

#include "devices/VelmoraUSBDevice.h"

namespace devices {

class CVelmoraKeyboardDevice : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraKeyboardDevice";
    CVelmoraKeyboardDevice();
    ~CVelmoraKeyboardDevice() override;
};

}  // namespace devices
