/*
 * Other threads offer light jobs: at most one waiting frame, and one waiting colour image per
 * slot, kept under mutex_. The worker started by Start takes them one at a time in Run and hands
 * each to a sender callback outside the lock. The worker clears busy_ and notifies changed_ before
 * each wait, which is what lets WaitIdle return. Results only update the atomic counters.
 */
#include "devices/keyboard/KeyboardLightWriter.h"

#include "platform/Debug.h"

namespace devices::keyboard {

using std::chrono::milliseconds;

KeyboardLightWriter::~KeyboardLightWriter() {
    // Run captures this, so the worker is stopped before the members it uses are destroyed.
    Stop(milliseconds(1000));
}

bool KeyboardLightWriter::Start(FrameSender sendFrame, SlotSender sendSlot) {
    if (worker_.IsRunning())
        return true;
    sendFrame_ = std::move(sendFrame);
    sendSlot_ = std::move(sendSlot);
    return worker_.Start([this](const platform::StopEvent& stop) { Run(stop); });
}

bool KeyboardLightWriter::Stop(milliseconds timeout) {
    DropPending();
    worker_.RequestStop();
    {
        // Notifying under the lock wakes a worker that is blocked in its 100 ms wait at once.
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    return worker_.WaitFor(timeout);
}

void KeyboardLightWriter::OfferFrame(std::span<const uint8_t> frame) {
    std::lock_guard lock(mutex_);
    // The bytes are copied, and any frame still waiting is replaced.
    frame_.emplace(frame.begin(), frame.end());
    changed_.notify_all();
}

void KeyboardLightWriter::OfferSlotColors(int slot, const ColorImage& image) {
    std::lock_guard lock(mutex_);
    // New colours restart attempts at 0; the slot number is not checked here.
    slots_[slot] = SlotJob{image, 0};
    changed_.notify_all();
}

void KeyboardLightWriter::DropPending() {
    std::lock_guard lock(mutex_);
    frame_.reset();
    slots_.clear();
    changed_.notify_all();
}

bool KeyboardLightWriter::WaitIdle(milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !HasWorkLocked() && !busy_; });
}

void KeyboardLightWriter::Run(const platform::StopEvent& stop) {
    while (!stop.IsSet()) {
        std::optional<std::vector<uint8_t>> frame;
        std::optional<std::pair<int, SlotJob>> slot;
        {
            std::unique_lock lock(mutex_);
            // Clearing busy_ and notifying marks the previous job as finished for WaitIdle.
            busy_ = false;
            changed_.notify_all();
            changed_.wait_for(lock, milliseconds(100),
                              [this, &stop] { return HasWorkLocked() || stop.IsSet(); });
            if (stop.IsSet())
                break;
            // Slots go before the frame, lowest number first: with slots 2 and 0 and a frame
            // waiting, the worker sends 0, then 2, then the frame.
            if (!slots_.empty()) {
                slot.emplace(*slots_.begin());
                slots_.erase(slots_.begin());
            } else if (frame_) {
                frame.swap(frame_);
            } else {
                continue;
            }
            // This is set before unlocking, so WaitIdle never sees idle between taking a job and
            // sending it.
            busy_ = true;
        }
        bool failed = false;
        if (slot) {
            const int r = sendSlot_ ? sendSlot_(slot->first, slot->second.image) : 0;
            if (r == 1) {
                ++slotWrites_;
            } else {
                ++slotFailures_;
                // A result of 0 (no sender, or nothing sent) drops the job with no back-off. With
                // kSlotAttempts 3, the first two failures raise attempts to 1 and 2 and queue a
                // retry, and the third failure gives up.
                failed = r != 0;
                // A write that failed is tried again after the back-off
                // unless newer colours for the slot came meanwhile.
                if (failed && ++slot->second.attempts < kSlotAttempts) {
                    std::lock_guard lock(mutex_);
                    slots_.try_emplace(slot->first, slot->second);
                } else {
                    platform::DebugLine(QStringLiteral("custom colours of slot %1 not written (%2)")
                                            .arg(slot->first)
                                            .arg(r));
                }
            }
        } else {
            sendingFrame_ = true;
            const int r = sendFrame_ ? sendFrame_(*frame) : 0;
            sendingFrame_ = false;
            if (r == 1) {
                ++framesSent_;
            } else {
                ++framesFailed_;
                failed = true;
            }
        }
        if (failed) {
            ++backOffs_;
            if (stop.Wait(kBackOff))
                break;
        }
    }
    std::lock_guard lock(mutex_);
    busy_ = false;
    changed_.notify_all();
}

}  // namespace devices::keyboard
