// An input interface read by its own thread, as a device's input thread
// reads it: records the first usage of every report, in order (0 for a
// release report).
#pragma once

#include "hid/HidInterface.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace testhid {

class InputRecorder {
public:
    InputRecorder(const QString& path, hid::ReportFilter filter) {
        hid_.SetReportFilter(filter);
        opened_ = hid_.Open(path, true, false, true, false) == 1;
        thread_ = std::thread([this] { Run(); });
    }
    ~InputRecorder() {
        stop_ = true;
        hid_.Close();
        thread_.join();
    }
    bool Opened() const { return opened_; }
    int Reopen() { return hid_.Reopen(); }
    hid::HidInterface& Interface() { return hid_; }

    std::vector<uint16_t> Usages() {
        std::lock_guard lock(mutex_);
        return usages_;
    }
    // Waits until `count` reports were recorded; false after `timeout`.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Usages().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Usages().size() >= count;
    }

private:
    void Run() {
        uint8_t report[64];
        size_t n = 0;
        while (!stop_) {
            const hid::IoStatus status = hid_.Receive(report, sizeof report, &n, 20);
            if (status != hid::IoStatus::Ok) {
                // Closed or gone: wait for a reopen instead of spinning.
                if (status != hid::IoStatus::Timeout)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (hid_.UnpackInputReport(report, n) != 1)
                continue;
            std::lock_guard lock(mutex_);
            usages_.push_back(hid_.FirstUsage());
        }
    }

    hid::HidInterface hid_;
    bool opened_ = false;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<uint16_t> usages_;
    std::thread thread_;
};

}  // namespace testhid
