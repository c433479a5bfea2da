#include "hid/ReportWriter.h"

#include <array>
#include <atomic>
#include <system_error>
#include <thread>

namespace hid {

namespace {

// Tickets are unique in the process, so a ticket of a writer that was
// replaced (reopen) is never mistaken for one of its successor.
std::atomic<uint64_t> nextTicket{0};

struct Outcome {
    uint64_t ticket = 0;
    IoStatus status = IoStatus::Failed;
    size_t sent = 0;
    ReportWriter::Clock::time_point at{};
};

}  // namespace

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
    uint64_t ticket = 0;                // of the report handed over last
    std::array<Outcome, 8> outcomes{};  // of the last reports, by ticket
    std::function<void()> onFailure;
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
        state_->onFailure = nullptr;
    }
    state_->changed.notify_all();
    connection_->Abort();
}

void ReportWriter::SetFailureHook(std::function<void()> hook) {
    std::lock_guard lock(state_->mutex);
    state_->onFailure = std::move(hook);
}

void ReportWriter::Run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    std::vector<uint8_t> report;
    for (;;) {
        state->changed.wait(lock,
                            [&] { return state->stopping || (state->busy && !state->taken); });
        if (state->stopping)
            return;
        state->taken = true;
        report.assign(state->report.begin(), state->report.end());
        const uint64_t ticket = state->ticket;
        lock.unlock();
        size_t sent = 0;
        const IoStatus status =
            state->connection->Write(report.data(), report.size(), &sent, kInfinite);
        lock.lock();
        state->outcomes[ticket % state->outcomes.size()] = {ticket, status, sent, Clock::now()};
        state->busy = false;
        state->taken = false;
        state->changed.notify_all();
        if (status != IoStatus::Ok && state->onFailure)
            state->onFailure();
    }
}

IoStatus ReportWriter::Submit(const uint8_t* data, size_t length, uint32_t timeoutMs,
                              uint64_t* ticket) {
    *ticket = 0;
    const bool limited = timeoutMs != kInfinite;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    State& s = *state_;
    std::unique_lock lock(s.mutex);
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
    auto free = [&] { return s.stopping || !s.busy; };
    if (!limited)
        s.changed.wait(lock, free);
    else if (!s.changed.wait_until(lock, deadline, free))
        return IoStatus::Timeout;
    if (s.stopping)
        return IoStatus::Aborted;
    s.report.assign(data, data + length);
    s.busy = true;
    s.ticket = *ticket = ++nextTicket;
    lock.unlock();
    s.changed.notify_all();
    return IoStatus::Ok;
}

IoStatus ReportWriter::Result(uint64_t ticket, uint32_t timeoutMs, size_t* sent,
                              Clock::time_point* doneAt) {
    if (sent)
        *sent = 0;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    const Outcome& slot = s.outcomes[ticket % s.outcomes.size()];
    auto finished = [&] { return s.stopping || slot.ticket == ticket; };
    if (timeoutMs == kInfinite)
        s.changed.wait(lock, finished);
    else if (timeoutMs > 0)
        s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished);
    if (slot.ticket == ticket) {
        if (sent)
            *sent = slot.sent;
        if (doneAt)
            *doneAt = slot.at;
        return slot.status;
    }
    // Not done: still on its way, or ended by Abort (or so old that its
    // outcome was overwritten, which only a caller that never looked can
    // see).
    return s.stopping ? IoStatus::Aborted : IoStatus::Timeout;
}

IoStatus ReportWriter::Write(const uint8_t* data, size_t length, size_t* sent, uint32_t timeoutMs) {
    *sent = 0;
    const auto start = Clock::now();
    uint64_t ticket = 0;
    const IoStatus submitted = Submit(data, length, timeoutMs, &ticket);
    if (submitted != IoStatus::Ok)
        return submitted;
    uint32_t left = timeoutMs;
    if (timeoutMs != kInfinite) {
        const auto used =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        left = used >= timeoutMs ? 0 : uint32_t(timeoutMs - used);
    }
    return Result(ticket, left, sent);
}

}  // namespace hid
