// The code tables of the key assignment functions: what each combo index of
// the key panel means and its text id. A row's action is the full function
// code a key gets (group, code 1, code 2), so showing an action is finding
// the row with equal codes. The keyboard keys are in KeyCodeTable.h.
#pragma once

#include "profiles/ProfileRecords.h"

#include <span>

namespace profiles {

struct FunctionCodeRow {
    KeyAction action;
    const char* textId = "";
};

// Group 0x10: left, middle, right, forward, back (5 rows).
std::span<const FunctionCodeRow> MouseButtonTable();
// Group 0x13: DPI up, down, cycle (3 rows).
std::span<const FunctionCodeRow> DpiTable();
// Group 0x40: power, sleep, wake up (3 rows).
std::span<const FunctionCodeRow> SystemTable();
// Group 0x30: consumer usage low byte, high byte (18 rows).
std::span<const FunctionCodeRow> MediaTable();
// Group 0x20 with code 1 = 0x10 (right Ctrl) and a usage id (11 rows).
std::span<const FunctionCodeRow> ShortcutTable();
// Group 0x72: gun keys 0..3 (4 rows).
std::span<const FunctionCodeRow> GunKeyTable();

// The index of the first row whose action equals `action`, or -1.
int FindFunctionRow(std::span<const FunctionCodeRow> table, const KeyAction& action);

}  // namespace profiles
