// One secondary input interface of a device (a consumer-control collection)
// and the thread that reads it. Every input report is unpacked into its
// button usages; the first usage of a press goes to the device's message
// window with platform::Post (wParam = collection kind, lParam = usage), so
// the device handles it on the UI thread. The thread never touches the
// device itself.
#pragma once

#include "hid/HidInterface.h"
#include "platform/Messages.h"
#include "platform/WorkerThread.h"

#include <QString>
#include <chrono>
#include <cstdint>

namespace devices {

class InputThread {
public:
    InputThread() = default;
    // Stops (request, close, join).
    ~InputThread();
    InputThread(const InputThread&) = delete;
    InputThread& operator=(const InputThread&) = delete;

    // Opens `path` for reading the reports `filter` passes and starts the
    // thread. False when the path does not open or a thread is already
    // running.
    bool Start(const QString& path, int kind, platform::WindowHandle target, uint32_t message,
               QString exitLine, hid::ReportFilter filter = hid::ReportFilter::All());
    // Requests the stop and closes the interface, without waiting.
    void RequestStop();
    // Requests the stop, closes the interface (which ends a blocked read at
    // once) and waits up to `timeout`. True when the thread has ended; a
    // thread that has not is joined by a later Stop or the destructor.
    bool Stop(std::chrono::milliseconds timeout);
    bool IsRunning() const { return worker_.IsRunning(); }
    int Kind() const { return kind_; }
    QString Path() const { return interface_.DevicePath(); }
    // Usages posted so far.
    uint64_t UsageCount() const { return usages_.load(); }

private:
    void Run(const platform::StopEvent& stop, platform::WindowHandle target, uint32_t message,
             const QString& exitLine);

    hid::HidInterface interface_;
    platform::WorkerThread worker_;
    int kind_ = 0;
    std::atomic<uint64_t> usages_{0};
};

}  // namespace devices
