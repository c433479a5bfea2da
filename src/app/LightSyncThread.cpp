/*
 * Runs synchronised lighting. SyncFrameRenderer turns the shared SyncLightState into one colour
 * word per frame, SyncTargets guards the device list with its own mutex, and RunLightSyncThread
 * drives both. Each pass polls the stop event, copies the target list, and idles for a second
 * while no target takes part. Otherwise it waits until the next frame time, renders once and
 * writes the same word into every light of each taking-part device, family by family. The renderer
 * is local to the loop, so every animation restarts from position 0 each time the thread starts.
 */
#include "app/LightSyncThread.h"

#include "devices/VelmoraUSBDevice.h"
#include "devices/light/LightEngine.h"
#include "devices/light/LightTables.h"
#include "devices/light/LightThread.h"
#include "hid/DeviceIdentity.h"
#include "platform/Debug.h"

#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <chrono>

namespace app {

namespace {

// Order the thread looks for a synchronised device, and the order it
// writes the frame.
constexpr std::array<int, 4> kSearchOrder{hid::kMouseWired, hid::kKeyboardWired, hid::kMousepad,
                                          hid::kHeadset};
// The search only asks whether any device takes part, so its order never changes that answer; this
// order alone decides which family is written first.
constexpr std::array<int, 4> kWriteOrder{hid::kMouseWired, hid::kMousepad, hid::kHeadset,
                                         hid::kKeyboardWired};

bool TakesPart(const SyncTarget& t) {
    // A target takes part only when it has a device, that device's channel is open, and the
    // channel has synchronised lighting turned on.
    return t.device && t.device->Channel().IsOpened() && t.device->Channel().SyncLighting();
}

uint32_t Word(const light::Rgb& c, unsigned level) {
    // Example: r 255, g 0, b 16 at level 128 gives 0x801000FF. Only the low 8 bits of the level
    // are kept, so a level of 256 would become 0.
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(level & 0xFF) << 24;
}

}  // namespace

uint32_t SyncFrameRenderer::Render(const SyncLightState& s, uint32_t tickMs) {
    // The stored brightness is an index 0..4; the table turns it into the level used by every
    // effect.
    const unsigned brightness = light::BrightnessLevel(s.brightness);
    const light::Rgb fixed{s.red, s.green, s.blue};
    switch (s.effect) {
        case panels::SharedEffect::Breathing: {
            breathing_ = light::LightEngine::StepPosition(s.direction, light::kBreathingSteps,
                                                          breathing_, 1);
            // In colourful mode the colour moves 16 steps along the 192-step spectrum only while
            // the breathing position is 0 or 1, so the hue changes near the dark end of a breath.
            if (s.colourful && breathing_ <= 1)
                colourIndex_ = light::LightEngine::StepPosition(1, 192, colourIndex_, 16);
            const light::Rgb c = s.colourful ? light::SpectrumAt(colourIndex_) : fixed;
            // The curve value is scaled by the brightness level: a curve value of 128 at level 200
            // gives 128 * 200 / 256 = 100.
            return Word(c, light::BreathingCurve()[breathing_] * brightness / 256);
        }
        case panels::SharedEffect::Steady:
            return Word(fixed, brightness);
        case panels::SharedEffect::Flash: {
            // Example: a flash factor of 3 gives a 600 ms half-period between on and off.
            const uint32_t period = uint32_t(light::FlashFactor(s.speed)) * 200;
            // The unsigned subtraction keeps the comparison right across the wrap of the 32-bit
            // tick.
            if (tickMs - lastBlink_ >= period) {
                blink_ = blink_ ? 0 : 1;
                lastBlink_ = tickMs;
                // The colour position advances 14 steps on every toggle and wraps to 0: 182 + 14 =
                // 196 reaches 192, so the next position is 0.
                blinkPosition_ = uint8_t(blinkPosition_ + 14 >= 192 ? 0 : blinkPosition_ + 14);
            }
            // The off half of a flash is the all-zero word: no colour and level 0.
            if (!blink_)
                return 0;
            return Word(s.colourful ? light::SpectrumAt(blinkPosition_) : fixed, brightness);
        }
        case panels::SharedEffect::Spectrum:
            // One of 192 spectrum steps per frame, so one full cycle takes 192 frames.
            spectrum_ = light::LightEngine::StepPosition(1, 192, spectrum_, 1);
            return Word(light::SpectrumAt(spectrum_), brightness);
        // Off and any unknown effect value both render the all-zero word.
        default:
            return 0;
    }
}

void SyncTargets::Add(const SyncTarget& target) {
    std::lock_guard lock(mutex_);
    targets_.push_back(target);
}

std::vector<SyncTarget> SyncTargets::Snapshot() const {
    std::lock_guard lock(mutex_);
    // The copy lets the thread walk the list without holding the lock while it writes to devices.
    return targets_;
}

void RunLightSyncThread(const platform::StopEvent& stop, const SharedSyncState& shared,
                        const SyncTargets& targets) {
    using namespace std::chrono;
    SyncFrameRenderer renderer;
    QElapsedTimer clock;
    clock.start();
    auto next = steady_clock::now();
    for (;;) {
        // The 1 ms wait on every pass lets a stop request end the loop promptly even when frames
        // are long.
        if (stop.Wait(milliseconds(1)))
            break;
        const std::vector<SyncTarget> devices = targets.Snapshot();
        bool any = false;
        for (int family : kSearchOrder)
            for (const SyncTarget& t : devices)
                any = any || (t.familyType == family && TakesPart(t));
        // With no device taking part the thread idles for a second, then resets the frame time so
        // the first frame after a device appears is drawn at once.
        if (!any) {
            if (stop.Wait(milliseconds(1000)))
                break;
            next = steady_clock::now();
            continue;
        }
        // The frame moves on once per flash factor of system ticks, as the
        // devices' own light threads do.
        const SyncLightState state = shared.Get();
        const auto period =
            light::RenderPeriod(light::TickMode::SystemTicks, light::FlashFactor(state.speed));
        const auto now = steady_clock::now();
        // An early wake waits out the remaining time plus 1 ms, then starts the pass again so the
        // device list and state are read fresh.
        if (now < next) {
            if (stop.Wait(duration_cast<milliseconds>(next - now) + milliseconds(1)))
                break;
            continue;
        }
        // The next frame time is counted from now, not from the previous target, so a late pass
        // does not trigger a burst of catch-up frames.
        next = now + period;
        // The elapsed milliseconds are cut to 32 bits; the renderer's flash timing is built to
        // tolerate that wrap.
        const uint32_t word = renderer.Render(state, uint32_t(clock.elapsed()));
        for (int family : kWriteOrder)
            for (const SyncTarget& t : devices)
                if (t.familyType == family && TakesPart(t))
                    for (int light = 0; light < t.lightCount; ++light)
                        t.device->SetLightColor(light, word);
    }
    platform::DebugLine(QStringLiteral("同步灯光线程设定退出"));
}

}  // namespace app
