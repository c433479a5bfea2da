/*
 * Reads one secondary input interface on a worker thread and forwards presses to a window as
 * posted messages. Start opens the interface before starting the worker, and closes it again if
 * the worker does not start. Stopping sets the stop request and closes the interface, so a blocked
 * read returns and the loop sees the stop. The atomic usage count is written by the loop and read
 * from other threads.
 */
#include "devices/InputThread.h"

#include "platform/Debug.h"

namespace devices {

namespace {
// While the interface cannot be read (closed, unplugged) the thread looks
// again this often, so a gone device never makes it spin.
constexpr std::chrono::milliseconds kRetryDelay{100};
}  // namespace

InputThread::~InputThread() {
    // A zero timeout means the destructor does not wait here.
    Stop(std::chrono::milliseconds(0));
}

bool InputThread::Start(const QString& path, int kind, platform::WindowHandle target,
                        uint32_t message, QString exitLine, hid::ReportFilter filter) {
    // Checked first, so a running thread's open interface is never reopened.
    if (worker_.IsRunning())
        return false;
    interface_.SetReportFilter(filter);
    if (interface_.Open(path, true, false, true, false) != 1)
        return false;
    kind_ = kind;
    const bool started = worker_.Start(
        [this, target, message, exitLine = std::move(exitLine)](const platform::StopEvent& stop) {
            Run(stop, target, message, exitLine);
        });
    if (!started)
        interface_.Close();
    return started;
}

void InputThread::RequestStop() {
    worker_.RequestStop();
    interface_.Close();
}

bool InputThread::Stop(std::chrono::milliseconds timeout) {
    RequestStop();
    return worker_.WaitFor(timeout);
}

void InputThread::Run(const platform::StopEvent& stop, platform::WindowHandle target,
                      uint32_t message, const QString& exitLine) {
    uint8_t report[64];
    while (!stop.IsSet()) {
        size_t length = 0;
        if (interface_.ReadReport(report, sizeof report, &length, hid::kInfinite) != 1) {
            // A failed read waits up to kRetryDelay, but leaves as soon as the stop is set.
            if (stop.Wait(kRetryDelay))
                break;
            continue;
        }
        if (interface_.UnpackInputReport(report, length) != 1)
            continue;
        const uint16_t usage = interface_.FirstUsage();
        // Reports whose first usage is 0 are not posted or counted.
        if (usage == 0)
            continue;  // a release
        ++usages_;
        platform::Post(target, message, platform::WParam(kind_), platform::LParam(usage));
    }
    if (!exitLine.isEmpty())
        platform::DebugLine(exitLine);
}

}  // namespace devices
