// Synchronised lighting without devices: the frames of the thread's
// renderer, and the looks of the entry kinds.
#include "app/DeviceOptionUI.h"
#include "app/LightSyncThread.h"
#include "devices/light/LightTables.h"
#include "hid/DeviceIdentity.h"

#include <gtest/gtest.h>

using namespace app;

namespace {
// The renderer packs a frame into one 32-bit word, and this takes the brightness level from its
// top byte, bits 24 to 31.
uint32_t Level(uint32_t word) {
    return word >> 24;
}
// This takes the colour from the low 24 bits. Red sits in bits 0 to 7, green in 8 to 15 and blue
// in 16 to 23, so red 0x10, green 0x20 and blue 0x30 read back as 0x302010.
uint32_t Colour(uint32_t word) {
    return word & 0xFFFFFF;
}
}  // namespace

// The time argument has no effect on Steady: the frame at 5000 ms equals the one at 0 ms. Off
// yields 0, meaning level and colour are both zero.
TEST(SyncFrames, SteadyAndOffAreConstant) {
    SyncFrameRenderer r;
    SyncLightState s;
    s.effect = panels::SharedEffect::Steady;
    s.brightness = 2;
    s.red = 0x10;
    s.green = 0x20;
    s.blue = 0x30;
    const uint32_t word = r.Render(s, 0);
    EXPECT_EQ(Colour(word), 0x302010u);
    EXPECT_EQ(Level(word), light::BrightnessLevel(2));
    EXPECT_EQ(r.Render(s, 5000), word);
    s.effect = panels::SharedEffect::Off;
    EXPECT_EQ(r.Render(s, 0), 0u);
}

// Every call passes time 0, so any advance in breathing position or colour index comes from the
// calls themselves. The expected level is the curve value at the current position, scaled by the
// full level and divided by 256. A curve value of 128 therefore gives half of BrightnessLevel(4).
TEST(SyncFrames, BreathingFollowsTheCurveAndColourfulMovesOnOncePerBreath) {
    SyncFrameRenderer r;
    SyncLightState s;
    s.effect = panels::SharedEffect::Breathing;
    s.brightness = 4;
    s.colourful = 1;
    const unsigned full = light::BrightnessLevel(4);
    int colourSteps = 0;
    uint8_t lastColour = r.ColourIndex();
    // The loop runs for twice kBreathingSteps frames, which covers two full breaths.
    for (int frame = 0; frame < light::kBreathingSteps * 2; ++frame) {
        const uint32_t word = r.Render(s, 0);
        EXPECT_EQ(Level(word), light::BreathingCurve()[r.BreathingPosition()] * full / 256);
        // Only the low colour byte is checked against the spectrum entry's red component, because
        // red occupies bits 0 to 7.
        EXPECT_EQ(Colour(word) & 0xFF, light::SpectrumAt(r.ColourIndex()).r);
        if (r.ColourIndex() != lastColour) {
            ++colourSteps;
            lastColour = r.ColourIndex();
        }
    }
    // Two breaths, two consecutive frames each.
    EXPECT_EQ(colourSteps, 4);
}

// Flash toggles once 200 ms have passed since the last toggle. At 300 ms only 100 ms have passed,
// so the word is unchanged. It turns off at 400 ms and back on at 600 ms. Spectrum then advances
// its position by one on each call.
TEST(SyncFrames, FlashTogglesAtItsSpeedAndSpectrumWalks) {
    SyncFrameRenderer r;
    SyncLightState s;
    s.effect = panels::SharedEffect::Flash;
    s.speed = 4;  // flash factor 1: 200 ms
    s.brightness = 4;
    s.red = 255;
    const uint32_t on = r.Render(s, 200);
    EXPECT_TRUE(r.BlinkOn());
    EXPECT_EQ(Colour(on), 0xFFu);
    EXPECT_EQ(r.Render(s, 300), on);  // not yet
    EXPECT_EQ(r.Render(s, 400), 0u);  // off after 200 ms
    EXPECT_EQ(r.Render(s, 600), on);

    s.effect = panels::SharedEffect::Spectrum;
    const uint8_t before = r.SpectrumPosition();
    r.Render(s, 0);
    // The position wraps at 192, so from 191 the next value is 0.
    EXPECT_EQ(r.SpectrumPosition(), uint8_t((before + 1) % 192));
}

// LookOfKind maps a kind and variant to a stem, and the selected-synchro picture path and name
// text id are built from that stem. Kinds 0 and 6 fall back to "unknow_device". Kinds 4 and 7
// share "hd_device". For kind 3, variant 0 gives the hard stem and variant 1 the soft one.
TEST(EntryLooks, EveryKindHasItsPicturesAndName) {
    struct Case {
        int kind, variant;
        const char* stem;
    } cases[] = {
        {1, 0, "kb_device"},      {1, 5, "kb_device"},      {2, 0, "ms_device"},
        {3, 0, "hard_mp_device"}, {3, 1, "soft_mp_device"}, {4, 0, "hd_device"},
        {7, 0, "hd_device"},      {5, 0, "hub_device"},     {0, 0, "unknow_device"},
        {6, 0, "unknow_device"},
    };
    for (const Case& c : cases) {
        const EntryKindLook look = LookOfKind(c.kind, c.variant);
        const QString stem = QString::fromLatin1(c.stem);
        // Streaming c.kind into the assertion names the failing case.
        EXPECT_EQ(look.stem, stem) << c.kind;
        EXPECT_EQ(look.synchroSelected,
                  QStringLiteral("common/device_ico/%1_synchro_selected.png").arg(stem));
        EXPECT_EQ(look.nameTextId, stem + QStringLiteral("_name_text"));
    }
    // A mousepad variant without a look changes nothing.
    EXPECT_TRUE(LookOfKind(3, 2).stem.isEmpty());
}
