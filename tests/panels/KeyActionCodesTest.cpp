// The key panel's code helpers without controls: edit numbers, modifier
// options, captured keys and the function pages of groups.
#include <gtest/gtest.h>

#include "panels/KeyActionCodes.h"
#include "profiles/KeyCodeTable.h"

#include <linux/input-event-codes.h>

namespace {

namespace kc = panels::keycodes;
using profiles::KeyAction;

// Parsing works like atoi. Leading spaces and a sign are accepted, and reading stops at the first
// non-digit: "9x" gives 9 and "1 2" gives 1. Text with no leading digit, including a non-ASCII
// digit, gives 0. Overflow saturates at INT_MAX, so "99999999999" gives 2147483647.
TEST(KeyActionCodes, EditNumbersReadLikeAtoi) {
    const std::pair<const char*, int> cases[] = {{"", 0},
                                                 {"abc", 0},
                                                 {"12", 12},
                                                 {"007", 7},
                                                 {" 42", 42},
                                                 {"+5", 5},
                                                 {"-3", -3},
                                                 {"9x", 9},
                                                 {"1 2", 1},
                                                 {"٣", 0},
                                                 {"99999999999", 2147483647}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(kc::ParseEditNumber(QString::fromUtf8(text)), value) << text;
}

TEST(KeyActionCodes, ModifierOptionsJoinLeftAndRight) {
    // Left modifiers sit in the low nibble and right ones in the high nibble, and the two sides
    // share an option: 0x01 and 0x10 both give 1. A bit set with no other bit gives an option. Two
    // or more bits, as in 0x03 or 0xFF, give -1.
    const std::pair<uint8_t, int> cases[] = {{0x00, 0}, {0x01, 1},  {0x10, 1}, {0x02, 2},
                                             {0x20, 2}, {0x04, 3},  {0x40, 3}, {0x08, 4},
                                             {0x80, 4}, {0x03, -1}, {0xFF, -1}};
    for (const auto& [bits, option] : cases)
        EXPECT_EQ(kc::ModifierOptionOfBits(bits), option) << int(bits);
    // The reverse mapping gives only left-side bits. Option 0, option 5 and the negative option
    // all give 0.
    const uint8_t left[] = {0, 0x01, 0x02, 0x04, 0x08, 0};
    for (int option = -1; option <= 5; ++option)
        EXPECT_EQ(kc::ModifierBitOfOption(option), option >= 0 ? left[option] : 0) << option;
}

TEST(KeyActionCodes, EveryKeyboardRowIsCapturedByItsPhysicalKey) {
    const auto& table = profiles::KeyCodeTable();
    for (int row = 0; row < profiles::kKeyCodeRowCount; ++row) {
        const auto& r = table[std::size_t(row)];
        // Only keyboard-group rows with a nonzero Linux code can be captured. The captured row may
        // come earlier than this row, but it must carry the same code and group.
        if (r.action.group != profiles::kKeyGroupKeyboard || r.linuxCode == 0)
            continue;
        // Keys that share a physical key (the ISO "#" key is the backslash
        // key) give the first row.
        const int captured = kc::CaptureRowOfLinuxCode(r.linuxCode);
        ASSERT_GE(captured, 0) << r.textId;
        EXPECT_LE(captured, row) << r.textId;
        EXPECT_EQ(table[std::size_t(captured)].linuxCode, r.linuxCode) << r.textId;
        EXPECT_EQ(table[std::size_t(captured)].action.group, profiles::kKeyGroupKeyboard);
    }
    // Consumer and system keys have no keyboard function.
    EXPECT_EQ(kc::CaptureRowOfLinuxCode(KEY_MUTE), -1);
    EXPECT_EQ(kc::CaptureRowOfLinuxCode(KEY_SLEEP), -1);
}

TEST(KeyActionCodes, GroupsAndTheirPages) {
    // Most groups map straight to a page. Group 0x20 with modifier 0x10 and usage 0x19 is page 11,
    // but 0x10 with 0x05 stays on page 6, and 0x70 and 0x71 share page 9. The groups 0xA0, 0xD0
    // and 0xFF give -1.
    const std::pair<KeyAction, int> cases[] = {
        {{0x00, 0, 0}, 0},       {{0x10, 1, 0}, 1},    {{0x11, 0, 0}, 2},  {{0x12, 0, 1}, 3},
        {{0x13, 1, 0}, 4},       {{0x14, 10, 1}, 5},   {{0x20, 0, 4}, 6},  {{0x20, 0x10, 0x19}, 11},
        {{0x20, 0x10, 0x05}, 6}, {{0x30, 0xCD, 0}, 7}, {{0x40, 1, 0}, 8},  {{0x70, 0, 0}, 9},
        {{0x71, 0, 1}, 9},       {{0x72, 0, 0}, 10},   {{0xB0, 0, 0}, 11}, {{0xA0, 1, 0}, -1},
        {{0xD0, 0xA2, 1}, -1},   {{0xFF, 0, 0}, -1}};
    for (const auto& [action, page] : cases)
        EXPECT_EQ(kc::FunctionOfAction(action), page) << action.ToInt();
}

TEST(KeyActionCodes, MotionsPackAndClamp) {
    // The four values {1, 5, 2, 3} pack to 0x23, with 2 in the high nibble and 3 in the low, and
    // to 0x85, with the top bit set and 5 below it.
    EXPECT_EQ(kc::EncodeMove({1, 5, 2, 3}), (KeyAction{0x11, 0x23, 0x85}));
    // The out-of-range values {7, -4, 99, -1} clamp: the third becomes 15 (0xF0) and the fourth 0,
    // and code2 comes out 0x00.
    EXPECT_EQ(kc::EncodeMove({7, -4, 99, -1}), (KeyAction{0x11, 0xF0, 0x00}));
    // The wheel count is stored as a signed byte, so 3 in the first direction is 0xFD (-3). A
    // count of 0 becomes 1 (0xFF), and 500 in the other direction clamps to 127 (0x7F).
    EXPECT_EQ(kc::EncodeWheel({1, 3, 0, 0}), (KeyAction{0x12, 0x00, 0xFD}));
    EXPECT_EQ(kc::EncodeWheel({1, 0, 0, 0}), (KeyAction{0x12, 0x00, 0xFF}));
    EXPECT_EQ(kc::EncodeWheel({0, 500, 0, 0}), (KeyAction{0x12, 0x00, 0x7F}));
    // Decoding then encoding must give back every code2 of a move. Code1 is fixed at 0x5A for
    // moves and 0xA5 for wheels.
    for (int code2 = 0; code2 < 256; ++code2) {
        const KeyAction move{0x11, 0x5A, uint8_t(code2)};
        EXPECT_EQ(kc::EncodeMove(kc::DecodeMove(move)), move);
        const KeyAction wheel{0x12, 0xA5, uint8_t(code2)};
        const kc::Motion m = kc::DecodeWheel(wheel);
        // 0 and 0x80 (count 0 and 128) are outside the wheel's range.
        if (code2 != 0 && code2 != 0x80) {
            EXPECT_EQ(kc::EncodeWheel(m), wheel) << code2;
        }
    }
    // Code2 0x80 decodes to a count of 128, one more than encoding can give.
    EXPECT_EQ(kc::DecodeWheel({0x12, 0, 0x80}), (kc::Motion{1, 128, 0, 0}));
    // An interval of 5 is raised to the minimum of 10, and a count of 0 is raised to 1.
    EXPECT_EQ(kc::EncodeRapidFire(5, 0), (KeyAction{0x14, 10, 1}));
}

}  // namespace
