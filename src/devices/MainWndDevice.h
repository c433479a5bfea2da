// The flags the main window sets on every device page at once. Devices
// implement it; the window holds non-owning pointers.
#pragma once

namespace devices {

class IMainWndDevice {
public:
    virtual ~IMainWndDevice() = default;
    virtual void SetEnabledFlag(int flag) = 0;       // light sending on/off
    virtual void SetPreviewFlag(int flag) = 0;       // live preview on/off
    virtual void SetWindowHiddenFlag(int flag) = 0;  // window hidden to the tray
};

}  // namespace devices
