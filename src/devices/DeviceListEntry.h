// What a device asks of its entry in the device list, which owns the timers
// that drive it (the main window's CDeviceOptionUI implements this).
#pragma once

namespace devices {

class IDeviceListEntry {
public:
    virtual ~IDeviceListEntry() = default;
    // Starts (or restarts) one of the entry's timers (kTimer* of
    // DeviceContract.h) to fire once after `ms`. UI thread only.
    virtual void RequestTimer(unsigned timerId, unsigned ms) = 0;
    // The entry is shown (its device connected).
    virtual bool IsConnected() const = 0;
};

}  // namespace devices
