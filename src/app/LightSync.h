// Synchronised lighting: the effect map between the families, the state the
// main window shares with the light-synchronisation thread, the thread's
// frame renderer and its loop (worker slot 8).
#pragma once

#include "platform/StopEvent.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace devices {
class CVelmoraUSBDevice;
}

namespace app {

enum SyncEffect : int {
    kSyncBreathing = 0,
    kSyncSteady = 1,
    kSyncFlash = 2,
    kSyncSpectrum = 3,
    kSyncOff = 4,
};

// The synchronised effect of a family's effect byte; nullopt when the
// effect has no synchronised counterpart. `familyType`: 1 keyboard,
// 2 mouse, 3 mousepad, 7 headset.
std::optional<int> SyncEffectOfFamilyEffect(int familyType, int effect);
// The family's effect byte for a synchronised effect.
int FamilyEffectOfSyncEffect(int familyType, int syncEffect);

// What every synchronised device shows.
struct SyncLightState {
    int effect = kSyncOff;
    std::uint8_t brightness = 0;  // index 0..4
    std::uint8_t speed = 0;       // index 0..4
    std::uint8_t direction = 0;
    std::uint8_t colourful = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The state StartSynchronisedLighting stores and the thread reads.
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
    SyncLightState state_;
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
