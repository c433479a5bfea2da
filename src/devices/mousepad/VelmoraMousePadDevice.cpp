#include "devices/mousepad/VelmoraMousePadDevice.h"

#include "devices/light/PairLightEngine.h"

namespace devices {

CVelmoraMousePadDevice::CVelmoraMousePadDevice()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Mousepad),
          hid::kMousepad) {}

CVelmoraMousePadDevice::~CVelmoraMousePadDevice() {
    StopThreads();
}

QString CVelmoraMousePadDevice::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CVelmoraMousePadDevice::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    return CVelmoraUSBDevice::GetInterface(name);
}

}  // namespace devices
