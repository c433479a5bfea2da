/*
 * Holds six constant tables of function codes with their text ids, one per kind of key assignment,
 * and exposes each as a read-only span. FindFunctionRow maps a stored action back to a row index
 * by exact comparison of the whole code. A row's position is the index handed out, so reordering
 * rows changes which index an action maps to.
 */
#include "profiles/KeyFunctionTables.h"

#include <array>
#include <cstdint>

namespace profiles {
namespace {

// Puts the consumer usage's low byte in code 1 and high byte in code 2, the same layout as the
// consumer rows of the key table; 0x0183 gives code 1 = 0x83 and code 2 = 0x01.
constexpr FunctionCodeRow Media(std::uint16_t usage, const char* text) {
    return {{0x30, static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8)},
            text};
}

// Fixes code 1 at 0x10 so each shortcut is a usage paired with that modifier bit; 0x06
// (custem_copy) yields {0x20, 0x10, 0x06}.
constexpr FunctionCodeRow Shortcut(std::uint8_t usage, const char* text) {
    return {{0x20, 0x10, usage}, text};
}

// Row order is not bit order: index 1 holds bit 0x04 and index 2 holds bit 0x02, so neither index
// nor bit can be computed from the other.
constexpr std::array<FunctionCodeRow, 5> kMouseButtons = {{
    {{0x10, 0x01, 0}, "mouse_key_left"},
    {{0x10, 0x04, 0}, "mouse_key_middle"},
    {{0x10, 0x02, 0}, "mouse_key_right"},
    {{0x10, 0x10, 0}, "mouse_key_forward"},
    {{0x10, 0x08, 0}, "mouse_key_back"},
}};

constexpr std::array<FunctionCodeRow, 3> kDpi = {{
    {{0x13, 1, 0}, "mouse_key_DPI_add"},
    {{0x13, 2, 0}, "mouse_key_DPI_sub"},
    {{0x13, 3, 0}, "mouse_key_DPI_loop"},
}};

constexpr std::array<FunctionCodeRow, 3> kSystem = {{
    {{0x40, 0x01, 0}, "system_power"},
    {{0x40, 0x02, 0}, "system_sleep"},
    {{0x40, 0x04, 0}, "system_wake_up"},
}};

constexpr std::array<FunctionCodeRow, 18> kMedia = {{
    Media(0x0183, "media_text"),
    Media(0x00CD, "media_play"),
    Media(0x00B7, "media_stop"),
    Media(0x00B6, "media_prev"),
    Media(0x00B5, "media_next"),
    Media(0x00EA, "media_vol_sub"),
    Media(0x00E9, "media_vol_add"),
    Media(0x00E2, "media_mute"),
    Media(0x0223, "web_text"),
    Media(0x0227, "web_refresh"),
    Media(0x0226, "wed_stop"),
    Media(0x0224, "wed_back"),
    Media(0x0225, "wed_forward"),
    Media(0x022A, "wed_favorite"),
    Media(0x0221, "web_search"),
    Media(0x0194, "media_mypc"),
    Media(0x0192, "media_calc"),
    Media(0x018A, "media_mail"),
}};

constexpr std::array<FunctionCodeRow, 11> kShortcuts = {{
    Shortcut(0x12, "custem_open"),
    Shortcut(0x11, "custem_new"),
    Shortcut(0x1D, "custem_undo"),
    Shortcut(0x16, "custem_save"),
    Shortcut(0x06, "custem_copy"),
    Shortcut(0x1B, "custem_cut"),
    Shortcut(0x19, "custem_paste"),
    Shortcut(0x09, "custem_find"),
    Shortcut(0x04, "custem_select_all"),
    Shortcut(0x2D, "custem_narrow"),
    Shortcut(0x2E, "custem_magnify"),
}};

constexpr std::array<FunctionCodeRow, 4> kGunKeys = {{
    {{0x72, 0, 0}, "gun_1_txt"},
    {{0x72, 1, 0}, "gun_2_txt"},
    {{0x72, 2, 0}, "gun_3_txt"},
    {{0x72, 3, 0}, "gun_4_txt"},
}};

}  // namespace

std::span<const FunctionCodeRow> MouseButtonTable() {
    return kMouseButtons;
}
std::span<const FunctionCodeRow> DpiTable() {
    return kDpi;
}
std::span<const FunctionCodeRow> SystemTable() {
    return kSystem;
}
std::span<const FunctionCodeRow> MediaTable() {
    return kMedia;
}
std::span<const FunctionCodeRow> ShortcutTable() {
    return kShortcuts;
}
std::span<const FunctionCodeRow> GunKeyTable() {
    return kGunKeys;
}

// Returns the first equal row; an action found in no row, or an empty span, gives -1.
int FindFunctionRow(std::span<const FunctionCodeRow> table, const KeyAction& action) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].action == action)
            return static_cast<int>(i);
    return -1;
}

}  // namespace profiles
