/*
 * Frames records as a little-endian header (kind, then payload length) followed by the payload,
 * and builds the fixed-size value records from arrays of 32-bit integers. RecordReader collects
 * fed bytes in partial_, cuts each complete record into ready_, and keeps any tail for the next
 * Feed; Next hands the records out. A kind not allowed for the reader's direction, or a length
 * above the maximum, fails the reader for good. Finish marks a stream that ends inside a record.
 */
#include "audio_light/AudioRecordProtocol.h"

namespace audiorecord {
namespace {

// The byte order is little-endian on any host: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 24));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t GetI32(const uint8_t* p) {
    // The conversion wraps modulo 2^32, so 0xFFFFFFFF reads back as -1 and round-trips with
    // PutU32.
    return int32_t(GetU32(p));
}

template <size_t N>
std::vector<uint8_t> EncodeValues(uint32_t kind, const std::array<int32_t, N>& values) {
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + N * 4);
    PutU32(out, kind);
    // The length field counts only payload bytes: 8 for a two-value control record, which is 16
    // bytes with its header.
    PutU32(out, uint32_t(N * 4));
    for (int32_t v : values)
        PutU32(out, uint32_t(v));
    return out;
}

template <size_t N>
std::optional<std::array<int32_t, N>> DecodeValues(const Record& record, uint32_t kind) {
    // A payload longer than needed is accepted and the extra bytes are ignored; a shorter one
    // decodes to nothing.
    if (record.kind != kind || record.payload.size() < N * 4)
        return std::nullopt;
    std::array<int32_t, N> values{};
    for (size_t i = 0; i < N; ++i)
        values[i] = GetI32(record.payload.data() + 4 * i);
    return values;
}

}  // namespace

bool IsKnownKind(Direction direction, uint32_t kind) {
    if (direction == Direction::ToHelper)
        return kind == kKindControl || kind == kKindStyleColour;
    return kind == kKindLevelFrame || kind == kKindPeaks;
}

std::vector<uint8_t> EncodeRecord(uint32_t kind, std::span<const uint8_t> payload) {
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + payload.size());
    PutU32(out, kind);
    PutU32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> EncodeControl(Command command, int32_t value) {
    return EncodeValues<2>(kKindControl, {int32_t(command), value});
}

std::vector<uint8_t> EncodeStyleColour(const StyleColour& colour) {
    std::array<int32_t, kStyleColourValues> values{};
    values[0] = colour.red;
    values[1] = colour.green;
    values[2] = colour.blue;
    return EncodeValues(kKindStyleColour, values);
}

std::vector<uint8_t> EncodeLevelFrame(const LevelFrame& frame) {
    return EncodeValues(kKindLevelFrame, frame);
}

std::vector<uint8_t> EncodePeaks(const Peaks& peaks) {
    return EncodeValues(kKindPeaks, peaks);
}

std::optional<ControlMessage> DecodeControl(const Record& record) {
    const auto values = DecodeValues<2>(record, kKindControl);
    if (!values)
        return std::nullopt;
    return ControlMessage{uint32_t((*values)[0]), (*values)[1]};
}

std::optional<StyleColour> DecodeStyleColour(const Record& record) {
    // Only R, G and B matter; the seven values after them are reserved.
    const auto values = DecodeValues<3>(record, kKindStyleColour);
    // Only three values are decoded, but the record must still carry the full kStyleColourBytes
    // payload.
    if (!values || record.payload.size() < kStyleColourBytes)
        return std::nullopt;
    return StyleColour{(*values)[0], (*values)[1], (*values)[2]};
}

std::optional<LevelFrame> DecodeLevelFrame(const Record& record) {
    return DecodeValues<kLevelCount>(record, kKindLevelFrame);
}

std::optional<Peaks> DecodePeaks(const Record& record) {
    return DecodeValues<kPeakCount>(record, kKindPeaks);
}

const char* StreamErrorText(StreamError error) {
    switch (error) {
        case StreamError::None:
            return "no error";
        case StreamError::UnknownKind:
            return "record of unknown kind";
        case StreamError::OversizeRecord:
            return "record longer than 4096 bytes";
        case StreamError::TruncatedRecord:
            return "stream ended inside a record";
    }
    return "unknown error";
}

RecordReader::RecordReader(Direction direction) : direction_(direction) {}

bool RecordReader::Feed(const void* data, size_t size) {
    return Feed(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
}

bool RecordReader::Feed(std::span<const uint8_t> bytes) {
    // Once the reader has failed, every later byte is refused, because a broken stream cannot be
    // re-aligned on a record boundary.
    if (Failed())
        return false;
    partial_.insert(partial_.end(), bytes.begin(), bytes.end());
    size_t at = 0;
    // at walks over the complete records in partial_, which is compacted once at the end rather
    // than after each record.
    while (partial_.size() - at >= kHeaderBytes) {
        const uint32_t kind = GetU32(partial_.data() + at);
        const uint32_t length = GetU32(partial_.data() + at + 4);
        // Judge the header before waiting for its payload, so a bad peer
        // is found at once and never makes the reader hold 4 GiB.
        StreamError error = StreamError::None;
        if (!IsKnownKind(direction_, kind))
            error = StreamError::UnknownKind;
        else if (length > kMaxPayloadBytes)
            error = StreamError::OversizeRecord;
        if (error != StreamError::None) {
            error_ = error;
            failedKind_ = kind;
            failedLength_ = length;
            partial_.clear();
            return false;
        }
        // The header is valid but its payload is incomplete: stop and keep these bytes, header
        // included, for the next Feed.
        if (partial_.size() - at - kHeaderBytes < length)
            break;
        const auto payload = partial_.begin() + ptrdiff_t(at + kHeaderBytes);
        ready_.push_back(Record{kind, std::vector<uint8_t>(payload, payload + length)});
        at += kHeaderBytes + length;
    }
    // Example: a 20-byte partial_ holding one 16-byte record leaves its last 4 bytes for the next
    // Feed.
    partial_.erase(partial_.begin(), partial_.begin() + ptrdiff_t(at));
    return true;
}

void RecordReader::Finish() {
    if (Failed() || partial_.empty())
        return;
    error_ = StreamError::TruncatedRecord;
    // With less than a full header left, the kind and length cannot be read and keep their earlier
    // values.
    if (partial_.size() >= kHeaderBytes) {
        failedKind_ = GetU32(partial_.data());
        failedLength_ = GetU32(partial_.data() + 4);
    }
    partial_.clear();
}

std::optional<Record> RecordReader::Next() {
    if (ready_.empty())
        return std::nullopt;
    Record record = std::move(ready_.front());
    ready_.pop_front();
    return record;
}

}  // namespace audiorecord
