#include "hid/ReportWriter.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace hid {

using Clock = std::chrono::steady_clock;

// Shared by the writer and its thread, which may outlive the writer while a
// transfer is stuck in the kernel.
struct ReportWriter::State {
    std::shared_ptr<HidConnection> connection;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool stopping = false;
    bool busy = false;   // a report is waiting for the thread or being written
    bool taken = false;  // the thread has taken it
    std::vector<uint8_t> report;
    uint64_t issued = 0;  // number of the last report handed over
    uint64_t done = 0;    // number of the last report written (or failed)
    IoStatus doneStatus = IoStatus::Failed;
    size_t doneSent = 0;
};

ReportWriter::ReportWriter(std::shared_ptr<HidConnection> connection)
    : connection_(std::move(connection)), state_(std::make_shared<State>()) {
    state_->connection = connection_;
}

ReportWriter::~ReportWriter() {
    Abort();
}

void ReportWriter::Abort() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    connection_->Abort();
}

void ReportWriter::Run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock,
                            [&] { return state->stopping || (state->busy && !state->taken); });
        if (state->stopping)
            return;
        state->taken = true;
        const std::vector<uint8_t> report = state->report;
        const uint64_t number = state->issued;
        lock.unlock();
        size_t sent = 0;
        const IoStatus status =
            state->connection->Write(report.data(), report.size(), &sent, kInfinite);
        lock.lock();
        state->done = number;
        state->doneStatus = status;
        state->doneSent = sent;
        state->busy = false;
        state->taken = false;
        state->changed.notify_all();
    }
}

IoStatus ReportWriter::Write(const uint8_t* data, size_t length, size_t* sent, uint32_t timeoutMs) {
    *sent = 0;
    const bool limited = timeoutMs != kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    auto waitFor = [&](auto ready) {
        if (!limited) {
            s.changed.wait(lock, ready);
            return true;
        }
        return s.changed.wait_until(lock, deadline, ready);
    };
    if (s.stopping)
        return IoStatus::Aborted;
    if (!s.started) {
        try {
            std::thread(Run, state_).detach();
        } catch (const std::system_error&) {
            return IoStatus::Failed;
        }
        s.started = true;
    }
    // A report whose caller gave up may still be on its way.
    if (!waitFor([&] { return s.stopping || !s.busy; }))
        return IoStatus::Timeout;
    if (s.stopping)
        return IoStatus::Aborted;
    s.report.assign(data, data + length);
    s.busy = true;
    const uint64_t number = ++s.issued;
    s.changed.notify_all();
    const bool finished = waitFor([&] { return s.stopping || s.done >= number; });
    if (s.done >= number) {
        *sent = s.doneSent;
        return s.doneStatus;
    }
    return finished ? IoStatus::Aborted : IoStatus::Timeout;
}

}  // namespace hid
