// The worker that streams the light frame to the headset's LEDs, so the UI
// thread's light tick never waits for twelve USB transfers.
//
// The light tick offers the LED colours of each frame. An offer is taken
// only when the colours changed or a second has passed since the last one
// taken (a headset that missed a frame gets it again). There is no queue:
// a frame offered while another waits replaces it. The worker sends the
// twelve reports of a frame in order; nothing is sent while the channel is
// closed, and after a failed report the rest of that frame is dropped (the
// next frame follows when it is offered).
#pragma once

#include "devices/headset/HeadsetLedReports.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace devices::headset {

class HeadsetLedStreamer {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one report; true when it went out. Runs on the worker.
    using ReportSender = std::function<bool(const LedReport& report)>;
    // Whether the channel is open now. Runs on the worker.
    using OpenCheck = std::function<bool()>;

    static constexpr std::chrono::milliseconds kRepeatAfter{1000};

    HeadsetLedStreamer() = default;
    ~HeadsetLedStreamer();
    HeadsetLedStreamer(const HeadsetLedStreamer&) = delete;
    HeadsetLedStreamer& operator=(const HeadsetLedStreamer&) = delete;

    // Starts the worker once (a running worker is kept).
    bool Start(ReportSender send, OpenCheck isOpen);
    // Drops what waits, stops the worker and waits up to `timeout`.
    bool Stop(std::chrono::milliseconds timeout);
    bool IsRunning() const { return worker_.IsRunning(); }

    // UI thread: hands the colours to the worker when they changed or the
    // last frame taken is `kRepeatAfter` old; true when taken.
    bool Offer(const LedColours& colours, Clock::time_point now = Clock::now());
    // Forgets the waiting frame and the last one taken, so the next offer
    // is taken (a new connection).
    void Reset();
    // Waits until no frame waits or is being sent; true when so.
    bool WaitIdle(std::chrono::milliseconds timeout);

    uint64_t FramesTaken() const { return taken_.load(); }
    uint64_t FramesSent() const { return sent_.load(); }
    // Frames replaced while waiting, or not sent because the channel was
    // closed or a report failed.
    uint64_t FramesDropped() const { return dropped_.load(); }
    uint64_t ReportsSent() const { return reports_.load(); }

private:
    void Run(const platform::StopEvent& stop);
    void SendFrame(const LedColours& colours);

    platform::WorkerThread worker_;
    ReportSender send_;
    OpenCheck isOpen_;

    // UI thread only.
    std::optional<LedColours> lastTaken_;
    Clock::time_point lastTakenAt_{};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<LedColours> waiting_;
    bool busy_ = false;
    bool stopping_ = false;

    std::atomic<uint64_t> taken_{0};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> reports_{0};
};

}  // namespace devices::headset
