/*
 * Holds per-family tables of which panel parts each effect enables and turns the matching line
 * into a LightLayoutRule. TableOf picks the table by family, LightLayoutFor scans it for the
 * effect, and RuleOf decodes the line's flag string and extras bits. LightLayoutResetFor gives
 * what a family resets before its line applies.
 */
#include "panels/LightLayout.h"

#include <array>
#include <span>

namespace panels {

namespace {

// Bits of Line::extras, each copied to one LightLayoutRule field by RuleOf; a line combines them
// with |.
enum Extra : unsigned {
    kNone = 0,
    kSync = 1u << 0,
    kSpeedHidden = 1u << 1,
    kZzcc = 1u << 2,
    kCustom = 1u << 3,
    kMusic = 1u << 4,
    kColourOff = 1u << 5,  // "light_color_layout" disabled
};

// One table line: its effects (-1 ends the list), the six enable flags in
// the order colourful, colour row, palette, brightness, speed, direction
// ('1' enabled), the extras and the line's direction texts.
struct Line {
    // Slots after the listed effects are zero-initialised, so each list must end with E; otherwise
    // trailing 0s would match effect 0, which the mouse and pair tables use.
    std::array<int, 10> effects;
    const char* flags;
    unsigned extras;
    const char* left = nullptr;
    const char* right = nullptr;
};

constexpr int E = -1;  // end of an effect list

constexpr char kClockwise[] = "light_set_clockwise_text";
constexpr char kAnticlockwise[] = "light_set_anticlockwise_text";
constexpr char kDownToUp[] = "light_set_down_to_up_text";
constexpr char kUpToDown[] = "light_set_up_to_down_text";
constexpr char kOutsideIn[] = "light_set_outside_to_inside_text";
constexpr char kInsideOut[] = "light_set_inside_to_outside_text";
constexpr char kRightToLeft[] = "light_set_right_to_left_text";
constexpr char kLeftToRight[] = "light_set_left_to_right_text";

// Keyboard effects on no line, such as 20, fall through to the all-disabled rule of
// LightLayoutFor.
const Line kKeyboard[] = {
    {{1, 2, E}, "111111", kNone},
    {{3, 24, E}, "111111", kNone, kClockwise, kAnticlockwise},
    {{4, E}, "000110", kColourOff | kSync},
    {{5, 23, E}, "111110", kSync},
    {{6, E}, "111100", kSync},
    {{7, 8, 9, 10, 13, 14, 15, 22, 25, E}, "111110", kNone},
    {{11, 26, E}, "000110", kColourOff},
    {{12, E}, "000111", kNone, kDownToUp, kUpToDown},
    {{16, E}, "111100", kNone},
    {{17, E}, "000110", kSpeedHidden | kZzcc | kColourOff},
    {{18, E}, "000101", kColourOff, kOutsideIn, kInsideOut},
    {{19, E}, "011100", kSpeedHidden | kCustom},
    {{21, E}, "111111", kNone, kUpToDown, kDownToUp},
    {{27, E}, "000110", kNone},
    {{28, E}, "000000", kSync},
    {{29, E}, "111101", kSpeedHidden | kMusic},
    {{30, E}, "000100", kColourOff},
};

const Line kMouse[] = {
    {{0, 5, E}, "111111", kNone},
    {{1, 7, 8, E}, "000110", kNone},
    {{2, 4, 6, E}, "111110", kNone},
    {{3, E}, "011100", kNone},
    {{11, E}, "111101", kSpeedHidden | kMusic},
};

// The mousepad and the headset share one table.
const Line kPairFamilies[] = {
    {{0, E}, "111111", kNone}, {{1, E}, "000110", kSync}, {{2, 4, E}, "111110", kSync},
    {{3, E}, "011100", kSync}, {{8, E}, "000000", kSync},
};

// A family without a table gets an empty span, which LightLayoutFor turns into nullopt.
std::span<const Line> TableOf(int family) {
    switch (family) {
        case kFamilyKeyboard:
            return kKeyboard;
        case kFamilyMouse:
            return kMouse;
        case kFamilyMousepad:
        case kFamilyHeadset:
            return kPairFamilies;
        default:
            return {};
    }
}

LightLayoutRule RuleOf(const Line& line) {
    LightLayoutRule r;
    // Flag i is on only for the character '1'; e.g. "000110" enables brightness and speed and
    // disables colourful, colour row, palette and direction.
    const auto on = [&](int i) { return line.flags[i] == '1'; };
    r.colourful = on(0);
    r.colourRow = on(1);
    r.palette = on(2);
    r.brightness = on(3);
    r.speed = on(4);
    r.direction = on(5);
    r.sync = line.extras & kSync;
    r.speedHidden = line.extras & kSpeedHidden;
    r.zzccShown = line.extras & kZzcc;
    r.customShown = line.extras & kCustom;
    r.musicShown = line.extras & kMusic;
    r.colourLayoutDisabled = line.extras & kColourOff;
    r.leftText = line.left;
    r.rightText = line.right;
    return r;
}

}  // namespace

// Only types 6 and 9 are remapped; every other value passes through, including ones no table
// knows.
int LightFamilyOf(int deviceType) {
    switch (deviceType) {
        case 6:
            return kFamilyMouse;
        case 9:
            return kFamilyKeyboard;
        default:
            return deviceType;
    }
}

std::optional<LightLayoutReset> LightLayoutResetFor(int family) {
    LightLayoutReset r;
    switch (family) {
        case kFamilyKeyboard:
            r.hideCustom = r.hideZzcc = r.hideMusic = true;
            r.showSpeed = r.enableColourLayout = r.firstColourPage = true;
            r.leftText = kRightToLeft;
            r.rightText = kLeftToRight;
            return r;
        case kFamilyMouse:
            r.hideMusic = r.showSpeed = r.firstColourPage = true;
            r.leftText = kDownToUp;
            r.rightText = kUpToDown;
            return r;
        // These families get a reset with every field false and no texts: nothing is reset, yet
        // they count as laid out, unlike the nullopt default.
        case kFamilyMousepad:
        case kFamilyHeadset:
            return r;
        default:
            return std::nullopt;
    }
}

std::optional<LightLayoutRule> LightLayoutFor(int family, int effect) {
    const std::span<const Line> table = TableOf(family);
    if (table.empty())
        return std::nullopt;
    // The first line listing the effect wins; the inner loop stops at E.
    for (const Line& line : table)
        for (int e : line.effects) {
            if (e == E)
                break;
            if (e == effect)
                return RuleOf(line);
        }
    return LightLayoutRule{};  // the "other effects" line: everything disabled
}

}  // namespace panels
