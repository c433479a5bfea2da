/*
 * Checks the key table against reference mappings kept in this test: the kernel HID keyboard
 * table, the modifier bits and a set-1 scan code translator. Each row's identifier, action group,
 * virtual key, scan code and Linux code are compared with what those references give. The lookup
 * helpers (by Linux code, HID usage, modifier bit, scan code and action) are exercised as round
 * trips, so a row must be found again from its own codes. Row indexes are checked as fixed
 * positions, so inserting or reordering rows in the table fails these tests.
 */
#include "profiles/KeyCodeTable.h"
#include "profiles/KeyFunctionTables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using profiles::KeyCodeRow;
using profiles::KeyCodeTable;

namespace {

// The kernel's HID keyboard usage -> input code table (hid-input), laid out
// by usage as the kernel lays it out; 0 = no code.
constexpr int kHidKeyboard[0x98] = {
    0,   0,   0,   0,   30,  48,  46,  32,  18,  33,  34,  35,  23,  36,  37,  38,   // 0x00
    50,  49,  24,  25,  16,  19,  31,  20,  22,  47,  17,  45,  21,  44,  2,   3,    // 0x10
    4,   5,   6,   7,   8,   9,   10,  11,  28,  1,   14,  15,  57,  12,  13,  26,   // 0x20
    27,  43,  43,  39,  40,  41,  51,  52,  53,  58,  59,  60,  61,  62,  63,  64,   // 0x30
    65,  66,  67,  68,  87,  88,  99,  70,  119, 110, 102, 104, 111, 107, 109, 106,  // 0x40
    105, 108, 103, 69,  98,  55,  74,  78,  96,  79,  80,  81,  75,  76,  77,  71,   // 0x50
    72,  73,  82,  83,  86,  127, 116, 117, 183, 184, 185, 186, 187, 188, 189, 190,  // 0x60
    191, 192, 193, 194, 134, 138, 130, 132, 128, 129, 131, 137, 133, 135, 136, 113,  // 0x70
    115, 114, 0,   0,   0,   121, 0,   89,  93,  124, 92,  94,  95,  0,   0,   0,    // 0x80
    122, 123, 90,  91,  85,  0,   0,   0,                                            // 0x90
};
// Modifier bit n is usage 0xE0 + n.
constexpr int kHidModifiers[8] = {29, 42, 56, 125, 97, 54, 100, 126};

// PC set-1 make code -> input code, as the kernel's AT keyboard driver
// translates it. The low-level hook convention swaps two: Pause reports
// 0x45 plain and Num Lock 0x45 extended.
int Set1ToLinux(int scan, bool extended) {
    if (!extended) {
        // The 0x45 check must come before the range test, because 0x45 lies inside 0x01..0x58 and
        // would otherwise be returned unchanged.
        if (scan == 0x45)
            return 119;  // Pause
        if (scan >= 0x01 && scan <= 0x58)
            return scan;
        // Plain codes above 0x58 have no arithmetic rule and come only from this sparse map; an
        // unmapped code gives 0, so the comparison fails for any row whose Linux code is non-zero.
        static const std::map<int, int> kHigh = {{0x70, 93}, {0x71, 123}, {0x72, 122}, {0x73, 89},
                                                 {0x79, 92}, {0x7B, 94},  {0x7D, 124}, {0x7E, 121}};
        auto it = kHigh.find(scan);
        return it == kHigh.end() ? 0 : it->second;
    }
    // Extended codes are looked up only here. The same scan number can mean different keys with
    // and without the flag, so a scan code and its flag must always be handled as a pair.
    static const std::map<int, int> kE0 = {
        {0x1C, 96},  {0x1D, 97},  {0x35, 98},  {0x37, 99},  {0x38, 100}, {0x45, 69},  {0x47, 102},
        {0x48, 103}, {0x49, 104}, {0x4B, 105}, {0x4D, 106}, {0x4F, 107}, {0x50, 108}, {0x51, 109},
        {0x52, 110}, {0x53, 111}, {0x5B, 125}, {0x5C, 126}, {0x5D, 127}};
    auto it = kE0.find(scan);
    return it == kE0.end() ? 0 : it->second;
}

}  // namespace

// Row positions are part of what is tested: each listed index must carry exactly that identifier
// and action group, so a row inserted before index 141 shifts these and fails.
TEST(KeyCodeTableTest, RowsAreInTextIdOrderWithTheirGroups) {
    const auto& t = KeyCodeTable();
    struct Expect {
        int row;
        const char* textId;
        int group;
    };
    for (const Expect& e : std::initializer_list<Expect>{{0, "keyboard_key_LCtrl", 0x20},
                                                         {7, "keyboard_key_RWin", 0x20},
                                                         {8, "keyboard_key_A", 0x20},
                                                         {34, "keyboard_key_1", 0x20},
                                                         {43, "keyboard_key_0", 0x20},
                                                         {44, "keyboard_key_Enter", 0x20},
                                                         {53, "keyboard_key_xiegang", 0x20},
                                                         {61, "keyboard_key_F1", 0x20},
                                                         {86, "keyboard_key_Num Lock", 0x20},
                                                         {112, "keyboard_key_K151", 0x20},
                                                         {113, "keyboard_key_K42", 0x20},
                                                         {114, "keyboard_key_Launch App2", 0x30},
                                                         {130, "wed_stop", 0x30},
                                                         {132, "keyboard_key_Power", 0x40},
                                                         {135, "keyboard_key_M1", 0xD0},
                                                         {140, "keyboard_key_FN", 0xA0},
                                                         {141, "keyboard_key_GM", 0xA0}}) {
        // The loop repeats the same assertion lines, so the trace adds the row index to any
        // failure message.
        SCOPED_TRACE(e.row);
        EXPECT_STREQ(t[e.row].textId, e.textId);
        EXPECT_EQ(t[e.row].action.group, e.group);
    }
    // Identifiers must be unique across the whole table; insert returns false in second for a
    // duplicate, and the message names it.
    std::set<std::string> ids;
    int keyboardNames = 0;
    for (const KeyCodeRow& r : t) {
        EXPECT_TRUE(ids.insert(r.textId).second) << r.textId;
        // rfind with start position 0 only matches at the beginning, so this counts identifiers
        // that start with the prefix; the bool adds as 0 or 1.
        keyboardNames += std::string(r.textId).rfind("keyboard_key_", 0) == 0;
    }
    EXPECT_EQ(keyboardNames, 141);
    // The plain keys follow the rule: letters, digits and F-keys by code.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(t[8 + i].virtualKey, 'A' + i);
    // F-key rows start at 61 with virtual key 0x70, so row 72 must hold 0x7B.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t[61 + i].virtualKey, 0x70 + i);
    // KeyAction compares all three fields; e.g. row 139 must be group 0xD0, code1 0xA2, code2 5.
    EXPECT_EQ(t[141].action, (profiles::KeyAction{0xA0, 0x1B, 0}));
    EXPECT_EQ(t[139].action, (profiles::KeyAction{0xD0, 0xA2, 5}));
}

TEST(KeyCodeTableTest, EveryRowRoundTripsLinuxCodeToRowToUsage) {
    const auto& t = KeyCodeTable();
    for (int row = 0; row < profiles::kKeyCodeRowCount; ++row) {
        const KeyCodeRow& r = t[row];
        SCOPED_TRACE(r.textId);
        // Rows from 135 onward have Linux code 0 and skip every lookup below.
        if (row >= 135) {
            EXPECT_EQ(r.linuxCode, 0);  // keys of the device itself
            continue;
        }
        ASSERT_NE(r.linuxCode, 0);
        // The non-US row and the backslash row share one Linux code, and the lookup must resolve
        // it to row 53, never 113.
        const int found = profiles::FindKeyRowByLinuxCode(r.linuxCode);
        // The non-US "#" key shares the backslash key's code.
        EXPECT_EQ(found, row == 113 ? 53 : row);
        // Rows 0..7 are modifiers: usage is 0 and code1 holds one modifier bit, so __builtin_ctz
        // gives its index; e.g. code1 0x04 gives 2 and kHidModifiers[2].
        if (row < 8) {
            EXPECT_EQ(profiles::KeyRowUsage(row), 0);
            EXPECT_EQ(r.linuxCode, kHidModifiers[__builtin_ctz(r.action.code1)]);
            EXPECT_EQ(profiles::FindModifierRow(r.action.code1), row);
        } else if (r.action.group == 0x20) {
            const int usage = profiles::KeyRowUsage(row);
            ASSERT_LT(usage, 0x98);
            EXPECT_EQ(kHidKeyboard[usage], r.linuxCode);
            EXPECT_EQ(profiles::FindKeyRowByUsage(usage), row);
            EXPECT_EQ(profiles::KeyRowModifierBit(row), 0);
        }
    }
    // Rows 114..131 store a 16-bit consumer usage split over code1 (low byte) and code2 (high
    // byte). For example, code1 0x23 with code2 0x02 rebuilds 0x223, which this map pairs with
    // Linux code 172.
    const std::map<int, int> kConsumer = {
        {0x192, 140}, {0x223, 172}, {0xCD, 164},  {0x221, 217}, {0x18A, 155}, {0xE9, 115},
        {0xE2, 113},  {0xB7, 166},  {0xEA, 114},  {0x22A, 156}, {0x225, 159}, {0x224, 158},
        {0xB6, 165},  {0xB5, 163},  {0x194, 144}, {0x227, 173}, {0x226, 128}, {0x183, 171}};
    for (int row = 114; row <= 131; ++row) {
        const int usage = t[row].action.code1 | (t[row].action.code2 << 8);
        ASSERT_TRUE(kConsumer.count(usage)) << t[row].textId;
        EXPECT_EQ(kConsumer.at(usage), t[row].linuxCode) << t[row].textId;
    }
    // Both 0 and a code with no row give -1. Usage 0x32 resolves to row 113, even though that
    // row's Linux code resolves to 53.
    EXPECT_EQ(profiles::FindKeyRowByLinuxCode(0), -1);
    EXPECT_EQ(profiles::FindKeyRowByLinuxCode(240), -1);
    EXPECT_EQ(profiles::FindKeyRowByUsage(0x32), 113);
    EXPECT_EQ(profiles::FindKeyRowByUsage(0xCD), -1);  // a consumer usage is no key
    // 0x03 sets two modifier bits, so no single row matches it.
    EXPECT_EQ(profiles::FindModifierRow(0x03), -1);
}

// Rows of the recordable block must translate back to their Linux code through Set1ToLinux. Each
// (scan, extended) pair must be unique so the scan lookup is unambiguous, and rows after the block
// must have scan code 0.
TEST(KeyCodeTableTest, ScanCodesAgreeWithLinuxCodesAndFindTheirRow) {
    const auto& t = KeyCodeTable();
    std::set<std::pair<int, bool>> seen;
    for (int row = 0; row < profiles::kRecordableKeyRowCount; ++row) {
        const KeyCodeRow& r = t[row];
        SCOPED_TRACE(r.textId);
        EXPECT_EQ(Set1ToLinux(r.scanCode, r.extended), r.linuxCode);
        EXPECT_TRUE(seen.insert({r.scanCode, r.extended}).second);
        EXPECT_EQ(profiles::FindRecordableKeyRowByScan(r.scanCode, r.extended), row);
    }
    for (int row = profiles::kRecordableKeyRowCount; row < profiles::kKeyCodeRowCount; ++row)
        EXPECT_EQ(t[row].scanCode, 0) << t[row].textId;
    // Scan 0x1E with the flag set has no row, which shows the flag is part of the key. Scan 0
    // matches nothing, so the zero-filled rows after the recordable block are never returned.
    EXPECT_EQ(profiles::FindRecordableKeyRowByScan(0x1E, true), -1);
    EXPECT_EQ(profiles::FindRecordableKeyRowByScan(0, false), -1);
}

// Pins the rows whose virtual key, scan code or usage depart from the plain rules. Rows are looked
// up by identifier, so these checks do not depend on position.
TEST(KeyCodeTableTest, ExceptionRowsHold) {
    struct Exception {
        const char* textId;
        int vk, scan;
        bool extended;
        int usage;
    };
    const Exception kRows[] = {
        {"keyboard_key_Num Enter", 0x101, 0x1C, true, 0x58},
        {"keyboard_key_Pause", 0x13, 0x45, false, 0x48},
        {"keyboard_key_Num Lock", 0x90, 0x45, true, 0x53},
        {"keyboard_key_Print Scr", 0x2C, 0x37, true, 0x46},
        {"keyboard_key_K45", 0xE2, 0x56, false, 0x64},
        {"keyboard_key_K56", 0xC1, 0x73, false, 0x87},
        {"keyboard_key_K14", 0xFF, 0x7D, false, 0x89},
        {"keyboard_key_K107", 0xC2, 0x7E, false, 0x85},
        {"keyboard_key_K131", 0xEB, 0x7B, false, 0x8B},
        {"keyboard_key_K132", 0xFF, 0x79, false, 0x8A},
        {"keyboard_key_K133", 0xFF, 0x70, false, 0x88},
        {"keyboard_key_K150", 0xE9, 0x71, false, 0x91},
        {"keyboard_key_K151", 0xFF, 0x72, false, 0x90},
    };
    const auto& t = KeyCodeTable();
    for (const Exception& e : kRows) {
        int row = 0;
        // The linear search stops at kRecordableKeyRowCount, so a listed identifier outside the
        // recordable block fails the assertion below instead of reading past it.
        while (row < profiles::kRecordableKeyRowCount && std::string(t[row].textId) != e.textId)
            ++row;
        ASSERT_LT(row, profiles::kRecordableKeyRowCount) << e.textId;
        EXPECT_EQ(t[row].virtualKey, e.vk) << e.textId;
        EXPECT_EQ(t[row].scanCode, e.scan) << e.textId;
        EXPECT_EQ(t[row].extended, e.extended) << e.textId;
        EXPECT_EQ(profiles::KeyRowUsage(row), e.usage) << e.textId;
    }
}

// Each function table must have its fixed size, and every row must carry its table's group.
// FindFunctionRow must return each row's own index from its action, so actions must be unique
// within a table. An action of group 0x55 matches nothing.
TEST(KeyFunctionTablesTest, EveryRowIsFoundByItsActionAndNothingElseIs) {
    struct Table {
        std::span<const profiles::FunctionCodeRow> rows;
        std::size_t size;
        int group;
    };
    const Table kTables[] = {
        {profiles::MouseButtonTable(), 5, 0x10}, {profiles::DpiTable(), 3, 0x13},
        {profiles::SystemTable(), 3, 0x40},      {profiles::MediaTable(), 18, 0x30},
        {profiles::ShortcutTable(), 11, 0x20},   {profiles::GunKeyTable(), 4, 0x72}};
    for (const Table& t : kTables) {
        ASSERT_EQ(t.rows.size(), t.size);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            EXPECT_EQ(t.rows[i].action.group, t.group) << t.rows[i].textId;
            EXPECT_EQ(profiles::FindFunctionRow(t.rows, t.rows[i].action), int(i));
        }
        EXPECT_EQ(profiles::FindFunctionRow(t.rows, {0x55, 0, 0}), -1);
    }
    // Spot checks of the byte layouts.
    EXPECT_EQ(profiles::MouseButtonTable()[2].action, (profiles::KeyAction{0x10, 0x02, 0}));
    EXPECT_STREQ(profiles::MouseButtonTable()[4].textId, "mouse_key_back");
    EXPECT_EQ(profiles::MediaTable()[0].action, (profiles::KeyAction{0x30, 0x83, 0x01}));
    EXPECT_STREQ(profiles::MediaTable()[10].textId, "wed_stop");
    EXPECT_EQ(profiles::ShortcutTable()[4].action, (profiles::KeyAction{0x20, 0x10, 0x06}));
    EXPECT_EQ(profiles::GunKeyTable()[3].action, (profiles::KeyAction{0x72, 3, 0}));
    EXPECT_STREQ(profiles::SystemTable()[2].textId, "system_wake_up");
}
