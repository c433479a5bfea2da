/*
 * Sends the latest offered LED colours to the headset from a worker thread. Offer, on the UI
 * thread, drops repeats and puts the frame into one waiting slot under the mutex. Run waits on the
 * condition variable, empties the slot, marks itself busy and sends the twelve reports outside the
 * lock. Stop and Reset empty the slot and count the frame as dropped. The counters are atomics so
 * that any thread can read them.
 */
#include "devices/headset/HeadsetLedStreamer.h"

namespace devices::headset {

namespace {
// How often the worker looks at its stop event while nothing waits.
constexpr std::chrono::milliseconds kIdleWake{100};
}  // namespace

// Stops the worker before the members go, since the worker's lambda uses this object.
HeadsetLedStreamer::~HeadsetLedStreamer() {
    Stop(std::chrono::milliseconds(1000));
}

bool HeadsetLedStreamer::Start(ReportSender send, OpenCheck isOpen) {
    // A running worker keeps its old callbacks, and the ones passed here are discarded.
    if (worker_.IsRunning())
        return true;
    send_ = std::move(send);
    isOpen_ = std::move(isOpen);
    {
        std::lock_guard lock(mutex_);
        // Cleared so that a restart after Stop does not break out of Run at once.
        stopping_ = false;
    }
    return worker_.Start([this](const platform::StopEvent& stop) { Run(stop); });
}

bool HeadsetLedStreamer::Stop(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex before the notification, so a waiting worker's predicate sees it and
        // Run breaks.
        stopping_ = true;
        if (waiting_) {
            waiting_.reset();
            ++dropped_;
        }
    }
    changed_.notify_all();
    worker_.RequestStop();
    return worker_.WaitFor(timeout);
}

bool HeadsetLedStreamer::Offer(const LedColours& colours, Clock::time_point now) {
    // Example: colours taken at 0 ms are refused again at 400 ms and taken again at 1000 ms.
    // lastTaken_ is used without the mutex because only the UI thread touches it.
    if (lastTaken_ && *lastTaken_ == colours && now - lastTakenAt_ < kRepeatAfter)
        return false;
    lastTaken_ = colours;
    lastTakenAt_ = now;
    ++taken_;
    {
        std::lock_guard lock(mutex_);
        // The worker has not taken the older frame yet.
        if (waiting_)
            ++dropped_;  // never sent: the newer frame goes instead
        waiting_ = colours;
    }
    changed_.notify_all();
    return true;
}

void HeadsetLedStreamer::Reset() {
    // Only the UI thread reads lastTaken_, so no lock is needed for it.
    lastTaken_.reset();
    std::lock_guard lock(mutex_);
    if (waiting_) {
        waiting_.reset();
        ++dropped_;
    }
}

bool HeadsetLedStreamer::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // busy_ must also be false, so this returns true only after SendFrame has finished and not
    // merely after the slot was emptied.
    return changed_.wait_for(lock, timeout, [this] { return !waiting_ && !busy_; });
}

void HeadsetLedStreamer::Run(const platform::StopEvent& stop) {
    while (!stop.IsSet()) {
        LedColours colours;
        {
            std::unique_lock lock(mutex_);
            // The wait wakes at least every 100 ms, so a stop event set without a notification is
            // seen by the loop condition. A timeout with nothing waiting loops again.
            changed_.wait_for(lock, kIdleWake, [this] { return waiting_ || stopping_; });
            if (stopping_)
                break;
            if (!waiting_)
                continue;
            // The frame is copied and the slot emptied under the lock, and the transfers then run
            // unlocked, so Offer never waits for USB.
            colours = *waiting_;
            waiting_.reset();
            // busy_ lets WaitIdle see a frame in flight after the slot is empty.
            busy_ = true;
        }
        SendFrame(colours);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        // Wakes WaitIdle callers to check again.
        changed_.notify_all();
    }
}

void HeadsetLedStreamer::SendFrame(const LedColours& colours) {
    for (const LedReport& report : BuildLedReports(colours)) {
        // Checked before each report, so a channel that closes mid-frame stops the frame. If the
        // 5th report fails, reports_ grows by 4, dropped_ by 1 and sent_ not at all.
        if (!isOpen_ || !isOpen_() || !send_ || !send_(report)) {
            ++dropped_;
            return;
        }
        ++reports_;
    }
    ++sent_;
}

}  // namespace devices::headset
