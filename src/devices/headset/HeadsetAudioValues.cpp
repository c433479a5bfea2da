/*
 * Holds the range rules and conversions for the headset's audio values: band clamping, the fixed
 * equaliser presets, mode and voice checks, settings cleanup, and the mapping between the
 * library's 0..1 scalar and a 0..kMaxLevel level. The other headset files pass values through
 * these, so that settings and library writes stay in range.
 */
#include "devices/headset/HeadsetAudioValues.h"

#include <algorithm>
#include <cmath>

namespace devices::headset {

namespace {
// Row i holds the bands of preset mode i+1, with one value per band.
constexpr std::array<Bands, kPresetModes> kPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

int32_t Flag(int32_t v) {
    return v != 0 ? 1 : 0;
}
}  // namespace

Bands BuiltInPreset(int mode) {
    // Mode 1 maps to row 0, and any mode outside the presets gives all-zero bands.
    return IsPresetMode(mode) ? kPresets[std::size_t(mode - 1)] : Bands{};
}

int32_t ClampBand(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, kMinBand, kMaxBand));
}

Bands CheckedBands(const std::vector<int32_t>& values) {
    Bands bands{};
    // Missing entries stay 0 and extra entries are ignored, so a list of three values fills only
    // the first three bands.
    for (std::size_t b = 0; b < bands.size() && b < values.size(); ++b)
        bands[b] = ClampBand(values[b]);
    return bands;
}

std::vector<int32_t> ToList(const Bands& bands) {
    return {bands.begin(), bands.end()};
}

bool IsPresetMode(int mode) {
    return mode >= 1 && mode <= kPresetModes;
}

bool IsEqMode(int mode) {
    return mode >= 1 && mode <= kCustomMode;
}

bool IsVoice(int voice) {
    return voice >= 1 && voice <= kVoiceCount;
}

profiles::HeadsetSystemSettings CheckedSettings(const profiles::HeadsetSystemSettings& s,
                                                int customCount) {
    profiles::HeadsetSystemSettings c;
    c.MagicEnable = Flag(s.MagicEnable);
    // An invalid voice becomes 0, which IsVoice rejects, so no voice selection is sent.
    c.MagicType = IsVoice(s.MagicType) ? s.MagicType : 0;
    c.EqType = IsEqMode(s.EqType) ? s.EqType : 1;
    c.CustomEqSeletIndex =
        s.CustomEqSeletIndex >= 0 && s.CustomEqSeletIndex < customCount ? s.CustomEqSeletIndex : -1;
    c.MicInSelect = Flag(s.MicInSelect);
    c.MicInValue = std::clamp(s.MicInValue, 0, kMaxLevel);
    c.MicMoniterSelect = Flag(s.MicMoniterSelect);
    c.MicMoniterValue = std::clamp(s.MicMoniterValue, 0, kMaxLevel);
    return c;
}

std::optional<int> LevelOfScalar(const audio::PropertyValue& value) {
    const std::optional<double> v = value.AsNumber();
    // The negated test also rejects NaN. With kMaxLevel 100, a scalar of 0.456 gives level 46.
    if (!v || !(*v >= 0.0 && *v <= 1.0))
        return std::nullopt;
    return int(std::lround(*v * kMaxLevel));
}

audio::PropertyValue ScalarOfLevel(int level) {
    // The level is clamped before dividing, so 150 is sent as 1.0.
    return audio::PropertyValue::Float(float(std::clamp(level, 0, kMaxLevel)) / kMaxLevel);
}

std::optional<bool> FlagOf(const audio::PropertyValue& value) {
    const std::optional<int32_t> v = value.AsInt();
    // Only 0 and 1 are accepted; a 2 gives nothing.
    if (!v || (*v != 0 && *v != 1))
        return std::nullopt;
    return *v == 1;
}

QString PresetName(const QString& typed) {
    // Trimming again after the cut drops any spaces the cut leaves at the end.
    return typed.trimmed().left(kMaxPresetNameLength).trimmed();
}

}  // namespace devices::headset
