/*
 * Tests how backend InputEvents become Windows-style hook records (message, virtual key, scan
 * code, flags, mouseData). It also covers the row tables that place keys and buttons, the per-mode
 * repeat memory, and the JSON steps and delays a recording keeps. Record chains these in the order
 * a recording uses: make a hook event, look up its row, pass it through RepeatMemory, then build
 * the step. The repeat memory lets one down and one up through for each held key or button, and it
 * is kept per mode.
 */
#include "HookTestSupport.h"
#include "macros/HookRecords.h"
#include "macros/MouseCodeTable.h"
#include "macros/RecordingSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using macros::InputEvent;

using hooktest::ButtonEvent;
using hooktest::KeyEvent;

namespace {

// Runs events through one mode's repeat memory and the table lookups and
// returns the steps a recording keeps, as "down 4/10" strings.
std::vector<std::string> Record(macros::RepeatMemory& memory, const std::vector<InputEvent>& in) {
    std::vector<std::string> out;
    for (const InputEvent& e : in) {
        Json::Value step;
        // Bit 0 of flags is the extended bit, so PassKey tells right Ctrl (0x1D, extended) apart
        // from left Ctrl (0x1D, not extended).
        if (auto key = macros::MakeKeyboardHookEvent(e)) {
            const bool down = macros::IsKeyDownMessage(key->message);
            // A false result marks a repeat or a release already seen; that event leaves no step.
            if (!memory.PassKey(key->record.scanCode, key->record.flags & 1, down))
                continue;
            step = macros::KeyStepEvent(key->record, down);
        } else if (auto button = macros::MakeMouseHookEvent(e)) {
            // Buttons are told apart by message plus mouseData; -1 means the button has no row.
            const int row = macros::FindMouseRow(button->message, button->record.mouseData);
            if (row < 0 || !memory.PassMouse(row))
                continue;
            step = macros::MouseStepEvent(row);
        }
        // A null step is skipped. That happens when MouseStepEvent gives null or when the event is
        // neither key nor button.
        if (!step.isNull())
            out.push_back(step["Action"].asString() + " " + std::to_string(step["Button"].asInt()) +
                          "/" + std::to_string(step["Type"].asInt()));
    }
    return out;
}

// Linux key codes for A, B and left Ctrl.
constexpr int kA = 30, kB = 48, kLCtrl = 29;

}  // namespace

TEST(HookRecordsTest, KeyRecordsCarryVirtualKeyScanCodeAndExtendedFlag) {
    struct Case {
        int code;
        bool down;
        std::uint32_t vk, scan, flags;
        int row;
    };
    // A release adds 0x80 to the flags. Pause (119) and Num Lock (69) share scan 0x45 and differ
    // only by the extended bit, so a Num Lock release has flags 0x81.
    const Case kCases[] = {
        {kA, true, 0x41, 0x1E, 0x00, 8},   {kA, false, 0x41, 0x1E, 0x80, 8},
        {97, true, 0xA3, 0x1D, 0x01, 4},    // right Ctrl: E0 1D
        {96, true, 0x0D, 0x1C, 0x01, 91},   // keypad Enter: Enter's key, extended
        {119, true, 0x13, 0x45, 0x00, 75},  // Pause
        {69, false, 0x90, 0x45, 0x81, 86},  // Num Lock
        {103, true, 0x26, 0x48, 0x01, 85},  // Up
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        auto k = macros::MakeKeyboardHookEvent(KeyEvent(c.code, c.down, 1234));
        ASSERT_TRUE(k);
        EXPECT_EQ(k->message, c.down ? macros::kMsgKeyDown : macros::kMsgKeyUp);
        EXPECT_EQ(k->record.vkCode, c.vk);
        EXPECT_EQ(k->record.scanCode, c.scan);
        EXPECT_EQ(k->record.flags, c.flags);
        EXPECT_EQ(k->record.time, 1234u);
        EXPECT_EQ(k->record.linuxCode, c.code);
        EXPECT_EQ(k->record.keyRow, c.row);
    }
    // No row: the power key, an unknown code, a button sent as a key.
    EXPECT_FALSE(macros::MakeKeyboardHookEvent(KeyEvent(116, true)));
    EXPECT_FALSE(macros::MakeKeyboardHookEvent(KeyEvent(0x2FF, true)));
    EXPECT_FALSE(macros::MakeKeyboardHookEvent(ButtonEvent(macros::kButtonLeft, true)));
}

// X buttons share 0x20B/0x20C, and mouseData's high word tells them apart: 0x10000 for side and
// back, 0x20000 for extra and forward. The negative x must pass through unchanged.
TEST(HookRecordsTest, ButtonRecordsCarryMessagePositionAndSideButton) {
    struct Case {
        int code;
        bool down;
        std::uint32_t message, mouseData;
        int row;
    };
    const Case kCases[] = {
        {macros::kButtonLeft, true, 0x201, 0, 0},
        {macros::kButtonLeft, false, 0x202, 0, 1},
        {macros::kButtonRight, true, 0x204, 0, 2},
        {macros::kButtonMiddle, false, 0x208, 0, 5},
        {macros::kButtonSide, true, 0x20B, 0x10000, 8},
        {macros::kButtonBack, false, 0x20C, 0x10000, 9},
        {macros::kButtonExtra, true, 0x20B, 0x20000, 6},
        {macros::kButtonForward, false, 0x20C, 0x20000, 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        InputEvent e = ButtonEvent(c.code, c.down);
        e.hasPosition = true;
        e.x = -5;
        e.y = 700;
        e.timeMs = 99;
        auto m = macros::MakeMouseHookEvent(e);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->message, c.message);
        EXPECT_EQ(m->record.mouseData, c.mouseData);
        EXPECT_EQ(m->record.x, -5);
        EXPECT_EQ(m->record.y, 700);
        EXPECT_EQ(m->record.positionKnown, 1);
        EXPECT_EQ(m->record.time, 99u);
        EXPECT_EQ(macros::FindMouseRow(m->message, m->record.mouseData), c.row);
    }
    // Without hasPosition, positionKnown is 0.
    auto unknownPosition = macros::MakeMouseHookEvent(ButtonEvent(macros::kButtonLeft, true));
    ASSERT_TRUE(unknownPosition);
    EXPECT_EQ(unknownPosition->record.positionKnown, 0);
    EXPECT_FALSE(macros::MakeMouseHookEvent(ButtonEvent(0x117, true)));  // BTN_TASK
    // A high word of 3 matches neither X button, so there is no row.
    EXPECT_EQ(macros::FindMouseRow(0x20B, 3 << 16), -1);
    EXPECT_EQ(macros::FindMouseRow(0x20A, 0), -1);  // the wheel is no step
}

// Modes are single bit values; mode 1 has no mouse message, and 0 or a combined value such as 3
// gives nullptr.
TEST(HookRecordsTest, EachModeSendsItsMessages) {
    EXPECT_STREQ(macros::KeyboardHookMessageName(1), "WM_HOOK_KEY_SINGLEKEY_MSG");
    EXPECT_EQ(macros::MouseHookMessageName(1), nullptr);
    EXPECT_STREQ(macros::KeyboardHookMessageName(8), "WM_HOOK_KEY_KBMACROPREVIOUS_MSG");
    EXPECT_STREQ(macros::MouseHookMessageName(16), "WM_HOOK_KEY_MSMACROLATER_MSG");
    EXPECT_STREQ(macros::MouseHookMessageName(32), "WM_HOOK_KEY_MSMACROSINGLE_MSG");
    EXPECT_STREQ(macros::KeyboardHookMessageName(1024), "WM_HOOK_MOU_KBMACRO_MSG");
    EXPECT_EQ(macros::KeyboardHookMessageName(0), nullptr);
    EXPECT_EQ(macros::KeyboardHookMessageName(3), nullptr);
}

TEST(RecordingStepsTest, RepeatFilterEdgeCases) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<InputEvent> in;
        V expected;
    };
    // Left Ctrl records its own button 1 with type 9, while C (46) records 6/10.
    const Case kCases[] = {
        {"held key records one down and one up",
         {KeyEvent(kA, true), KeyEvent(kA, true), KeyEvent(kA, true), KeyEvent(kA, false)},
         {"down 4/10", "up 4/10"}},
        {"A, B, release A, then A again",
         {KeyEvent(kA, true), KeyEvent(kB, true), KeyEvent(kA, false), KeyEvent(kA, true)},
         {"down 4/10", "down 5/10", "up 4/10", "down 4/10"}},
        {"a modifier records its bit with type 9",
         {KeyEvent(kLCtrl, true), KeyEvent(46, true), KeyEvent(46, false), KeyEvent(kLCtrl, false)},
         {"down 1/9", "down 6/10", "up 6/10", "up 1/9"}},
        {"a lost release records the first press only",
         {ButtonEvent(macros::kButtonLeft, true), ButtonEvent(macros::kButtonLeft, true)},
         {"down 1/1"}},
        // Back and forward share their messages; the rows tell them apart.
        {"forward pressed while back is held",
         {ButtonEvent(macros::kButtonSide, true), ButtonEvent(macros::kButtonExtra, true),
          ButtonEvent(macros::kButtonExtra, false), ButtonEvent(macros::kButtonSide, false)},
         {"down 8/1", "down 16/1", "up 16/1", "up 8/1"}},
        {"keys without a row are dropped",
         {KeyEvent(116, true), KeyEvent(kA, true)},
         {"down 4/10"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh memory per case keeps one case's held keys from filtering the next.
        macros::RepeatMemory memory;
        EXPECT_EQ(Record(memory, c.in), c.expected);
    }
}

TEST(RecordingStepsTest, ClearedMemoriesLetTheFirstPressOfTheNextRecordingThrough) {
    // Without ClearAll, the A and left button still held from the first recording would be taken
    // as repeats in the next one.
    macros::RepeatMemories memories;
    // A recording ends with A and the left button held.
    EXPECT_EQ(
        Record(memories.ForMode(4), {KeyEvent(kA, true), ButtonEvent(macros::kButtonLeft, true)}),
        (std::vector<std::string>{"down 4/10", "down 1/1"}));
    // Other modes keep memories of their own.
    EXPECT_EQ(Record(memories.ForMode(8), {KeyEvent(kA, true)}).size(), 1u);
    memories.ClearAll();
    EXPECT_EQ(
        Record(memories.ForMode(4), {KeyEvent(kA, true), ButtonEvent(macros::kButtonLeft, true)}),
        (std::vector<std::string>{"down 4/10", "down 1/1"}));
}

TEST(RecordingStepsTest, MouseStepsFollowTheirRowAndDelaysWrapAndCap) {
    const Json::Value back = macros::MouseStepEvent(8);
    EXPECT_EQ(back["Action"].asString(), "down");
    EXPECT_EQ(back["Button"].asInt(), 0x08);
    EXPECT_EQ(back["Type"].asInt(), 1);
    const Json::Value up = macros::MouseStepEvent(12);
    EXPECT_EQ(up["Action"].asString(), "down");
    EXPECT_EQ(up["Type"].asInt(), 5);
    // Row 15 and -1 give no step.
    EXPECT_TRUE(macros::MouseStepEvent(15).isNull());
    EXPECT_TRUE(macros::MouseStepEvent(-1).isNull());

    EXPECT_EQ(macros::RecordedDelay(1000, 1250), 250);
    // The difference is taken modulo 2^32: 0x100 − 0xFFFFFF00 = 0x200, so a wrapped clock gives
    // 512 ms.
    EXPECT_EQ(macros::RecordedDelay(0xFFFFFF00u, 0x100u), 0x200);  // the clock wrapped
    EXPECT_EQ(macros::RecordedDelay(0, 65534), 65534);
    EXPECT_EQ(macros::RecordedDelay(0, 65535), 65535);
    // Delays are capped at 65535, so 700000 is recorded as 65535.
    EXPECT_EQ(macros::RecordedDelay(0, 700000), 65535);
}
