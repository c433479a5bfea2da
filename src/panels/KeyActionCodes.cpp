/*
 * Maps key actions to function pages and packs movement, wheel and rapid-fire settings into the
 * two code bytes of an action and back, clamping each value first. It also turns modifier bits
 * into option numbers, finds the keyboard row of a captured Linux key code, and parses edit text
 * the way atoi does.
 */
#include "panels/KeyActionCodes.h"

#include "profiles/KeyCodeTable.h"
#include "profiles/KeyFunctionTables.h"

#include <limits>

namespace panels::keycodes {

using profiles::KeyAction;

namespace {
constexpr uint8_t kDirectionBit = 0x80;
constexpr uint8_t kCountMask = 0x7F;

int CountOfBits(uint8_t bits) {
    int n = 0;
    // Each pass clears the lowest set bit, so 0x06 takes two passes and counts 2.
    for (; bits; bits &= uint8_t(bits - 1))
        ++n;
    return n;
}
}  // namespace

int FunctionOfGroup(uint8_t group) {
    switch (group) {
        case kGroupDefault:
            return kFnDefault;
        case kGroupMouseButton:
            return kFnMouseButton;
        case kGroupMove:
            return kFnMove;
        case kGroupWheel:
            return kFnWheel;
        case kGroupDpi:
            return kFnDpi;
        case kGroupRapidFire:
            return kFnRapidFire;
        case kGroupKeyboard:
            return kFnKeyboard;
        case kGroupMedia:
            return kFnMedia;
        case kGroupSystem:
            return kFnSystem;
        case kGroupMacroMode:
        case kGroupMacroCount:
            return kFnMacro;
        case kGroupGunKey:
            return kFnGunKey;
        case kGroupShortcut:
            return kFnShortcut;
        default:
            return kNoFunction;
    }
}

int FunctionOfAction(const KeyAction& action) {
    // Only a keyboard action with right Ctrl whose action matches a shortcut table row is a
    // shortcut; other keyboard actions stay on the keyboard page.
    if (action.group == kGroupKeyboard && action.code1 == kShortcutModifier &&
        profiles::FindFunctionRow(profiles::ShortcutTable(), action) >= 0)
        return kFnShortcut;
    return FunctionOfGroup(action.group);
}

Motion ClampMove(Motion m) {
    return {m.direction == 1 ? 1 : 0, kMoveCountRange.Clamp(m.count), kDelayRange.Clamp(m.delay),
            kSpeedRange.Clamp(m.speed)};
}

Motion ClampWheel(Motion m) {
    return {m.direction == 1 ? 1 : 0, kWheelCountRange.Clamp(m.count), kDelayRange.Clamp(m.delay),
            kSpeedRange.Clamp(m.speed)};
}

KeyAction EncodeMove(Motion m) {
    m = ClampMove(m);
    // Bit 7 holds the direction and the low seven bits hold the count, so count 5 in direction 1
    // gives 0x85.
    const uint8_t code2 = uint8_t(m.count) | (m.direction == 1 ? kDirectionBit : 0);
    // Delay fills the high nibble and speed the low one: delay 3 and speed 10 give 0x3A, and
    // clamping both to 0..15 keeps the sum inside a byte.
    return {kGroupMove, uint8_t(m.delay * 16 + m.speed), code2};
}

Motion DecodeMove(const KeyAction& a) {
    return {(a.code2 & kDirectionBit) ? 1 : 0, a.code2 & kCountMask, a.code1 >> 4, a.code1 & 0x0F};
}

KeyAction EncodeWheel(Motion m) {
    m = ClampWheel(m);
    // Direction 1 stores 128 minus the count with bit 7 set, which is the byte of -count: count 3
    // gives 0xFD. Direction 0 stores the count itself.
    const uint8_t code2 =
        m.direction == 1 ? uint8_t((128 - m.count) | kDirectionBit) : uint8_t(m.count);
    return {kGroupWheel, uint8_t(m.delay * 16 + m.speed), code2};
}

Motion DecodeWheel(const KeyAction& a) {
    Motion m{0, a.code2, a.code1 >> 4, a.code1 & 0x0F};
    if (a.code2 & kDirectionBit) {
        m.direction = 1;
        // Inverts the encoding: 0xFD gives 128 - 0x7D = 3.
        m.count = 128 - (a.code2 & kCountMask);
    }
    return m;
}

KeyAction EncodeRapidFire(int interval, int shots) {
    return {kGroupRapidFire, uint8_t(kIntervalRange.Clamp(interval)),
            uint8_t(kShotsRange.Clamp(shots))};
}

int ModifierOptionOfBits(uint8_t bits) {
    if (bits == 0)
        return 0;
    // Several bits, such as Ctrl together with Shift, have no single option.
    if (CountOfBits(bits) != 1)
        return -1;
    const int row = profiles::FindModifierRow(bits);
    if (row < 0)
        return -1;
    // Left and right of a modifier share the option.
    return (row + 1) % kModifierOptionCount + (row + 1) / kModifierOptionCount;
}

uint8_t ModifierBitOfOption(int option) {
    // Option 2 gives 1 << 1 = 0x02; option 0 and out-of-range options give no bit.
    return option >= 1 && option < kModifierOptionCount ? uint8_t(1u << (option - 1)) : 0;
}

int CaptureRowOfLinuxCode(int linuxCode) {
    if (linuxCode <= 0)
        return -1;
    const auto& table = profiles::KeyCodeTable();
    for (int row = 0; row < profiles::kKeyCodeRowCount; ++row) {
        const profiles::KeyCodeRow& r = table[std::size_t(row)];
        // Checking the group skips a row of another group that has the same Linux code.
        if (r.linuxCode == linuxCode && r.action.group == profiles::kKeyGroupKeyboard)
            return row;
    }
    return -1;
}

int ParseEditNumber(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Stopping at INT_MAX keeps the long long from growing without bound; with a minus sign
        // the result is then -INT_MAX, not INT_MIN.
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max();
            break;
        }
    }
    return int(negative ? -value : value);
}

}  // namespace panels::keycodes
