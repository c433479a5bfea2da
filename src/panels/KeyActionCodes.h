// The function codes of the key panel without any control: which function
// page an action belongs to, the packing of movement, wheel and rapid-fire
// values into code bytes and back, the modifier options and the edit
// ranges. Every value that goes into an action is clamped to its field.
#pragma once

#include "profiles/ProfileRecords.h"

#include <QString>
#include <cstdint>

namespace panels::keycodes {

// Function numbers: the user data of the items of "keyset_function_combo"
// and the pages of "function_switch_tablayout".
enum Function : int {
    kNoFunction = -1,
    kFnDefault = 0,
    kFnMouseButton = 1,
    kFnMove = 2,
    kFnWheel = 3,
    kFnDpi = 4,
    kFnRapidFire = 5,
    kFnKeyboard = 6,
    kFnMedia = 7,
    kFnSystem = 8,
    kFnMacro = 9,
    kFnGunKey = 10,
    kFnShortcut = 11,
};
inline constexpr int kFunctionCount = 12;

// Groups of the function code.
inline constexpr uint8_t kGroupDefault = 0x00;
inline constexpr uint8_t kGroupMouseButton = 0x10;
inline constexpr uint8_t kGroupMove = 0x11;
inline constexpr uint8_t kGroupWheel = 0x12;
inline constexpr uint8_t kGroupDpi = 0x13;
inline constexpr uint8_t kGroupRapidFire = 0x14;
inline constexpr uint8_t kGroupKeyboard = 0x20;
inline constexpr uint8_t kGroupMedia = 0x30;
inline constexpr uint8_t kGroupSystem = 0x40;
inline constexpr uint8_t kGroupMacroMode = 0x70;
inline constexpr uint8_t kGroupMacroCount = 0x71;
inline constexpr uint8_t kGroupGunKey = 0x72;
inline constexpr uint8_t kGroupShortcut = 0xB0;
// Code 1 of a keyboard action that is an editing shortcut (right Ctrl).
inline constexpr uint8_t kShortcutModifier = 0x10;

// Ranges of the numeric edits.
struct Range {
    int low;
    int high;
    int Clamp(int v) const { return v < low ? low : (v > high ? high : v); }
};
inline constexpr Range kDelayRange{0, 15};
inline constexpr Range kSpeedRange{0, 15};
inline constexpr Range kMoveCountRange{0, 127};
inline constexpr Range kWheelCountRange{1, 127};
inline constexpr Range kIntervalRange{10, 255};
inline constexpr Range kShotsRange{1, 255};
inline constexpr Range kRepeatCountRange{1, 255};

// Macro repeat modes: 0..3 go into code 2 of group 0x70; the last option
// of "keyset_macro_over_combo" is the repeat count (group 0x71).
inline constexpr int kRepeatModeCount = 4;
inline constexpr int kRepeatCountMode = 4;

// Modifier options "key_ComBox_check_" + n: none, Ctrl, Shift, Alt, Win.
inline constexpr int kModifierOptionCount = 5;

// The function page of a group by the group alone (0x20 gives the keyboard
// page; see FunctionOfAction for shortcuts). kNoFunction for groups
// without a page.
int FunctionOfGroup(uint8_t group);
// The function page of an action: a keyboard action with right Ctrl and a
// usage of the shortcut table is an editing shortcut.
int FunctionOfAction(const profiles::KeyAction& action);

// Movement (0x11) and wheel (0x12): direction 0 or 1, count, delay, speed.
struct Motion {
    int direction = 0;
    int count = 0;
    int delay = 0;
    int speed = 0;
    bool operator==(const Motion&) const = default;
};
// Values are clamped to their ranges; a direction other than 1 is 0.
profiles::KeyAction EncodeMove(Motion m);
Motion DecodeMove(const profiles::KeyAction& action);
// Code 2 is the signed count: +count for direction 0, -count for 1.
profiles::KeyAction EncodeWheel(Motion m);
// A code 2 of 0x80 decodes as count 128 in direction 1 (shown as stored).
Motion DecodeWheel(const profiles::KeyAction& action);
// Motions with their values clamped as Encode* stores them.
Motion ClampMove(Motion m);
Motion ClampWheel(Motion m);

profiles::KeyAction EncodeRapidFire(int interval, int shots);

// The modifier option of modifier bits: 0 for none, 1..4 for one bit of
// Ctrl, Shift, Alt or Win (left or right), -1 for several bits.
int ModifierOptionOfBits(uint8_t bits);
// The left-hand modifier bit of option 1..4, 0 for the others.
uint8_t ModifierBitOfOption(int option);

// The row of the keyboard table a physical key (Linux input code) stands
// for when captured: the first row of group 0x20 with that code; -1 when
// the key has none.
int CaptureRowOfLinuxCode(int linuxCode);

// An edit's number: optional sign and leading decimal digits (as C's
// atoi); text without them gives 0, overlong digits saturate.
int ParseEditNumber(const QString& text);

}  // namespace panels::keycodes
