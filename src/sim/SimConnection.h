// An opened virtual interface, like a hidraw file: a buffer of 64 input
// reports shared by every collection of the interface that drops the newest
// report when it is full (as the kernel does), and writes that block while
// the device does not take reports.
#pragma once

#include "hid/HidBackend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class VirtualBus;
class VirtualDevice;

class SimConnection : public hid::HidConnection {
public:
    static constexpr size_t kBufferReports = 64;  // the kernel's per-file buffer

    SimConnection(std::shared_ptr<VirtualBus> bus, VirtualDevice* device, size_t appearance,
                  size_t interface, std::vector<uint8_t> descriptor, hid::HidAttributes attributes,
                  hid::OpenOptions options);

    const std::vector<uint8_t>& ReportDescriptorBytes() const override { return descriptor_; }
    hid::HidAttributes Attributes() const override { return attributes_; }
    hid::IoStatus Read(uint8_t* buffer, size_t capacity, size_t* received,
                       uint32_t timeoutMs) override;
    // Like a hidraw write, the time limit is not honoured: the call returns
    // when the device took the report, or fails after the kernel's 5 s.
    hid::IoStatus Write(const uint8_t* data, size_t length, size_t* sent,
                        uint32_t timeoutMs) override;
    void Abort() override;

    // Called by the bus with its lock held. False when the buffer was full
    // and the report dropped.
    bool Push(const uint8_t* report, size_t length);
    void MarkGone();
    bool Aborted() const { return aborted_; }
    bool Reads() const { return options_.read; }

    VirtualDevice* Device() const { return device_; }
    size_t AppearanceIndex() const { return appearance_; }
    size_t InterfaceIndex() const { return interface_; }

private:
    std::shared_ptr<VirtualBus> bus_;
    VirtualDevice* device_;
    size_t appearance_;
    size_t interface_;
    std::vector<uint8_t> descriptor_;
    hid::HidAttributes attributes_;
    hid::OpenOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> queue_;
    bool gone_ = false;
    std::atomic<bool> aborted_{false};
};

}  // namespace sim
