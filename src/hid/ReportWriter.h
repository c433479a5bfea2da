// Writes output reports with a time limit. A hidraw write is a USB transfer
// that blocks until the device takes the report or the kernel gives up after
// seconds, whatever the file's flags say. So the write runs on a thread of
// its own and the caller waits for it only up to its time limit: a device
// that stops reading costs the caller its time limit, never more. A report
// whose time ran out may still reach the device later; the next write waits
// (within its own limit) until that one is done.
#pragma once

#include "hid/HidBackend.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace hid {

class ReportWriter {
public:
    explicit ReportWriter(std::shared_ptr<HidConnection> connection);
    // Ends a wait in progress and lets the writing thread finish on its own
    // (a transfer stuck in the kernel cannot be recalled).
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    IoStatus Write(const uint8_t* data, size_t length, size_t* sent, uint32_t timeoutMs);
    // Every wait in progress and every later write ends with Aborted.
    void Abort();

    HidConnection& Connection() const { return *connection_; }

private:
    struct State;
    static void Run(std::shared_ptr<State> state);
    std::shared_ptr<HidConnection> connection_;
    std::shared_ptr<State> state_;
};

}  // namespace hid
