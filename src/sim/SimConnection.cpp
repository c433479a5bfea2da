/*
 * Implements one opened virtual interface as a queue of input reports that the bus fills with Push
 * under mutex_, and from which Read takes reports while waiting on changed_. Write hands the
 * report to the bus's HandleWrite, which may block. Abort and MarkGone only set flags and wake the
 * waiters; Read checks abort before it checks the queue, and reports queued before the device went
 * can still be read.
 */
#include "sim/SimConnection.h"

#include "sim/VirtualBus.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sim {

SimConnection::SimConnection(std::shared_ptr<VirtualBus> bus, VirtualDevice* device,
                             size_t appearance, size_t interface, std::vector<uint8_t> descriptor,
                             hid::HidAttributes attributes, hid::OpenOptions options)
    : bus_(std::move(bus)),
      device_(device),
      appearance_(appearance),
      interface_(interface),
      descriptor_(std::move(descriptor)),
      attributes_(attributes),
      options_(options) {}

// Returns Timeout if no report, abort or unplug arrives in time; hid::kInfinite waits with no
// limit. A report longer than `capacity` is cut to fit, and *received holds the number of bytes
// copied.
hid::IoStatus SimConnection::Read(uint8_t* buffer, size_t capacity, size_t* received,
                                  uint32_t timeoutMs) {
    *received = 0;
    if (!options_.read)
        return hid::IoStatus::Failed;
    std::unique_lock lock(mutex_);
    auto ready = [&] { return aborted_ || gone_ || !queue_.empty(); };
    if (timeoutMs == hid::kInfinite)
        changed_.wait(lock, ready);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return hid::IoStatus::Timeout;
    if (aborted_)
        return hid::IoStatus::Aborted;
    // What arrived before the device went can still be read, as with hidraw.
    if (queue_.empty())
        return hid::IoStatus::Failed;
    // The report leaves the queue even when it is cut, so its remaining bytes are lost.
    const std::vector<uint8_t> report = std::move(queue_.front());
    queue_.pop_front();
    const size_t n = std::min(capacity, report.size());
    std::memcpy(buffer, report.data(), n);
    *received = n;
    return hid::IoStatus::Ok;
}

// aborted_ is atomic and is checked without the lock; *sent is set to the full length only when
// the bus returns Ok.
hid::IoStatus SimConnection::Write(const uint8_t* data, size_t length, size_t* sent, uint32_t) {
    *sent = 0;
    if (aborted_)
        return hid::IoStatus::Aborted;
    {
        std::lock_guard lock(mutex_);
        if (gone_ || !options_.write)
            return hid::IoStatus::Failed;
    }
    const hid::IoStatus status = bus_->HandleWrite(*this, data, length);
    if (status == hid::IoStatus::Ok)
        *sent = length;
    return status;
}

// The flag is set under mutex_ so that Read's wait predicate cannot miss it. Writers blocked in
// the bus wait on the bus's own condition and check Aborted(), so they have to be woken there too.
void SimConnection::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
    bus_->WakeWriters();
}

// Returns true when the report is simply not wanted (the connection does not read, or is gone or
// aborted). It returns false only when 64 reports are already queued, and the bus counts that
// report as lost.
bool SimConnection::Push(const uint8_t* report, size_t length) {
    if (!options_.read)
        return true;  // nobody reads this file
    {
        std::lock_guard lock(mutex_);
        if (gone_ || aborted_)
            return true;
        if (queue_.size() >= kBufferReports)
            return false;  // like the kernel: the new report is lost
        queue_.emplace_back(report, report + length);
    }
    changed_.notify_all();
    return true;
}

// Wakes readers; Read then drains what is queued and returns Failed, and Write fails at once.
void SimConnection::MarkGone() {
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    changed_.notify_all();
}

}  // namespace sim
