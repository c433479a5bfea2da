// The keyboard key table shared by the key assignment panel, the macro
// editor and the input hook: 142 rows in the order of their text ids.
//
// Every row holds the key's function code (group, code 1, code 2) and its
// text id, the Windows virtual-key code that stored data and hook records
// carry, and the Linux input code (`KEY_*`) so capture follows the physical
// key whatever the layout. The first 113 rows are the keys a macro can
// record; they also carry the PC set-1 make code and its E0 (extended) flag.
//
//   rows   0..7    modifiers: group 0x20, code 1 = HID modifier bit, code 2 = 0
//   rows   8..113  plain keys: group 0x20, code 1 = 0, code 2 = HID usage id
//   rows 114..131  consumer keys: group 0x30, usage low byte, high byte
//   rows 132..134  system keys: group 0x40, code 1 = 1, 2, 4
//   rows 135..141  M1..M5 (group 0xD0), FN and GM (group 0xA0)
#pragma once

#include "profiles/ProfileRecords.h"

#include <array>
#include <cstdint>

namespace profiles {

struct KeyCodeRow {
    std::uint16_t virtualKey = 0;  // 0x101 for the keypad Enter, 0xFF for "no own code"
    KeyAction action;
    const char* textId = "";
    std::uint8_t scanCode = 0;    // set-1 make code; 0 past the recordable rows
    bool extended = false;        // E0-prefixed make code
    std::uint16_t linuxCode = 0;  // KEY_* of <linux/input-event-codes.h>; 0 for none
};

inline constexpr int kKeyCodeRowCount = 142;
inline constexpr int kRecordableKeyRowCount = 113;
inline constexpr int kModifierRowCount = 8;
inline constexpr std::uint8_t kKeyGroupKeyboard = 0x20;

const std::array<KeyCodeRow, kKeyCodeRowCount>& KeyCodeTable();

// The HID usage id of a keyboard row (0 for the modifiers and for rows of
// other groups) and its modifier bit (0 for every row but the first 8).
std::uint8_t KeyRowUsage(int row);
std::uint8_t KeyRowModifierBit(int row);

// Lookups; each returns the first matching row or -1.
// By Linux key code, over the whole table.
int FindKeyRowByLinuxCode(int linuxCode);
// By set-1 make code and extended flag, over the recordable rows.
int FindRecordableKeyRowByScan(int scanCode, bool extended);
// A plain keyboard key (group 0x20, not a modifier) by HID usage id.
int FindKeyRowByUsage(int usage);
// A modifier row by its HID modifier bit (a single bit).
int FindModifierRow(int modifierBit);

}  // namespace profiles
