#include "devices/mousepad/VelmoraMousePadDevice.h"

#include "devices/light/PairLightEngine.h"

namespace devices {

CVelmoraMousePadDevice::CVelmoraMousePadDevice()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Mousepad),
          FamilyTraits{kClassName, hid::kMousepad, false, "brixel_macro.config"}) {}

CVelmoraMousePadDevice::~CVelmoraMousePadDevice() {
    StopThreads();
}

}  // namespace devices
