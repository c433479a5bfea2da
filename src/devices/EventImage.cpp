/*
 * Lays out macro event records in the format EventImage.h describes: a fixed header, a table of
 * record offsets, then each record's count followed by its four-byte events. BuildEventImage sizes
 * its zeroed buffer with EventImageSize, so the two must agree on the layout.
 */
#include "devices/EventImage.h"

namespace devices {

namespace {
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRecordHeaderSize = 4;
constexpr std::size_t kEventSize = 4;

// Low byte first; only the low 16 bits of value are kept.
void PutWord(std::vector<uint8_t>& image, std::size_t at, std::size_t value) {
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
}
}  // namespace

std::size_t EventImageSize(const std::vector<EventList>& records) {
    // Two records of 1 and 3 events give 16 + 4 + (4 + 4) + (4 + 12) = 44 bytes.
    std::size_t size = kHeaderSize + 2 * records.size();
    for (const EventList& r : records)
        size += kRecordHeaderSize + kEventSize * r.size();
    return size;
}

std::optional<std::vector<uint8_t>> BuildEventImage(const std::vector<EventList>& records) {
    const std::size_t size = EventImageSize(records);
    // Checked before anything is allocated or written.
    if (size > 0xFFFF)
        return std::nullopt;
    std::vector<uint8_t> image(size, 0);
    PutWord(image, 0, 0x55AA);
    PutWord(image, 2, size);
    PutWord(image, 4, records.size());
    std::size_t at = kHeaderSize + 2 * records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        PutWord(image, kHeaderSize + 2 * i, at);
        PutWord(image, at, records[i].size());
        at += kRecordHeaderSize;
        for (const profiles::MacroEventRecord& e : records[i]) {
            image[at] = e.delayLow;
            image[at + 1] = e.delayHigh;
            image[at + 2] = e.type;
            image[at + 3] = e.button;
            at += kEventSize;
        }
    }
    return image;
}

}  // namespace devices
