#include "devices/headset/VelmoraRE6533Device.h"

#include "devices/light/PairLightEngine.h"

namespace devices {

CVelmoraRE6533Device::CVelmoraRE6533Device()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Headset),
          hid::kHeadset) {}

CVelmoraRE6533Device::~CVelmoraRE6533Device() {
    StopThreads();
}

QString CVelmoraRE6533Device::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CVelmoraRE6533Device::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    return CVelmoraUSBDevice::GetInterface(name);
}

}  // namespace devices
