// Writes output reports with a time limit. A hidraw write is a USB transfer
// that blocks until the device takes the report or the kernel gives up after
// seconds, whatever the file's flags say. So the write runs on a thread of
// its own and the caller waits for it only up to its time limit: a device
// that stops reading costs the caller its time limit, never more. A report
// whose time ran out may still reach the device later; the next write waits
// (within its own limit) until that one is done.
//
// Submit and Result split a write so that a caller can wait for something
// else meanwhile (the command exchange waits for the answer and looks at the
// write's result only when no answer came).
#pragma once

#include "hid/HidBackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hid {

class ReportWriter {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReportWriter(std::shared_ptr<HidConnection> connection);
    // Ends a wait in progress and lets the writing thread finish on its own
    // (a transfer stuck in the kernel cannot be recalled).
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Submit, then Result for what is left of the time limit.
    IoStatus Write(const uint8_t* data, size_t length, size_t* sent, uint32_t timeoutMs);
    // Hands a report to the writing thread, waiting up to `timeoutMs` only
    // for an earlier report still on its way. Ok with the report's ticket.
    IoStatus Submit(const uint8_t* data, size_t length, uint32_t timeoutMs, uint64_t* ticket);
    // The outcome of a submitted report, waiting up to `timeoutMs` for it:
    // Timeout while it is still on its way; `doneAt` is when it was done.
    IoStatus Result(uint64_t ticket, uint32_t timeoutMs, size_t* sent = nullptr,
                    Clock::time_point* doneAt = nullptr);
    // Called on the writing thread when a write fails.
    void SetFailureHook(std::function<void()> hook);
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
