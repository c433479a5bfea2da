// A virtual HID bus: a backend that discovery and HidInterface see exactly
// like real interfaces. Paths look like
// "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04".
#pragma once

#include "hid/HidBackend.h"
#include "sim/Models.h"
#include "sim/VirtualDevice.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

class VirtualBus : public hid::HidBackend, public std::enable_shared_from_this<VirtualBus> {
public:
    static std::shared_ptr<VirtualBus> Create();
    ~VirtualBus() override;

    // Plugs a model in: the cable or the receiver appearance of the family's
    // first device (created when missing). Returns that device.
    VirtualDevice* AddModel(Model model);
    // Creates one more device of a kind, unplugged ("mouse-2", ...).
    VirtualDevice* AddDevice(DeviceKind kind);
    // The first device of a kind, or the one with this name; null if none.
    VirtualDevice* Device(DeviceKind kind) const;
    VirtualDevice* Device(const QString& name) const;
    std::vector<VirtualDevice*> Devices() const;

    bool Enumerate(QStringList& paths) override;
    bool Handles(const QString& path) const override;
    std::shared_ptr<hid::HidConnection> Open(const QString& path, const hid::OpenOptions& options,
                                             QString* error) override;
    bool IsPresent(const QString& path) override;

    // Keeps every device's memory (also of devices added later) in files of
    // this folder, so it survives restarts. False when it cannot be created.
    bool SetStorageFolder(const QString& folder);

    // Makes the next `count` enumerations fail.
    void FailEnumerations(int count);

private:
    friend class VirtualDevice;
    friend class SimConnection;
    using Clock = std::chrono::steady_clock;
    enum class ReportKind { Input, Answer };
    // A report on its way: produced (it waits for its turn on the endpoint)
    // or not yet (a late answer the firmware is still working on).
    struct Pending {
        VirtualDevice* device = nullptr;
        size_t appearance = 0;
        size_t interface = 0;
        uint64_t plugCount = 0;
        std::vector<uint8_t> report;
        bool produced = false;
    };
    VirtualBus();
    VirtualDevice* AddDeviceUnstored(DeviceKind kind);
    bool Locate(const QString& path, VirtualDevice** device, size_t* appearance,
                size_t* interface) const;
    // A write of a connection; blocks while the device does not read.
    hid::IoStatus HandleWrite(SimConnection& connection, const uint8_t* data, size_t length);
    // Wakes writes blocked in HandleWrite to look at their state again.
    void WakeWriters();
    // A report the device sends on one interface now: delivered at once
    // when the endpoint is free, else queued behind the reports before it.
    void ProduceLocked(VirtualDevice& device, size_t appearance, size_t interface,
                       const uint8_t* report, size_t length, ReportKind kind);
    // An answer the device sends after `delay`.
    void ProduceLaterLocked(VirtualDevice& device, size_t appearance, size_t interface,
                            const uint8_t* report, size_t length, Clock::duration delay);
    void DeliverLocked(VirtualDevice& device, VirtualDevice::Interface& iface,
                       const uint8_t* report, size_t length);
    void Schedule(Clock::time_point due, Pending pending);
    void SchedulerLoop();

    mutable std::mutex mutex_;  // devices, their state and the connections
    std::condition_variable writersWake_;
    std::vector<std::unique_ptr<VirtualDevice>> devices_;
    int failEnumerations_ = 0;
    QString storage_;
    const Clock::time_point epoch_ = Clock::now();

    std::mutex queueMutex_;  // taken after mutex_, never before
    std::condition_variable queueChanged_;
    std::map<std::pair<Clock::time_point, uint64_t>, Pending> queue_;  // by due time, then order
    uint64_t sequence_ = 0;
    bool stopping_ = false;
    std::thread scheduler_;
};

}  // namespace sim
