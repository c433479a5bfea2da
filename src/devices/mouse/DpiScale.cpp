/*
 * Converts between slider indexes and DPI values of a mouse sensor. The scale is linear from the
 * minimum in steps of step, with a 200 DPI band above index 48 on the extended sensor.
 */
#include "devices/mouse/DpiScale.h"

#include <algorithm>

namespace devices::mouse {

DpiScale DpiScale::FromInfo(const hid::DeviceInfoBlock& info) {
    return {info.sensorId, info.dpiStep, info.dpiMaxIndex, info.dpiMin};
}

int DpiScale::BandStartDpi() const {
    return kExtendedBandStartIndex * step + minimum;
}

int DpiScale::DpiOfIndex(int index) const {
    index = std::clamp(index, 0, int(maxIndex));
    if (HasExtendedBand() && index > kExtendedBandStartIndex)
        return BandStartDpi() + kExtendedBandStep * (index - kExtendedBandStartIndex);
    return index * step + minimum;
}

int DpiScale::IndexOfDpi(long long dpi) const {
    dpi = std::clamp<long long>(dpi, minimum, MaximumDpi());
    int index = 0;
    if (HasExtendedBand() && dpi > BandStartDpi())
        index = kExtendedBandStartIndex + int((dpi - BandStartDpi()) / kExtendedBandStep);
    else if (step != 0)
        index = int((dpi - minimum) / step);
    return std::clamp(index, 0, int(maxIndex));
}

int DpiScale::IndexOfText(const QString& text) const {
    long long value = 0;
    for (QChar c : text.trimmed()) {
        if (!c.isDigit() || c.unicode() >= 128)
            break;
        // The cap keeps long digit runs from overflowing.
        value = std::min<long long>(value * 10 + (c.unicode() - '0'), 1000000);
    }
    return IndexOfDpi(value);
}

}  // namespace devices::mouse
