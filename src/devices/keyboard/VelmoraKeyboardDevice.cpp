#include "devices/keyboard/VelmoraKeyboardDevice.h"

#include "devices/light/KeyboardLightEngine.h"

namespace devices {

CVelmoraKeyboardDevice::CVelmoraKeyboardDevice()
    : CVelmoraUSBDevice(std::make_unique<light::KeyboardLightEngine>(),
                        FamilyTraits{kClassName, hid::kKeyboardWired, true, "macro.config"}) {
    SetLightThreadExitLine(QStringLiteral("KB灯光线程设定退出"));
}

CVelmoraKeyboardDevice::~CVelmoraKeyboardDevice() {
    StopThreads();
}

}  // namespace devices
