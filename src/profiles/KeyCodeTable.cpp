/*
 * Holds one constant table of 142 key rows and answers lookups into it by row index, Linux input
 * code, set-1 scan code, HID usage id and modifier bit. Four constexpr builders lay out each row's
 * function code the way its group needs, so the table is fixed at compile time. Every lookup is a
 * linear scan that returns the first matching row or -1, so where two rows share a code the
 * earlier row wins. Out-of-range or non-positive input gets 0 or -1 and never indexes outside the
 * table.
 */
#include "profiles/KeyCodeTable.h"

namespace profiles {
namespace {

using Row = KeyCodeRow;

// Builds a modifier row: code 1 carries the single HID modifier bit and code 2 stays 0, which is
// what KeyRowModifierBit and FindModifierRow read. For example, right Ctrl gets bit 0x10 with scan
// 0x1D and the extended flag, while left Ctrl shares scan 0x1D without the flag.
constexpr Row Modifier(std::uint16_t vk, std::uint8_t bit, const char* text, std::uint8_t scan,
                       bool extended, std::uint16_t linux) {
    return {vk, {kKeyGroupKeyboard, bit, 0}, text, scan, extended, linux};
}

// Builds a plain keyboard row with code 1 = 0 and the HID usage id in code 2, the shape
// FindKeyRowByUsage requires; the letter A gets usage 0x04, scan 0x1E and Linux code 30.
constexpr Row Key(std::uint16_t vk, std::uint8_t usage, const char* text, std::uint8_t scan,
                  bool extended, std::uint16_t linux) {
    return {vk, {kKeyGroupKeyboard, 0, usage}, text, scan, extended, linux};
}

// A consumer-page key: the usage split into low and high byte.
constexpr Row Consumer(std::uint16_t vk, std::uint16_t usage, const char* text,
                       std::uint16_t linux) {
    // Consumer rows get scan code 0 and no extended flag, so the scan lookup can never return
    // them; usage 0x0192, for example, becomes code 1 = 0x92 and code 2 = 0x01.
    return {vk,
            {0x30, static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8)},
            text,
            0,
            false,
            linux};
}

// Takes the whole function code as given, for the system rows and the keyboard's own keys; the
// last seven rows pass Linux code 0, which FindKeyRowByLinuxCode refuses, so that lookup never
// returns them.
constexpr Row Other(std::uint16_t vk, KeyAction action, const char* text, std::uint16_t linux) {
    return {vk, action, text, 0, false, linux};
}

// Written from the USB HID usage tables (keyboard and consumer pages), the
// PC set-1 make codes and the Linux input codes. Virtual-key codes are the
// Windows ones that stored key data carries.
constexpr std::array<Row, kKeyCodeRowCount> kTable = {{
    // 0..7 modifiers
    Modifier(0xA2, 0x01, "keyboard_key_LCtrl", 0x1D, false, 29),
    Modifier(0xA0, 0x02, "keyboard_key_LShift", 0x2A, false, 42),
    Modifier(0xA4, 0x04, "keyboard_key_LAlt", 0x38, false, 56),
    Modifier(0x5B, 0x08, "keyboard_key_LWin", 0x5B, true, 125),
    Modifier(0xA3, 0x10, "keyboard_key_RCtrl", 0x1D, true, 97),
    Modifier(0xA1, 0x20, "keyboard_key_RShift", 0x36, false, 54),
    Modifier(0xA5, 0x40, "keyboard_key_RAlt", 0x38, true, 100),
    Modifier(0x5C, 0x80, "keyboard_key_RWin", 0x5C, true, 126),
    // 8..33 letters
    Key(0x41, 0x04, "keyboard_key_A", 0x1E, false, 30),
    Key(0x42, 0x05, "keyboard_key_B", 0x30, false, 48),
    Key(0x43, 0x06, "keyboard_key_C", 0x2E, false, 46),
    Key(0x44, 0x07, "keyboard_key_D", 0x20, false, 32),
    Key(0x45, 0x08, "keyboard_key_E", 0x12, false, 18),
    Key(0x46, 0x09, "keyboard_key_F", 0x21, false, 33),
    Key(0x47, 0x0A, "keyboard_key_G", 0x22, false, 34),
    Key(0x48, 0x0B, "keyboard_key_H", 0x23, false, 35),
    Key(0x49, 0x0C, "keyboard_key_I", 0x17, false, 23),
    Key(0x4A, 0x0D, "keyboard_key_J", 0x24, false, 36),
    Key(0x4B, 0x0E, "keyboard_key_K", 0x25, false, 37),
    Key(0x4C, 0x0F, "keyboard_key_L", 0x26, false, 38),
    Key(0x4D, 0x10, "keyboard_key_M", 0x32, false, 50),
    Key(0x4E, 0x11, "keyboard_key_N", 0x31, false, 49),
    Key(0x4F, 0x12, "keyboard_key_O", 0x18, false, 24),
    Key(0x50, 0x13, "keyboard_key_P", 0x19, false, 25),
    Key(0x51, 0x14, "keyboard_key_Q", 0x10, false, 16),
    Key(0x52, 0x15, "keyboard_key_R", 0x13, false, 19),
    Key(0x53, 0x16, "keyboard_key_S", 0x1F, false, 31),
    Key(0x54, 0x17, "keyboard_key_T", 0x14, false, 20),
    Key(0x55, 0x18, "keyboard_key_U", 0x16, false, 22),
    Key(0x56, 0x19, "keyboard_key_V", 0x2F, false, 47),
    Key(0x57, 0x1A, "keyboard_key_W", 0x11, false, 17),
    Key(0x58, 0x1B, "keyboard_key_X", 0x2D, false, 45),
    Key(0x59, 0x1C, "keyboard_key_Y", 0x15, false, 21),
    Key(0x5A, 0x1D, "keyboard_key_Z", 0x2C, false, 44),
    // 34..43 digits 1..9, 0
    Key(0x31, 0x1E, "keyboard_key_1", 0x02, false, 2),
    Key(0x32, 0x1F, "keyboard_key_2", 0x03, false, 3),
    Key(0x33, 0x20, "keyboard_key_3", 0x04, false, 4),
    Key(0x34, 0x21, "keyboard_key_4", 0x05, false, 5),
    Key(0x35, 0x22, "keyboard_key_5", 0x06, false, 6),
    Key(0x36, 0x23, "keyboard_key_6", 0x07, false, 7),
    Key(0x37, 0x24, "keyboard_key_7", 0x08, false, 8),
    Key(0x38, 0x25, "keyboard_key_8", 0x09, false, 9),
    Key(0x39, 0x26, "keyboard_key_9", 0x0A, false, 10),
    Key(0x30, 0x27, "keyboard_key_0", 0x0B, false, 11),
    // 44..60
    Key(0x0D, 0x28, "keyboard_key_Enter", 0x1C, false, 28),
    Key(0x1B, 0x29, "keyboard_key_Esc", 0x01, false, 1),
    Key(0x08, 0x2A, "keyboard_key_BackSpace", 0x0E, false, 14),
    Key(0x09, 0x2B, "keyboard_key_Tab", 0x0F, false, 15),
    Key(0x20, 0x2C, "keyboard_key_Space", 0x39, false, 57),
    Key(0xBD, 0x2D, "keyboard_key_-", 0x0C, false, 12),
    Key(0xBB, 0x2E, "keyboard_key_=", 0x0D, false, 13),
    Key(0xDB, 0x2F, "keyboard_key_[", 0x1A, false, 26),
    Key(0xDD, 0x30, "keyboard_key_]", 0x1B, false, 27),
    Key(0xDC, 0x31, "keyboard_key_xiegang", 0x2B, false, 43),
    Key(0xBA, 0x33, "keyboard_key_;", 0x27, false, 39),
    Key(0xDE, 0x34, "keyboard_key_'", 0x28, false, 40),
    Key(0xC0, 0x35, "keyboard_key_`", 0x29, false, 41),
    Key(0xBC, 0x36, "keyboard_key_<", 0x33, false, 51),
    Key(0xBE, 0x37, "keyboard_key_.", 0x34, false, 52),
    Key(0xBF, 0x38, "keyboard_key_/", 0x35, false, 53),
    Key(0x14, 0x39, "keyboard_key_Caplk", 0x3A, false, 58),
    // 61..72 F1..F12
    Key(0x70, 0x3A, "keyboard_key_F1", 0x3B, false, 59),
    Key(0x71, 0x3B, "keyboard_key_F2", 0x3C, false, 60),
    Key(0x72, 0x3C, "keyboard_key_F3", 0x3D, false, 61),
    Key(0x73, 0x3D, "keyboard_key_F4", 0x3E, false, 62),
    Key(0x74, 0x3E, "keyboard_key_F5", 0x3F, false, 63),
    Key(0x75, 0x3F, "keyboard_key_F6", 0x40, false, 64),
    Key(0x76, 0x40, "keyboard_key_F7", 0x41, false, 65),
    Key(0x77, 0x41, "keyboard_key_F8", 0x42, false, 66),
    Key(0x78, 0x42, "keyboard_key_F9", 0x43, false, 67),
    Key(0x79, 0x43, "keyboard_key_F10", 0x44, false, 68),
    Key(0x7A, 0x44, "keyboard_key_F11", 0x57, false, 87),
    Key(0x7B, 0x45, "keyboard_key_F12", 0x58, false, 88),
    // 73..85 navigation block
    Key(0x2C, 0x46, "keyboard_key_Print Scr", 0x37, true, 99),
    Key(0x91, 0x47, "keyboard_key_Scroll Lock", 0x46, false, 70),
    Key(0x13, 0x48, "keyboard_key_Pause", 0x45, false, 119),
    Key(0x2D, 0x49, "keyboard_key_Insert", 0x52, true, 110),
    Key(0x24, 0x4A, "keyboard_key_Home", 0x47, true, 102),
    Key(0x21, 0x4B, "keyboard_key_Page Up", 0x49, true, 104),
    Key(0x2E, 0x4C, "keyboard_key_Delete", 0x53, true, 111),
    Key(0x23, 0x4D, "keyboard_key_End", 0x4F, true, 107),
    Key(0x22, 0x4E, "keyboard_key_Page Down", 0x51, true, 109),
    Key(0x27, 0x4F, "keyboard_key_Right", 0x4D, true, 106),
    Key(0x25, 0x50, "keyboard_key_Left", 0x4B, true, 105),
    Key(0x28, 0x51, "keyboard_key_Down", 0x50, true, 108),
    Key(0x26, 0x52, "keyboard_key_Up", 0x48, true, 103),
    // 86..102 keypad
    Key(0x90, 0x53, "keyboard_key_Num Lock", 0x45, true, 69),
    Key(0x6F, 0x54, "keyboard_key_Num /", 0x35, true, 98),
    Key(0x6A, 0x55, "keyboard_key_Num *", 0x37, false, 55),
    Key(0x6D, 0x56, "keyboard_key_Num -", 0x4A, false, 74),
    Key(0x6B, 0x57, "keyboard_key_Num +", 0x4E, false, 78),
    Key(0x101, 0x58, "keyboard_key_Num Enter", 0x1C, true, 96),
    Key(0x61, 0x59, "keyboard_key_Num 1", 0x4F, false, 79),
    Key(0x62, 0x5A, "keyboard_key_Num 2", 0x50, false, 80),
    Key(0x63, 0x5B, "keyboard_key_Num 3", 0x51, false, 81),
    Key(0x64, 0x5C, "keyboard_key_Num 4", 0x4B, false, 75),
    Key(0x65, 0x5D, "keyboard_key_Num 5", 0x4C, false, 76),
    Key(0x66, 0x5E, "keyboard_key_Num 6", 0x4D, false, 77),
    Key(0x67, 0x5F, "keyboard_key_Num 7", 0x47, false, 71),
    Key(0x68, 0x60, "keyboard_key_Num 8", 0x48, false, 72),
    Key(0x69, 0x61, "keyboard_key_Num 9", 0x49, false, 73),
    Key(0x60, 0x62, "keyboard_key_Num 0", 0x52, false, 82),
    Key(0x6E, 0x63, "keyboard_key_Decimal", 0x53, false, 83),
    // 103..112 application key and the international keys
    Key(0x5D, 0x65, "keyboard_key_App", 0x5D, true, 127),
    Key(0xE2, 0x64, "keyboard_key_K45", 0x56, false, 86),
    Key(0xC1, 0x87, "keyboard_key_K56", 0x73, false, 89),
    Key(0xFF, 0x89, "keyboard_key_K14", 0x7D, false, 124),
    Key(0xC2, 0x85, "keyboard_key_K107", 0x7E, false, 121),
    Key(0xEB, 0x8B, "keyboard_key_K131", 0x7B, false, 94),
    Key(0xFF, 0x8A, "keyboard_key_K132", 0x79, false, 92),
    Key(0xFF, 0x88, "keyboard_key_K133", 0x70, false, 93),
    Key(0xE9, 0x91, "keyboard_key_K150", 0x71, false, 123),
    Key(0xFF, 0x90, "keyboard_key_K151", 0x72, false, 122),
    // 113: the non-US "#" key; Linux gives it the code of the backslash key,
    // so a lookup by Linux code finds "xiegang" first.
    {0xFF, {kKeyGroupKeyboard, 0, 0x32}, "keyboard_key_K42", 0, false, 43},
    // 114..131 consumer keys
    Consumer(0xB7, 0x0192, "keyboard_key_Launch App2", 140),
    Consumer(0xAC, 0x0223, "keyboard_key_Browaer Home", 172),
    Consumer(0xB3, 0x00CD, "keyboard_key_Media Play Pause", 164),
    Consumer(0xAA, 0x0221, "keyboard_key_Browser Search", 217),
    Consumer(0xB4, 0x018A, "keyboard_key_Launch Mail", 155),
    Consumer(0xAF, 0x00E9, "keyboard_key_Volume Up", 115),
    Consumer(0xAD, 0x00E2, "keyboard_key_Volume Mute", 113),
    Consumer(0xB2, 0x00B7, "keyboard_key_Media Stop", 166),
    Consumer(0xAE, 0x00EA, "keyboard_key_Volume Down", 114),
    Consumer(0xAB, 0x022A, "keyboard_key_Browser Favorites", 156),
    Consumer(0xA7, 0x0225, "keyboard_key_Browser ForWard", 159),
    Consumer(0xA6, 0x0224, "keyboard_key_Browser Back", 158),
    Consumer(0xB1, 0x00B6, "keyboard_key_Media Prev Track", 165),
    Consumer(0xB0, 0x00B5, "keyboard_key_Media Next Track", 163),
    Consumer(0xB6, 0x0194, "keyboard_key_Computer", 144),
    Consumer(0xA8, 0x0227, "keyboard_key_Browser Refresh", 173),
    Consumer(0xA9, 0x0226, "wed_stop", 128),
    Consumer(0xB5, 0x0183, "keyboard_key_Launch Media Select", 171),
    // 132..134 system keys
    Other(0x103, {0x40, 0x01, 0}, "keyboard_key_Power", 116),
    Other(0x104, {0x40, 0x02, 0}, "keyboard_key_Sleep", 142),
    Other(0x105, {0x40, 0x04, 0}, "keyboard_key_Wakeup", 143),
    // 135..141 keys of the keyboard itself
    Other(0, {0xD0, 0xA2, 1}, "keyboard_key_M1", 0),
    Other(0, {0xD0, 0xA2, 2}, "keyboard_key_M2", 0),
    Other(0, {0xD0, 0xA2, 3}, "keyboard_key_M3", 0),
    Other(0, {0xD0, 0xA2, 4}, "keyboard_key_M4", 0),
    Other(0, {0xD0, 0xA2, 5}, "keyboard_key_M5", 0),
    Other(0, {0xA0, 0x01, 0}, "keyboard_key_FN", 0),
    Other(0, {0xA0, 0x1B, 0}, "keyboard_key_GM", 0),
}};

// True only for group 0x20, the group of the modifier and plain rows, so consumer, system and
// custom rows are skipped by KeyRowUsage and FindKeyRowByUsage.
bool IsKeyboardRow(const Row& r) {
    return r.action.group == kKeyGroupKeyboard;
}

}  // namespace

// The reference stays valid for the whole program because the table is a namespace-scope constant.
const std::array<KeyCodeRow, kKeyCodeRowCount>& KeyCodeTable() {
    return kTable;
}

// One check covers negative rows, the modifier rows 0..7 and rows past the end, so only rows
// 8..141 reach the group test. For example, row 8 (A) gives 0x04 and row 0 gives 0. Row 114 also
// gives 0, because it is in group 0x30, even though its code 2 is nonzero.
std::uint8_t KeyRowUsage(int row) {
    if (row < kModifierRowCount || row >= kKeyCodeRowCount || !IsKeyboardRow(kTable[row]))
        return 0;
    return kTable[row].action.code2;
}

// Only rows 0..7 are read, so code 1 can be returned without a group check; row 4 gives 0x10 and
// row 8 gives 0.
std::uint8_t KeyRowModifierBit(int row) {
    if (row < 0 || row >= kModifierRowCount)
        return 0;
    return kTable[row].action.code1;
}

int FindKeyRowByLinuxCode(int linuxCode) {
    // The seven custom rows store 0 as "no Linux code" and would match a 0 argument, so zero and
    // negative codes are refused first.
    if (linuxCode <= 0)
        return -1;
    for (int i = 0; i < kKeyCodeRowCount; ++i)
        if (kTable[i].linuxCode == linuxCode)
            return i;
    return -1;
}

// Matches on the make code and the E0 flag together because several pairs differ only in that
// flag. With the flag, 0x1C is keypad Enter, 0x37 is Print Scr and 0x45 is Num Lock. Without it,
// they are Enter, keypad * and Pause.
int FindRecordableKeyRowByScan(int scanCode, bool extended) {
    if (scanCode <= 0)
        return -1;
    // Only rows 0..112 are searched; row 113 and all later rows hold scan code 0, and a scan code
    // of 0 or less already returned -1.
    for (int i = 0; i < kRecordableKeyRowCount; ++i)
        if (kTable[i].scanCode == scanCode && kTable[i].extended == extended)
            return i;
    return -1;
}

// Starts after the modifiers and also requires code 1 = 0, so only Key rows and row 113 qualify.
// Usage 0x32 finds row 113 and 0x04 finds row 8. The international rows are not in usage order
// (0x65 precedes 0x64), which is harmless because each usage appears once among these rows. A
// usage above 255 can never match the byte-sized code 2.
int FindKeyRowByUsage(int usage) {
    if (usage <= 0)
        return -1;
    for (int i = kModifierRowCount; i < kKeyCodeRowCount; ++i)
        if (IsKeyboardRow(kTable[i]) && kTable[i].action.code1 == 0 &&
            kTable[i].action.code2 == usage)
            return i;
    return -1;
}

// The argument is compared whole with each modifier's code 1, so only a single bit finds a row.
// 0x20 gives row 5 (right Shift), while 0x03 or 0 give -1 because no row stores a combined or zero
// bit.
int FindModifierRow(int modifierBit) {
    for (int i = 0; i < kModifierRowCount; ++i)
        if (kTable[i].action.code1 == modifierBit)
            return i;
    return -1;
}

}  // namespace profiles
