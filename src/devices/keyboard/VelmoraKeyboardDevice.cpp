#include "devices/keyboard/VelmoraKeyboardDevice.h"

#include "devices/light/KeyboardLightEngine.h"

namespace devices {

CVelmoraKeyboardDevice::CVelmoraKeyboardDevice()
    : CVelmoraUSBDevice(std::make_unique<light::KeyboardLightEngine>(), hid::kKeyboardWired) {
    SetLightThreadExitLine(QStringLiteral("KB灯光线程设定退出"));
}

CVelmoraKeyboardDevice::~CVelmoraKeyboardDevice() {
    StopThreads();
}

QString CVelmoraKeyboardDevice::GetClass() const {
    return QString::fromLatin1(kClassName);
}

void* CVelmoraKeyboardDevice::GetInterface(const QString& name) {
    if (name == QLatin1String(kClassName))
        return this;
    return CVelmoraUSBDevice::GetInterface(name);
}

}  // namespace devices
