// The light-synchronisation thread (worker slot 8): the state the main
// window shares with it (what panels::StartSynchronisedLighting gave), its
// frame renderer and its loop.
#pragma once

#include "panels/LightSync.h"
#include "platform/StopEvent.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace devices {
class CVelmoraUSBDevice;
}

namespace app {

// What every synchronised device shows.
using SyncLightState = panels::SharedLightState;

// The state synchronised lighting stores and the thread reads.
class SharedSyncState {
public:
    void Set(const SyncLightState& state) {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    SyncLightState Get() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    mutable std::mutex mutex_;
    SyncLightState state_{panels::SharedEffect::Off};
};

// The thread's animation: one colour word (red | green << 8 | blue << 16 |
// level << 24) per frame for every light, all positions 0 at the start.
class SyncFrameRenderer {
public:
    // One frame; `tickMs` is the millisecond tick (wrapping) the flash
    // timing is measured on.
    std::uint32_t Render(const SyncLightState& state, std::uint32_t tickMs);

    std::uint8_t BreathingPosition() const { return breathing_; }
    std::uint8_t SpectrumPosition() const { return spectrum_; }
    std::uint8_t ColourIndex() const { return colourIndex_; }
    bool BlinkOn() const { return blink_ != 0; }

private:
    std::uint8_t breathing_ = 0;
    std::uint8_t spectrum_ = 0;
    std::uint8_t colourIndex_ = 0;
    std::uint8_t blink_ = 0;
    std::uint8_t blinkPosition_ = 0;
    std::uint32_t lastBlink_ = 0;
};

// A device the thread may write into, in family order.
struct SyncTarget {
    devices::CVelmoraUSBDevice* device = nullptr;
    int familyType = 0;
    int lightCount = 0;
};

// The devices, read under their own lock: the main window replaces the
// list when it creates a page, the thread copies it on every pass.
class SyncTargets {
public:
    void Add(const SyncTarget& target);
    std::vector<SyncTarget> Snapshot() const;

private:
    mutable std::mutex mutex_;
    std::vector<SyncTarget> targets_;
};

// The thread body: until `stop`, finds the devices with an open channel
// that take part, renders at the synchronised speed and writes the frame
// into every light of each of them.
void RunLightSyncThread(const platform::StopEvent& stop, const SharedSyncState& shared,
                        const SyncTargets& targets);

}  // namespace app
