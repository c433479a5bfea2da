// The record protocol between the main program and its audio capture helper
// (nuvaro-zr7-audiorecord). Records travel over the helper's stdin (to the
// helper) and stdout (from the helper) as little-endian
//   u32 kind, u32 length, length bytes of payload.
// This unit has no Qt so that the helper links it too; the main program
// feeds a RecordReader with whatever its QIODevice delivers and writes the
// encoded records back. docs/audio.md describes the protocol.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace audiorecord {

// Record kinds. 0 and 10 go to the helper, 1 and 2 come from it.
inline constexpr uint32_t kKindControl = 0;
inline constexpr uint32_t kKindLevelFrame = 1;
inline constexpr uint32_t kKindPeaks = 2;
inline constexpr uint32_t kKindStyleColour = 10;

// Commands of a control record (u32 command, i32 value).
enum class Command : uint32_t {
    Greeting = 0,
    StartSending = 1,
    StopSending = 2,
    ResetAnalysis = 3,
    ReleaseServer = 4,
    Exit = 5,
    ExternalRed = 6,  // value 0..255
    ExternalGreen = 7,
    ExternalBlue = 8,
};

inline constexpr size_t kHeaderBytes = 8;
// A longer record breaks the stream: the reader stops at its header.
inline constexpr size_t kMaxPayloadBytes = 4096;

inline constexpr int kLevelCount = 500;
inline constexpr int kBarCount = 25;
inline constexpr int kValuesPerBar = 5;
inline constexpr int32_t kMaxLevel = 2000;
inline constexpr int kPeakCount = 6;
inline constexpr int32_t kMaxLoudness = 1000;
inline constexpr int kStyleColourValues = 10;  // R, G, B, then seven zeros

inline constexpr size_t kControlBytes = 8;
inline constexpr size_t kLevelFrameBytes = kLevelCount * 4;
inline constexpr size_t kPeaksBytes = kPeakCount * 4;
inline constexpr size_t kStyleColourBytes = kStyleColourValues * 4;

// Values 5b..5b+4 describe bar b (0..24), 125..499 are 0; each 0..2000.
using LevelFrame = std::array<int32_t, kLevelCount>;
// Red, green, blue (0..255), loudness (0..1000), left and right peak (0..1000).
using Peaks = std::array<int32_t, kPeakCount>;

struct ControlMessage {
    uint32_t command = 0;  // may be a value this build does not know
    int32_t value = 0;
};

// The current music style's colour as levels 0..9 per component.
struct StyleColour {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// Which side reads: the helper reads records to it, the main program
// records from it. A kind of the other direction is unknown to a reader.
enum class Direction { ToHelper, FromHelper };
bool IsKnownKind(Direction direction, uint32_t kind);

struct Record {
    uint32_t kind = 0;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> EncodeRecord(uint32_t kind, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeControl(Command command, int32_t value = 0);
std::vector<uint8_t> EncodeStyleColour(const StyleColour& colour);
std::vector<uint8_t> EncodeLevelFrame(const LevelFrame& frame);
std::vector<uint8_t> EncodePeaks(const Peaks& peaks);

// Payload decoders. A payload shorter than its kind's size is refused
// (nullopt); a longer one is read for its first bytes only. A record of
// another kind is refused too.
std::optional<ControlMessage> DecodeControl(const Record& record);
std::optional<StyleColour> DecodeStyleColour(const Record& record);
std::optional<LevelFrame> DecodeLevelFrame(const Record& record);
std::optional<Peaks> DecodePeaks(const Record& record);

enum class StreamError {
    None,
    UnknownKind,      // a header names a kind this direction does not carry
    OversizeRecord,   // a header announces more than kMaxPayloadBytes
    TruncatedRecord,  // the stream ended inside a record
};
const char* StreamErrorText(StreamError error);

// Cuts a byte stream into records. Feed it bytes as they arrive, in any
// pieces; take the complete records with Next(). After a framing error the
// stream cannot be trusted any more: the reader keeps the records completed
// before it and ignores everything after.
class RecordReader {
public:
    explicit RecordReader(Direction direction);

    // Returns false once the stream is broken.
    bool Feed(std::span<const uint8_t> bytes);
    bool Feed(const void* data, size_t size);
    // Marks the end of the stream; a partly received record is an error.
    void Finish();

    std::optional<Record> Next();
    bool Failed() const { return error_ != StreamError::None; }
    StreamError Error() const { return error_; }
    // The kind and announced length of the header that broke the stream.
    uint32_t FailedKind() const { return failedKind_; }
    uint32_t FailedLength() const { return failedLength_; }

private:
    Direction direction_;
    std::vector<uint8_t> partial_;  // at most one header plus one payload
    std::deque<Record> ready_;
    StreamError error_ = StreamError::None;
    uint32_t failedKind_ = 0;
    uint32_t failedLength_ = 0;
};

}  // namespace audiorecord
