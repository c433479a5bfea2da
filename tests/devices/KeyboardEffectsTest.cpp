/*
 * Tests the keyboard light engine and its layout tables. They check that the tables cover the key
 * matrix exactly once and that effects set up, react to key presses, fade, light at full
 * brightness and stay dark at brightness zero. The Keyboard fixture builds an engine, attaches a
 * fake clock, fixes the random seed, and then switches into the effect under test from a different
 * one. Each test drives the engine with RenderTick, TriggerKey and the audio setters, then reads
 * levels and colours back from Frame.
 */
#include "LightTestSupport.h"

#include "devices/light/KeyboardLightEngine.h"
#include "devices/light/KeyboardTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace light;
using lighttest::FakeClock;
using lighttest::State;

namespace {

// A keyboard engine switched to `effect` (from a different one, so the
// effect change runs).
struct Keyboard {
    KeyboardLightEngine e;
    FakeClock clock;
    explicit Keyboard(uint8_t effect, uint8_t brightness = 4, uint8_t speed = 2,
                      uint8_t colourful = 1) {
        // The fake clock is attached to the engine, and the tests move time only through
        // clock.Advance.
        clock.Attach(e);
        // A fixed seed makes random effects such as sparkle give the same frames on every run.
        e.SetRandomSeed(7);
        // The starting effect is 2 when the target is 1 and 1 otherwise, so it always differs from
        // the target; a same-effect ChangeEffect skips the reset, as the effect-change test shows.
        e.SetLightState(State(effect == 1 ? 2 : 1));
        e.ChangeEffect(State(effect, brightness, speed, 1, colourful));
    }
    // Counts every light with a non-zero level across all LightCount lights, including lights that
    // are not on the matrix.
    int LitCount() const {
        int n = 0;
        for (int i = 0; i < e.LightCount(); ++i)
            n += LightLevel(e.Frame().Get(i)) != 0;
        return n;
    }
};

}  // namespace

// Each occupied matrix cell must hold a distinct key whose CellOfKey maps back to that same column
// and row, for 132 keys in all.
TEST(KeyboardTablesTest, LayoutTablesCoverTheMatrix) {
    std::set<int> matrix;
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (KeyAt(c, r) != kNoKey) {
                EXPECT_TRUE(matrix.insert(KeyAt(c, r)).second) << int(KeyAt(c, r));
                EXPECT_EQ(CellOfKey(KeyAt(c, r)).column, c);
                EXPECT_EQ(CellOfKey(KeyAt(c, r)).row, r);
            }
    EXPECT_EQ(matrix.size(), 132u);
    EXPECT_EQ(KeyAt(0, 0), kNoKey);
    EXPECT_EQ(KeyAt(18, 2), kNoKey);
    EXPECT_EQ(KeyAt(22, 5), 131);
    // Out-of-range input gives kNoKey for a cell and column -1 for a key.
    EXPECT_EQ(KeyAt(-1, 0), kNoKey);
    EXPECT_EQ(CellOfKey(150).column, -1);

    // Same set and same size as the matrix means the first KeySequenceLength entries name each key
    // exactly once.
    std::multiset<int> sequence(KeySequence().begin(), KeySequence().begin() + KeySequenceLength());
    EXPECT_EQ(std::set<int>(sequence.begin(), sequence.end()), matrix);
    EXPECT_EQ(sequence.size(), matrix.size());

    std::multiset<int> diagonal;
    for (const auto& row : DiagonalPattern())
        for (uint8_t k : row)
            if (k != kNoKey)
                diagonal.insert(k);
    EXPECT_EQ(std::set<int>(diagonal.begin(), diagonal.end()), matrix);
    EXPECT_EQ(diagonal.size(), matrix.size());

    // Sweep frames may repeat keys but may hold only matrix keys or kNoKey.
    for (const auto& frame : SweepPattern())
        for (uint8_t k : frame)
            EXPECT_TRUE(k == kNoKey || matrix.count(k)) << int(k);
    const std::set<int> sparkle(SparkleCandidates().begin(), SparkleCandidates().end());
    EXPECT_EQ(sparkle.size(), 104u);
    for (int k : sparkle)
        EXPECT_TRUE(matrix.count(k));
    // SnakeOrder starts at key 15 and is ended by kNoKey at index SnakeLength.
    EXPECT_EQ(SnakeOrder()[0], 15);
    EXPECT_EQ(SnakeOrder()[SnakeLength()], kNoKey);
    const auto& t = TwinkleCurve();
    EXPECT_EQ((std::vector<int>(t.begin(), t.begin() + 12)),
              (std::vector<int>{0, 4, 8, 14, 22, 33, 45, 61, 77, 84, 100, 110}));
    EXPECT_EQ(*std::max_element(t.begin(), t.end()), 255);
    EXPECT_EQ(t[191], 0);
}

// Effect 7 shows nothing until a key is pressed (action 1). It then lights only that key, at 255
// in its spectrum colour, and fades it after release (action 2).
TEST(KeyboardLight, EffectSevenIsDarkUntilAKeyIsPressed) {
    Keyboard k(7);
    for (int i = 0; i < 5; ++i) {
        k.e.RenderTick();
        ASSERT_EQ(k.LitCount(), 0);
    }
    k.e.TriggerKey(51, 1);
    k.e.RenderTick();
    EXPECT_EQ(k.LitCount(), 1);
    EXPECT_EQ(k.e.Frame().Get(51), MakeLight(SpectrumAt(k.e.KeyColourIndex(51)), 255));
    k.e.RenderTick();  // held: stays at full level
    EXPECT_EQ(LightLevel(k.e.Frame().Get(51)), 255);
    k.e.TriggerKey(51, 2);
    for (int i = 0; i < 3; ++i)
        k.e.RenderTick();
    EXPECT_LT(LightLevel(k.e.Frame().Get(51)), 255);
    EXPECT_GT(LightLevel(k.e.Frame().Get(51)), 0);
    // No checks follow these out-of-range triggers; the test only needs the calls to return.
    k.e.TriggerKey(170, 1);  // outside the keys: ignored
    k.e.TriggerKey(-1, 1);
}

// ChangeEffect to the same effect returns false and keeps key levels, but the new brightness is
// still stored. Effect 19 resets and returns true even when it is selected again.
TEST(KeyboardLight, EffectChangeResetsExceptForTheSameEffectAndAlwaysForNineteen) {
    Keyboard k(5);
    k.e.SetKeyLevel(40, 77);
    EXPECT_FALSE(k.e.ChangeEffect(State(5, 2)));
    EXPECT_EQ(k.e.KeyLevel(40), 77);
    EXPECT_EQ(k.e.GetLightState().brightness, 2);  // the state is still taken
    EXPECT_TRUE(k.e.ChangeEffect(State(19)));
    EXPECT_EQ(k.e.KeyLevel(40), 0);
    // After a reset, audio level 0 maps to a bar height of 500, out of the 600 that a level of
    // zero gives.
    EXPECT_EQ(KeyboardLightEngine::MapAudioLevel(k.e.AudioLevel(0)),
              500);  // low bars after a reset
    k.e.SetKeyLevel(40, 77);
    EXPECT_TRUE(k.e.ChangeEffect(State(19)));
    EXPECT_EQ(k.e.KeyLevel(40), 0);
}

// Effect 1 gives each key a starting colour index.
TEST(KeyboardLight, EffectInitialisation) {
    Keyboard ramp(1);
    EXPECT_EQ(ramp.e.KeyColourIndex(0), 0);
    EXPECT_EQ(ramp.e.KeyColourIndex(1), 33);
    EXPECT_EQ(ramp.e.KeyColourIndex(5), 97);  // 165 is in 160..222
    EXPECT_EQ(ramp.e.KeyColourIndex(6), 97);
    EXPECT_EQ(ramp.e.KeyColourIndex(7), 231);
    EXPECT_EQ(ramp.e.KeyColourIndex(8), 8);

    // Centre (13) starts with bit 6 set in column 10 of all four planes. Edge (16) starts with bit
    // 0 in column 2 and leaves column 10 empty.
    Keyboard centre(13);
    Keyboard edge(16);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(centre.e.Plane(p, 10), 1 << 6);
        EXPECT_EQ(edge.e.Plane(p, 2), 1 << 0);
        EXPECT_EQ(edge.e.Plane(p, 10), 0);
    }
    Keyboard twinkle(22);  // phases in rings around the centre
    // For effect 22 the key at column 11, row 3 has phase 0, and its left and right neighbours
    // have 180.
    EXPECT_EQ(twinkle.e.Phase(KeyAt(11, 3)), 0);
    EXPECT_EQ(twinkle.e.Phase(KeyAt(12, 3)), 180);
    EXPECT_EQ(twinkle.e.Phase(KeyAt(10, 3)), 180);
    Keyboard rain(15);
    std::set<int> phases;
    for (int c = 0; c < kColumns; ++c)
        phases.insert(rain.e.Phase(KeyAt(c, 1)));
    // More than ten distinct phases across row 1 show that rain phases vary by column.
    EXPECT_GT(phases.size(), 10u);
}

// Pressing key 120 with effect 25 sets it to 255, three keys to 90 and six keys to 150. That is 1
// + 3 + 6 = 10 raised keys, with nothing beyond the left edge.
TEST(KeyboardLight, RippleAtTheLeftEdgeRaisesOnlyExistingNeighbours) {
    Keyboard k(25);
    k.e.TriggerKey(120, 1);  // column 0, row 1
    EXPECT_EQ(k.e.KeyLevel(120), 255);
    for (int key : {121, 21, 42})
        EXPECT_EQ(k.e.KeyLevel(key), 90) << key;
    for (int key : {122, 63, 0, 22, 43, 64})
        EXPECT_EQ(k.e.KeyLevel(key), 150) << key;
    int raised = 0;
    for (int key = 0; key < kMaxKeys; ++key)
        raised += k.e.KeyLevel(key) != 0;
    EXPECT_EQ(raised, 10);
    for (int key : {121, 122, 120})
        EXPECT_EQ(k.e.ReactiveState(key), 1);
    // Neighbours rise to full and fall; the held key stays until released.
    for (int i = 0; i < 12; ++i)
        k.e.RenderTick();
    // After 12 ticks neighbour 121 has reached state 2, while the held key stays in state 1 until
    // its release.
    EXPECT_EQ(k.e.ReactiveState(121), 2);
    EXPECT_EQ(k.e.ReactiveState(120), 1);
    k.e.TriggerKey(120, 2);
    EXPECT_EQ(k.e.ReactiveState(120), 2);
    for (int i = 0; i < 60; ++i)
        k.e.RenderTick();
    EXPECT_EQ(k.LitCount(), 0);
}

// Threshold depends on the effect and the speed, and SetLightState alone is enough to change it.
TEST(KeyboardLight, Thresholds) {
    KeyboardLightEngine e;
    auto at = [&](uint8_t effect, uint8_t speed) {
        e.SetLightState(State(effect, 4, speed));
        return e.Threshold();
    };
    for (uint8_t effect : {1, 3, 4, 5, 10, 13, 23, 25, 30}) {
        // For these effects a higher speed gives a lower threshold, with speeds 0 to 4 mapping to
        // 8, 5, 3, 1 and 0.
        const int most[5] = {8, 5, 3, 1, 0};
        for (uint8_t s = 0; s < 5; ++s)
            EXPECT_EQ(at(effect, s), most[s]) << int(effect);
    }
    // Effect 2 has its own ladder, effects 16 and 18 are fixed at 4, and effect 29 is fixed at 2.
    // Effects 17 and 19 stay at 3 until speed 4.
    const int gradient[5] = {12, 8, 5, 0, 0}, slow[5] = {3, 3, 3, 3, 0};
    for (uint8_t s = 0; s < 5; ++s) {
        EXPECT_EQ(at(2, s), gradient[s]);
        EXPECT_EQ(at(16, s), 4);
        EXPECT_EQ(at(18, s), 4);
        EXPECT_EQ(at(17, s), slow[s]);
        EXPECT_EQ(at(19, s), slow[s]);
        EXPECT_EQ(at(29, s), 2);
    }
}

// Each of the 32 effects runs at each of the 5 speeds with brightness 0. Every 10 ticks key 51 is
// pressed and a loud spectrum is fed, then the key is released 5 ticks later. Every frame must
// stay fully dark.
TEST(KeyboardLight, EveryEffectRendersAllLightsAndBrightnessZeroIsDark) {
    for (uint8_t effect = 0; effect <= 31; ++effect) {
        for (uint8_t speed = 0; speed < 5; ++speed) {
            Keyboard k(effect, /*brightness*/ 0, speed);
            k.e.SetLightSteps({LightStep{0, 0, speed, 1, 1, 1, 2, 3, 50, 1}});
            const int32_t peaks[6] = {255, 255, 255, 0, 0, 0};
            k.e.SetAudioPeaks(peaks, 6);
            for (int i = 0; i < 120; ++i) {
                if (i % 10 == 0) {
                    k.e.TriggerKey(51, 1);
                    const int32_t loud[25] = {2000, 2000, 2000, 2000, 2000, 1500, 900};
                    k.e.SetAudioSpectrum(loud, 25);
                }
                if (i % 10 == 5)
                    k.e.TriggerKey(51, 2);
                k.e.RenderTick();
                // The clock moves 9 units per tick.
                k.clock.Advance(9);
                ASSERT_EQ(k.LitCount(), 0) << "effect " << int(effect) << " pass " << i;
            }
        }
    }
}

// At brightness 4, each effect from 1 to 30 except 28 must light at least one light within 60
// ticks. Non-zero custom colours, peaks, a key press and a loud spectrum give every kind of effect
// some input.
TEST(KeyboardLight, EveryEffectLightsSomethingAtFullBrightness) {
    for (uint8_t effect = 1; effect <= 30; ++effect) {
        if (effect == 28)
            continue;  // dark by design
        Keyboard k(effect);
        k.e.SetLightSteps({LightStep{1, 4, 2, 1, 0, 1, 2, 3, 50, 1}});
        const int32_t peaks[6] = {200, 10, 10, 0, 0, 0};
        k.e.SetAudioPeaks(peaks, 6);
        std::vector<Rgb> custom(170, Rgb{5, 6, 7});
        k.e.SetCustomColors(custom);
        k.e.TriggerKey(51, 1);
        const int32_t loud[25] = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
        k.e.SetAudioSpectrum(loud, 25);
        int most = 0;
        for (int i = 0; i < 60; ++i) {
            k.e.RenderTick();
            k.clock.Advance(9);
            most = std::max(most, k.LitCount());
        }
        EXPECT_GT(most, 0) << "effect " << int(effect);
    }
}

// After one tick of effect 1 the colour index is 1 + 7 × column. Column 2 gives 15, column 22
// gives 155 and column 0 gives 1. All 132 matrix keys are lit.
TEST(KeyboardLight, ColumnWaveGoldenFrame) {
    Keyboard k(1);
    k.e.RenderTick();
    EXPECT_EQ(k.e.Frame().Get(0), MakeLight(SpectrumAt(1 + 14), 255));     // column 2
    EXPECT_EQ(k.e.Frame().Get(131), MakeLight(SpectrumAt(1 + 154), 255));  // column 22
    EXPECT_EQ(k.e.Frame().Get(120), MakeLight(SpectrumAt(1), 255));        // column 0
    EXPECT_EQ(k.e.Frame().Get(140), 0u);                                   // not on the matrix
    EXPECT_EQ(k.LitCount(), 132);
    // Every renderer reports the light count.
    EXPECT_EQ(k.e.RenderColumnWave(), 170);
    EXPECT_EQ(k.e.RenderSnakeRainbow(), 170);
    EXPECT_EQ(k.e.RenderMusic(), 170);
    EXPECT_EQ(k.e.RenderEffectA(), 170);
    // An engine built with 40 lights makes its renderers return 40 in place of the default 170.
    KeyboardLightEngine small(40);
    EXPECT_EQ(small.RenderPattern(), 40);
    EXPECT_EQ(small.RenderRipple(), 40);
}

// With effect 17 at brightness 3, zzccMode picks the spectrum index: 1 gives 25, 2 gives 70, 3
// gives 95, and both 0 and 9 give 174. The level is 195.
TEST(KeyboardLight, PresetCustomAndKeyColour) {
    Keyboard k(17);
    const std::pair<uint8_t, uint8_t> modes[] = {{1, 25}, {2, 70}, {3, 95}, {0, 174}, {9, 174}};
    for (auto [mode, index] : modes) {
        LightState s = State(17, 3);
        s.zzccMode = mode;
        k.e.ChangeEffect(s);
        k.e.RenderTick();
        EXPECT_EQ(k.e.Frame().Get(7), MakeLight(SpectrumAt(index), 195)) << int(mode);
    }
    // SetKeyColor returns false while effect 17 is active.
    EXPECT_FALSE(k.e.SetKeyColor(3));  // only in the custom effect

    // Effect 19 at brightness 2 draws each light in its custom colour at level 135. SetKeyColor
    // repaints one key in the state colour (1, 2, 3) and rejects key 170.
    k.e.ChangeEffect(State(19, 2, 2, 1, 0, {1, 2, 3}));
    std::vector<Rgb> custom(170);
    custom[4] = {40, 50, 60};
    k.e.SetCustomColors(custom);
    k.e.RenderTick();
    EXPECT_EQ(k.e.Frame().Get(4), MakeLight(40, 50, 60, 135));
    EXPECT_TRUE(k.e.SetKeyColor(4));
    EXPECT_EQ(k.e.Frame().Get(4), MakeLight(1, 2, 3, 135));
    EXPECT_FALSE(k.e.SetKeyColor(170));
    // FillFixedColor(0) clears the frame, and FillFixedColor(1) fills every light with the state
    // colour.
    k.e.FillFixedColor(0);
    EXPECT_EQ(k.e.Frame().Get(4), 0u);
    k.e.FillFixedColor(1);
    EXPECT_EQ(k.e.Frame().Get(169), MakeLight(1, 2, 3, 135));
}

// With effect 8, the position map links code 0x12 to key 30 and leaves every other entry at 255.
// An unmapped code starts nothing.
TEST(KeyboardLight, KeyTriggersByCodeAndWavesFromKeys) {
    Keyboard k(8);
    std::vector<uint8_t> positions(170, 255);
    positions[30] = 0x12;
    k.e.SetKeyPositionMap(positions);
    k.e.TriggerKeyByCode(0x44, 1);  // no key has that position
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < kColumns; ++c)
            ASSERT_EQ(k.e.Plane(p, c), 0);
    k.e.TriggerKeyByCode(0x12, 1);  // key 30: column 10, row 1
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(k.e.Plane(p, 10), 1 << 1);
    k.e.RenderTick();  // planes move one cell outward, light, draw, fade
    // The frame keeps the drawn 255, while the stored level has already faded by 40 to 215. Only
    // the four neighbours are lit, not key 30 itself.
    for (int key : {KeyAt(9, 1), KeyAt(11, 1), KeyAt(10, 0), KeyAt(10, 2)}) {
        EXPECT_EQ(k.e.KeyLevel(key), 215) << key;
        EXPECT_EQ(LightLevel(k.e.Frame().Get(key)), 255) << key;
    }
    EXPECT_EQ(k.LitCount(), 4);
    k.e.TriggerKeyByCode(0x12, 2);  // release starts nothing
    EXPECT_EQ(k.e.Plane(0, 10), 0);

    // LookupKey returns 15 for 15, and returns kNoKey for 120 and for 200.
    EXPECT_EQ(KeyboardLightEngine::LookupKey(15), 15);
    EXPECT_EQ(KeyboardLightEngine::LookupKey(120), kNoKey);
    EXPECT_EQ(KeyboardLightEngine::LookupKey(200), kNoKey);
}

// After one tick of effect 10, between one and six lights are lit, and each one is a sparkle
// candidate.
TEST(KeyboardLight, SparkleLightsSixCandidatesPerTick) {
    Keyboard k(10);
    k.e.RenderTick();
    const int lit = k.LitCount();
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 6);
    for (int i = 0; i < 170; ++i) {
        if (LightLevel(k.e.Frame().Get(i))) {
            EXPECT_TRUE(std::count(SparkleCandidates().begin(), SparkleCandidates().end(), i));
        }
    }
}

// Effect 30 at brightness 3 takes its colour from the first three peaks. The 300 is limited to
// 255, giving (10, 20, 255) at level 195.
TEST(KeyboardLight, ExternalColourFromPeaks) {
    Keyboard k(30, 3);
    const int32_t peaks[8] = {10, 20, 300, 4, 5, 6, 7, 8};
    k.e.SetAudioPeaks(peaks, 8);  // only six are kept
    k.e.RenderTick();
    EXPECT_EQ(k.e.Frame().Get(100), MakeLight(10, 20, 255, 195));
    EXPECT_EQ(k.e.AudioPeak(5), 6);
    const int32_t two[2] = {1, 2};
    // Only peaks 0 and 1 are overwritten, so peak 2 keeps its 300.
    k.e.SetAudioPeaks(two, 2);  // a short buffer is read only as far as it goes
    EXPECT_EQ(k.e.AudioPeak(1), 2);
    EXPECT_EQ(k.e.AudioPeak(2), 300);
    // A null buffer changes nothing, so peak 0 keeps the 1 from the previous call.
    k.e.SetAudioPeaks(nullptr, 6);
    EXPECT_EQ(k.e.AudioPeak(0), 1);
}
