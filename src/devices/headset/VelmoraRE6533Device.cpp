#include "devices/headset/VelmoraRE6533Device.h"

#include "devices/light/PairLightEngine.h"

namespace devices {

CVelmoraRE6533Device::CVelmoraRE6533Device()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Headset),
          FamilyTraits{kClassName, hid::kHeadset, false, "brixel_macro.config"}) {}

CVelmoraRE6533Device::~CVelmoraRE6533Device() {
    StopThreads();
}

}  // namespace devices
