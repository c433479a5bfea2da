// Which parts of the lighting panel an effect uses, per device family: the
// tables behind CLightControlUI::UpdateLayout. Pure data, no controls.
#pragma once

#include <cstdint>
#include <optional>

namespace panels {

// The device families the panel lays out (device types; receivers are
// reduced to their family before they get here).
inline constexpr int kFamilyKeyboard = 1;
inline constexpr int kFamilyMouse = 2;
inline constexpr int kFamilyMousepad = 3;
inline constexpr int kFamilyHeadset = 7;

// What one table line sets. The six flags enable (true) or disable their
// part; the rest are the line's extras.
struct LightLayoutRule {
    bool colourful = false;             // "deng_7color_check"
    bool colourRow = false;             // "deng_color_layout"
    bool palette = false;               // "colorpallet_layout"
    bool brightness = false;            // "deng_light_layout"
    bool speed = false;                 // "deng_speed_layout"
    bool direction = false;             // "deng_fx_layout"
    bool sync = false;                  // offers "deng_same_mode" (when sync is available)
    bool speedHidden = false;           // "deng_speed_layout" hidden
    bool zzccShown = false;             // "light_combo_ZZCCmodeSelectLayout" shown
    bool customShown = false;           // "lightcustom_layout" shown
    bool musicShown = false;            // "light_combo_AudiomodeSelectLayout" shown, colour page 1
    bool colourLayoutDisabled = false;  // "light_color_layout" disabled
    // Direction texts of "deng_FXL_check" / "deng_FXR_check" for this line;
    // null keeps the family's.
    const char* leftText = nullptr;
    const char* rightText = nullptr;
};

// The family's first step before its line applies: what it resets.
struct LightLayoutReset {
    bool hideCustom = false;          // "lightcustom_layout"
    bool hideZzcc = false;            // "light_combo_ZZCCmodeSelectLayout"
    bool hideMusic = false;           // "light_combo_AudiomodeSelectLayout"
    bool showSpeed = false;           // "deng_speed_layout" visible again
    bool enableColourLayout = false;  // "light_color_layout"
    bool firstColourPage = false;     // page 0 of "light_color_tablayout"
    const char* leftText = nullptr;   // direction texts, null: unchanged
    const char* rightText = nullptr;
};

// Maps a device type to the family the tables know (6 -> 2, 9 -> 1);
// other types are returned as they are.
int LightFamilyOf(int deviceType);

// The reset of a family; nullopt for a family without tables (the layout
// then stays as it is).
std::optional<LightLayoutReset> LightLayoutResetFor(int family);

// The table line of `effect` in the family's table; nullopt for a family
// without tables. Effects past the table's last line use its "and above"
// line (everything disabled).
std::optional<LightLayoutRule> LightLayoutFor(int family, int effect);

}  // namespace panels
