// The worker that sends the keyboard's light data, so the UI thread never
// waits on it: streamed frames of the host-driven effects (0x12) and the
// per-key colours of the custom mode (0x0B).
//
// There is no queue. A frame offered while another waits replaces it, so the
// keyboard always gets the newest frame; colours offered for a slot replace
// that slot's waiting colours. After a failed write the worker waits
// kBackOff before it sends again (a keyboard that went away is not flooded);
// colours that failed are tried again after the wait, at most kSlotAttempts
// times, while a frame that failed is simply followed by the newest one.
#pragma once

#include "devices/keyboard/KeyboardLimits.h"
#include "platform/WorkerThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace devices::keyboard {

class KeyboardLightWriter {
public:
    using ColorImage = std::array<uint8_t, kCustomColorImageSize>;
    // Send one frame / one slot's colours; the command's result code (0:
    // nothing could be sent, the job is dropped).
    using FrameSender = std::function<int(std::span<const uint8_t> frame)>;
    using SlotSender = std::function<int(int slot, const ColorImage& image)>;

    static constexpr std::chrono::milliseconds kBackOff{200};
    static constexpr int kSlotAttempts = 3;

    KeyboardLightWriter() = default;
    ~KeyboardLightWriter();
    KeyboardLightWriter(const KeyboardLightWriter&) = delete;
    KeyboardLightWriter& operator=(const KeyboardLightWriter&) = delete;

    // Starts the worker (once; a running worker is kept). The senders run on
    // the worker thread.
    bool Start(FrameSender sendFrame, SlotSender sendSlot);
    // Drops what waits, stops the worker and waits up to `timeout`.
    bool Stop(std::chrono::milliseconds timeout);
    bool IsRunning() const { return worker_.IsRunning(); }

    void OfferFrame(std::span<const uint8_t> frame);
    void OfferSlotColors(int slot, const ColorImage& image);
    // Forgets every waiting job (the connection they were meant for ended).
    void DropPending();

    // True while a frame is being sent (the light thread's gate lets the
    // keyboard's own frame exchanges pass).
    bool IsSendingFrame() const { return sendingFrame_.load(); }
    // Waits until nothing waits and nothing is being sent; true when so.
    bool WaitIdle(std::chrono::milliseconds timeout);

    uint64_t FramesSent() const { return framesSent_.load(); }
    uint64_t FramesFailed() const { return framesFailed_.load(); }
    uint64_t SlotWrites() const { return slotWrites_.load(); }
    uint64_t SlotFailures() const { return slotFailures_.load(); }
    // Back-offs taken so far.
    uint64_t BackOffs() const { return backOffs_.load(); }

private:
    struct SlotJob {
        ColorImage image{};
        int attempts = 0;
    };
    void Run(const platform::StopEvent& stop);
    bool HasWorkLocked() const { return frame_.has_value() || !slots_.empty(); }

    platform::WorkerThread worker_;
    FrameSender sendFrame_;
    SlotSender sendSlot_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::vector<uint8_t>> frame_;
    std::map<int, SlotJob> slots_;
    bool busy_ = false;  // a job taken and not yet finished

    std::atomic<bool> sendingFrame_{false};
    std::atomic<uint64_t> framesSent_{0};
    std::atomic<uint64_t> framesFailed_{0};
    std::atomic<uint64_t> slotWrites_{0};
    std::atomic<uint64_t> slotFailures_{0};
    std::atomic<uint64_t> backOffs_{0};
};

}  // namespace devices::keyboard
