// The volume curve desktop mixers show: a scalar 0..1 that follows loudness
// rather than raw steps. Ranges of 24 dB or less are linear in decibels;
// wider ones map the scalar's cube to amplitude (scalar = 10^(dB/60) relative
// to the maximum), stretched so that the minimum reads 0. Controls without a
// decibel scale are linear in their raw steps. Decibels are in hundredths,
// as ALSA gives them.
#pragma once

namespace audio {

// ALSA's "muted" minimum (SND_CTL_TLV_DB_GAIN_MUTE).
inline constexpr long kDbGainMute = -9999999;

double ScalarFromDb(long dB, long minDb, long maxDb);
// The decibel value for a scalar, rounded to the nearest hundredth; a scalar
// of 0 gives minDb (the mute value when the range has one).
long DbFromScalar(double scalar, long minDb, long maxDb);

double ScalarFromRaw(long raw, long minRaw, long maxRaw);
long RawFromScalar(double scalar, long minRaw, long maxRaw);

}  // namespace audio
