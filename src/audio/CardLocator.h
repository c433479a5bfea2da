// Finds the headset's sound card in /proc/asound (or a fixture tree laid out
// the same way) by the USB id its driver publishes in cardN/usbid.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace audio {

// The headset's audio chip.
inline constexpr char kHeadsetUsbId[] = "0c76:1630";

struct CardInfo {
    int index = -1;             // N of cardN
    std::vector<int> playback;  // PCM device numbers with a playback stream (pcmDp)
    std::vector<int> capture;   // ... with a capture stream (pcmDc)
};

// The lowest-numbered card whose usbid is `usbId` (case and surrounding
// white space ignored), or nothing. Unreadable entries are skipped.
std::optional<CardInfo> FindCard(const QString& procAsound, const QString& usbId = kHeadsetUsbId);

}  // namespace audio
