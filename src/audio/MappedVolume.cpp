/*
 * Converts between mixer values and the 0..1 scalar in both directions, once for decibel ranges
 * and once for raw-step ranges. Inputs are clamped to their range first. An empty or inverted
 * range gives 0 or the minimum.
 */
#include "audio/MappedVolume.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

constexpr long kMaxLinearDbRange = 2400;  // 24 dB

bool Linear(long minDb, long maxDb) {
    return maxDb - minDb <= kMaxLinearDbRange;
}

// The floor of the cubic curve: the scalar a range's minimum would have.
double CubicFloor(long minDb, long maxDb) {
    // A muted minimum has amplitude 0. Otherwise, for example, the range -6000..0 gives 10^(-1) =
    // 0.1, which the stretch in ScalarFromDb maps to 0.
    return minDb == kDbGainMute ? 0.0 : std::pow(10.0, double(minDb - maxDb) / 6000.0);
}

}  // namespace

double ScalarFromDb(long dB, long minDb, long maxDb) {
    if (maxDb <= minDb)
        return 0.0;
    dB = std::clamp(dB, minDb, maxDb);
    if (Linear(minDb, maxDb))
        return double(dB - minDb) / double(maxDb - minDb);
    if (dB == kDbGainMute)
        return 0.0;
    const double floor = CubicFloor(minDb, maxDb);
    // Example: range -6000..0 and dB -2000 give 10^(-1/3) ≈ 0.464; with floor 0.1 the scalar is
    // (0.464 - 0.1) / 0.9 ≈ 0.405.
    const double scalar = (std::pow(10.0, double(dB - maxDb) / 6000.0) - floor) / (1.0 - floor);
    return std::clamp(scalar, 0.0, 1.0);
}

long DbFromScalar(double scalar, long minDb, long maxDb) {
    if (maxDb <= minDb || !(scalar > 0.0))  // also NaN
        return minDb;
    scalar = std::min(scalar, 1.0);
    if (Linear(minDb, maxDb))
        return minDb + std::lround(scalar * double(maxDb - minDb));
    const double floor = CubicFloor(minDb, maxDb);
    const double amplitude = scalar * (1.0 - floor) + floor;
    return std::clamp(maxDb + std::lround(6000.0 * std::log10(amplitude)), minDb, maxDb);
}

double ScalarFromRaw(long raw, long minRaw, long maxRaw) {
    if (maxRaw <= minRaw)
        return 0.0;
    return double(std::clamp(raw, minRaw, maxRaw) - minRaw) / double(maxRaw - minRaw);
}

long RawFromScalar(double scalar, long minRaw, long maxRaw) {
    if (maxRaw <= minRaw || !(scalar > 0.0))
        return minRaw;
    return minRaw + std::lround(std::min(scalar, 1.0) * double(maxRaw - minRaw));
}

}  // namespace audio
