// The headset's audio settings as values: the built-in equaliser presets,
// the ranges of every setting and the checks that keep what comes from a
// profile file, a panel or the sound card inside them.
#pragma once

#include "audio/AudioTypes.h"
#include "audio/Properties.h"
#include "profiles/ProfileRecords.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace devices::headset {

inline constexpr int kBandCount = audio::kEqBandCount;
inline constexpr int kMinBand = audio::kEqMinGain;
inline constexpr int kMaxBand = audio::kEqMaxGain;
inline constexpr int kPresetModes = 12;  // modes 1..12
inline constexpr int kCustomMode = 13;   // the user's own presets
inline constexpr int kVoiceCount = 4;    // voices 1..4
inline constexpr int kMaxLevel = 100;    // levels 0..100
inline constexpr int kMaxCustomPresets = 20;
inline constexpr int kMaxPresetNameLength = 32;

using Bands = std::array<int32_t, kBandCount>;

// The ten band values of built-in preset `mode` (1..12); flat for others.
Bands BuiltInPreset(int mode);
// A band value limited to -20..20.
int32_t ClampBand(int64_t value);
// Ten checked bands from a list (missing bands 0).
Bands CheckedBands(const std::vector<int32_t>& values);
std::vector<int32_t> ToList(const Bands& bands);

bool IsPresetMode(int mode);  // 1..12
bool IsEqMode(int mode);      // 1..13
bool IsVoice(int voice);      // 1..4

// The eight settings as a profile may hold them, made safe: flags 0/1,
// levels 0..100, voice 1..4 else 0 (none), mode 1..13 else 1, a custom
// preset index outside 0..customCount-1 becomes -1 (none).
profiles::HeadsetSystemSettings CheckedSettings(const profiles::HeadsetSystemSettings& s,
                                                int customCount);

// A level 0..100 from a scalar the card answered; nothing for a value that
// is not a number in 0..1.
std::optional<int> LevelOfScalar(const audio::PropertyValue& value);
// The scalar written for a level (level / 100).
audio::PropertyValue ScalarOfLevel(int level);
// A switch the card answered (0 or 1); nothing otherwise.
std::optional<bool> FlagOf(const audio::PropertyValue& value);

// A preset name as typed: trimmed, at most 32 characters; empty for a name
// of spaces only.
QString PresetName(const QString& typed);

}  // namespace devices::headset
