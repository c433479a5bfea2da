// Sensitivity scale of the mouse: slider index <-> DPI value, from the
// information block (sensor id, DPI step, maximum index, minimum DPI). The
// sensor 0x3325 has an extended range: above index 48 every index adds 200
// DPI to the value of index 48.
#pragma once

#include "hid/Commands.h"

#include <QString>
#include <cstdint>

namespace devices::mouse {

inline constexpr uint16_t kExtendedSensorId = 0x3325;
inline constexpr int kExtendedBandStartIndex = 48;
inline constexpr int kExtendedBandStep = 200;

struct DpiScale {
    uint16_t sensorId = 0;
    uint8_t step = 0;
    uint16_t maxIndex = 0;
    uint16_t minimum = 0;

    static DpiScale FromInfo(const hid::DeviceInfoBlock& info);

    bool HasExtendedBand() const { return sensorId == kExtendedSensorId; }
    // First DPI of the extended band: 48 x step + minimum.
    int BandStartDpi() const;
    // The DPI shown for a slider index (limited to 0..maxIndex).
    int DpiOfIndex(int index) const;
    // The index for a DPI value: below the minimum counts as the minimum,
    // above the largest DPI as the largest; between two indexes the lower
    // one. A step of 0 never divides (every value below the band is
    // index 0).
    int IndexOfDpi(long long dpi) const;
    // As IndexOfDpi for the text of an edit: its leading digits, none
    // (empty text too) counting as 0.
    int IndexOfText(const QString& text) const;
    int MaximumDpi() const { return DpiOfIndex(maxIndex); }
};

}  // namespace devices::mouse
