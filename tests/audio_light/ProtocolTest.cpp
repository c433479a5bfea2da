// The capture helper's record protocol: framing, payload rules, the
// non-blocking writer and the liveness lock.
#include "audio_light/AudioRecordIo.h"
#include "audio_light/AudioRecordLock.h"
#include "audio_light/AudioRecordProtocol.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace audiorecord {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds an 8-byte header by hand, with kind and then length, each as a little-endian 32-bit
// value. This lets a test send lengths and kinds that no encoder would produce.
Bytes Header(uint32_t kind, uint32_t length) {
    return {uint8_t(kind),   uint8_t(kind >> 8),   uint8_t(kind >> 16),   uint8_t(kind >> 24),
            uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A control record has kind 0, an 8-byte payload, command Exit as 5 and a value of -2 in two's
// complement. A style colour has kind 10 and a 40-byte payload: the three levels, then zeros.
TEST(AudioRecordProtocol, EncodesLittleEndianRecords) {
    EXPECT_EQ(EncodeControl(Command::Exit, -2),
              (Bytes{0, 0, 0, 0, 8, 0, 0, 0, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    const Bytes colour = EncodeStyleColour({9, 1, 4});
    ASSERT_EQ(colour.size(), kHeaderBytes + 40);
    EXPECT_EQ(Bytes(colour.begin(), colour.begin() + 20),
              (Bytes{10, 0, 0, 0, 40, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_TRUE(std::all_of(colour.begin() + 20, colour.end(), [](uint8_t b) { return b == 0; }));
}

// The 500-value frame and the six peaks survive every extreme unchanged. After the two records,
// Next returns nothing.
TEST(AudioRecordProtocol, LevelFramesAndPeaksSurviveEveryValue) {
    LevelFrame frame{};
    frame[0] = INT32_MIN;
    frame[1] = INT32_MAX;
    frame[2] = -1;
    frame[499] = 2000;
    RecordReader reader(Direction::FromHelper);
    const Peaks peaks{255, 0, 128, 1000, -7, INT32_MIN};
    ASSERT_TRUE(reader.Feed(Concat({EncodeLevelFrame(frame), EncodePeaks(peaks)})));
    const auto first = reader.Next();
    const auto second = reader.Next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(DecodeLevelFrame(*first), frame);
    EXPECT_EQ(DecodePeaks(*second), peaks);
    EXPECT_FALSE(reader.Next());
}

// Each case: the stream as pieces fed in turn, whether it then ends, the
// kinds of the records delivered, and the error.
struct FramingCase {
    const char* name;
    Direction direction;
    // Pieces are fed in order, so a record may be split anywhere across them.
    std::vector<Bytes> pieces;
    // When set, Finish is called, which tells the reader that no more bytes will come.
    bool ends;
    std::vector<uint32_t> kinds;
    StreamError error;
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

// Drains every record the reader will give and compares their kinds and the final error with the
// case.
TEST_P(Framing, CutsStreamsIntoRecords) {
    const FramingCase& c = GetParam();
    RecordReader reader(c.direction);
    for (const Bytes& piece : c.pieces)
        reader.Feed(piece);
    if (c.ends)
        reader.Finish();
    std::vector<uint32_t> kinds;
    while (auto record = reader.Next())
        kinds.push_back(record->kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(reader.Error(), c.error) << StreamErrorText(reader.Error());
}

// The end is capped at the size, so a cut past the end is allowed, but from must not exceed the
// size.
Bytes Split(const Bytes& all, size_t from, size_t to) {
    return Bytes(all.begin() + ptrdiff_t(from), all.begin() + ptrdiff_t(std::min(to, all.size())));
}

std::vector<Bytes> ByteByByte(const Bytes& all) {
    std::vector<Bytes> out;
    for (uint8_t b : all)
        out.push_back({b});
    return out;
}

// The kinds seen in the cases below are: control 0, level frame 1, peaks 2 and style colour 10.
const Bytes kGreeting = EncodeControl(Command::Greeting, 0);
const Bytes kColour = EncodeStyleColour({1, 2, 3});
const Bytes kFrame = EncodeLevelFrame({});
const Bytes kPeaks = EncodePeaks({});

// Records before a break are still delivered, but nothing after it. A 4096-byte payload is the
// most accepted, and a longer length fails as soon as its header is read. A truncated record is
// reported only after Finish, and an incomplete record in an open stream is no error.
INSTANTIATE_TEST_SUITE_P(
    AudioRecordProtocol, Framing,
    ::testing::Values(FramingCase{"two_records_in_one_piece",
                                  Direction::ToHelper,
                                  {Concat({kGreeting, kColour})},
                                  true,
                                  {0, 10},
                                  StreamError::None},
                      FramingCase{"byte_by_byte",
                                  Direction::FromHelper,
                                  ByteByByte(Concat({kFrame, kPeaks})),
                                  true,
                                  {1, 2},
                                  StreamError::None},
                      FramingCase{
                          "split_inside_header_and_payload",
                          Direction::FromHelper,
                          {Split(kFrame, 0, 3), Split(kFrame, 3, 1000), Split(kFrame, 1000, 5000)},
                          false,
                          {1},
                          StreamError::None},
                      FramingCase{"empty_payload_is_framed",
                                  Direction::FromHelper,
                                  {Header(1, 0)},
                                  true,
                                  {1},
                                  StreamError::None},
                      FramingCase{"largest_record",
                                  Direction::FromHelper,
                                  {Header(1, 4096), Bytes(4096, 7)},
                                  true,
                                  {1},
                                  StreamError::None},
                      // Refused at the header: the 4097 bytes are never awaited.
                      FramingCase{"oversize_record",
                                  Direction::FromHelper,
                                  {kPeaks, Header(1, 4097), kPeaks},
                                  false,
                                  {2},
                                  StreamError::OversizeRecord},
                      FramingCase{"huge_length",
                                  Direction::ToHelper,
                                  {Header(0, 0xFFFFFFFFu)},
                                  false,
                                  {},
                                  StreamError::OversizeRecord},
                      FramingCase{"unknown_kind",
                                  Direction::FromHelper,
                                  {kFrame, Header(7, 4), Bytes(4, 0), kPeaks},
                                  true,
                                  {1},
                                  StreamError::UnknownKind},
                      FramingCase{"kind_of_the_other_direction",
                                  Direction::ToHelper,
                                  {kGreeting, kFrame},
                                  true,
                                  {0},
                                  StreamError::UnknownKind},
                      FramingCase{"truncated_payload",
                                  Direction::FromHelper,
                                  {kPeaks, Split(kFrame, 0, 100)},
                                  true,
                                  {2},
                                  StreamError::TruncatedRecord},
                      FramingCase{"truncated_header",
                                  Direction::ToHelper,
                                  {kGreeting, Split(kGreeting, 0, 5)},
                                  true,
                                  {0},
                                  StreamError::TruncatedRecord},
                      FramingCase{"partial_record_while_open",
                                  Direction::ToHelper,
                                  {Split(kColour, 0, 20)},
                                  false,
                                  {},
                                  StreamError::None}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a header fails, Feed returns false for the rest of the stream, even for a valid greeting.
// FailedKind and FailedLength keep the header that broke it.
TEST(AudioRecordProtocol, ReaderIgnoresEverythingAfterABreak) {
    RecordReader reader(Direction::ToHelper);
    EXPECT_FALSE(reader.Feed(Header(3, 8)));
    EXPECT_EQ(reader.FailedKind(), 3u);
    EXPECT_EQ(reader.FailedLength(), 8u);
    EXPECT_FALSE(reader.Feed(kGreeting));
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Error(), StreamError::UnknownKind);
}

// Short payloads are refused; longer ones are read for their first bytes.
TEST(AudioRecordProtocol, PayloadSizeRules) {
    // Writes the 16-bit value k into the low two bytes of slot k - 1, so the value at index j
    // reads as j + 1. For example, index 499 holds 500.
    auto record = [](uint32_t kind, size_t size) {
        Record r{kind, Bytes(size, 0)};
        // Value k (1-based) at each 4-byte slot, little-endian.
        for (size_t i = 0; i + 1 < size; i += 4) {
            r.payload[i] = uint8_t((1 + i / 4) & 0xFF);
            r.payload[i + 1] = uint8_t((1 + i / 4) >> 8);
        }
        return r;
    };
    // Minimum payloads are 2000 bytes for a level frame, 24 for peaks, 8 for control and 40 for a
    // style colour. Extra bytes beyond these are ignored.
    EXPECT_FALSE(DecodeLevelFrame(record(1, 1999)));
    EXPECT_FALSE(DecodeLevelFrame(record(1, 0)));
    ASSERT_TRUE(DecodeLevelFrame(record(1, 2000)));
    const auto longFrame = DecodeLevelFrame(record(1, 4096));
    ASSERT_TRUE(longFrame);
    EXPECT_EQ((*longFrame)[499], 500);

    EXPECT_FALSE(DecodePeaks(record(2, 23)));
    const auto longPeaks = DecodePeaks(record(2, 156));
    ASSERT_TRUE(longPeaks);
    EXPECT_EQ((*longPeaks)[5], 6);

    EXPECT_FALSE(DecodeControl(record(0, 7)));
    const auto control = DecodeControl(record(0, 12));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->command, 1u);
    EXPECT_EQ(control->value, 2);

    EXPECT_FALSE(DecodeStyleColour(record(10, 12)));
    EXPECT_FALSE(DecodeStyleColour(record(10, 39)));
    const auto colour = DecodeStyleColour(record(10, 40));
    ASSERT_TRUE(colour);
    // Blue is the third value, so it reads 3.
    EXPECT_EQ(colour->blue, 3);

    // A decoder never reads a record of another kind.
    EXPECT_FALSE(DecodePeaks(record(1, 2000)));
    EXPECT_FALSE(DecodeLevelFrame(record(2, 2000)));
}

// A close-on-exec pipe with both ends non-blocking. A closed end is marked -1, so closing it
// twice, or closing it before destruction, is harmless.
class Pipe {
public:
    Pipe() {
        EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        SetNonBlocking(fds_[1]);
        SetNonBlocking(fds_[0]);
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void CloseRead() {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
        fds_[0] = -1;
    }
    void CloseWrite() {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2] = {-1, -1};
};

// An outbox of 16 KiB plus the pipe's buffer cannot hold 400 frames of about 2 KB. Queue returns
// false for each dropped record, and Flush must return instead of blocking. Each frame is filled
// with its own index: equal first and last values show that a record arrived whole, and a sorted
// order shows none were reordered.
TEST(AudioRecordWriter, AStalledReaderCostsWholeRecordsNeverBlocksOrSplits) {
    Pipe pipe;
    RecordWriter writer(16 * 1024);
    size_t queued = 0;
    // Far more than pipe and outbox hold together.
    for (int i = 0; i < 400; ++i) {
        LevelFrame frame{};
        frame.fill(i);
        if (writer.Queue(EncodeLevelFrame(frame)))
            ++queued;
        const auto result = writer.Flush(pipe.write());
        ASSERT_TRUE(result == RecordWriter::FlushResult::Done ||
                    result == RecordWriter::FlushResult::WouldBlock);
    }
    EXPECT_GT(writer.DroppedRecords(), 0u);
    EXPECT_EQ(queued + writer.DroppedRecords(), 400u);

    // Drain the pipe and the outbox: only whole, ordered records arrive.
    RecordReader reader(Direction::FromHelper);
    std::vector<int32_t> firstValues;
    // Alternates reading and flushing until the outbox is empty. It runs at least one round and at
    // most 1000.
    for (int round = 0; round < 1000 && (writer.HasPending() || round == 0); ++round) {
        EXPECT_EQ(ReadAvailable(pipe.read(), reader), ReadResult::Open);
        writer.Flush(pipe.write());
    }
    // Picks up the bytes from the last flush.
    EXPECT_EQ(ReadAvailable(pipe.read(), reader), ReadResult::Open);
    while (auto record = reader.Next()) {
        const auto frame = DecodeLevelFrame(*record);
        ASSERT_TRUE(frame);
        EXPECT_EQ((*frame)[0], (*frame)[499]);
        firstValues.push_back((*frame)[0]);
    }
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(firstValues.size(), queued);
    EXPECT_TRUE(std::is_sorted(firstValues.begin(), firstValues.end()));
}

TEST(AudioRecordWriter, AGoneReaderIsReportedAsClosed) {
    // With SIGPIPE ignored, a write to a pipe with no reader fails with an error instead of ending
    // the process, so Flush can report Closed.
    std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.CloseRead();
    RecordWriter writer;
    ASSERT_TRUE(writer.Queue(EncodeControl(Command::Exit)));
    EXPECT_EQ(writer.Flush(pipe.write()), RecordWriter::FlushResult::Closed);
}

TEST(AudioRecordIo, ReadsUntilTheStreamEnds) {
    struct Case {
        Bytes stream;
        ReadResult result;
        StreamError error;
    };
    // Both streams are closed after writing. A clean end gives Ended. Thirty bytes of a colour
    // record give Failed with TruncatedRecord. In both cases the complete greeting before it is
    // still delivered.
    for (const Case& c : {Case{kGreeting, ReadResult::Ended, StreamError::None},
                          Case{Concat({kGreeting, Split(kColour, 0, 30)}), ReadResult::Failed,
                               StreamError::TruncatedRecord}}) {
        Pipe pipe;
        ASSERT_TRUE(WriteAll(pipe.write(), c.stream));
        pipe.CloseWrite();
        RecordReader reader(Direction::ToHelper);
        EXPECT_EQ(ReadAvailable(pipe.read(), reader), c.result);
        EXPECT_EQ(reader.Error(), c.error);
        const auto first = reader.Next();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->kind, kKindControl);
        EXPECT_FALSE(reader.Next());
    }
}

class LockTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    std::string Path() const { return dir_.path().toStdString() + "/" + kLockFileName; }
};

// IsLockHeld only probes: it reports false when no file exists and never takes the lock. A second
// holder is refused with a message naming another capture helper, and it can acquire once the
// first has released.
TEST_F(LockTest, OneHolderAtATimeAndProbesNeverTakeIt) {
    EXPECT_FALSE(IsLockHeld(Path()));  // no file yet
    LivenessLock first;
    ASSERT_TRUE(first.TryAcquire(Path())) << first.errorText();
    EXPECT_TRUE(IsLockHeld(Path()));
    EXPECT_TRUE(IsLockHeld(Path()));  // probing twice changes nothing

    LivenessLock second;
    EXPECT_FALSE(second.TryAcquire(Path()));
    EXPECT_NE(second.errorText().find("another capture helper"), std::string::npos);

    first.Release();
    EXPECT_FALSE(IsLockHeld(Path()));
    EXPECT_TRUE(second.TryAcquire(Path()));
}

// With XDG_RUNTIME_DIR set, the lock file lies directly in that folder. Without it, RuntimeFolder
// creates a "runtime-" folder under TMPDIR, open to its owner only.
TEST_F(LockTest, RuntimeFolderFollowsXdgRuntimeDirElseAPrivateTempFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    EXPECT_EQ(DefaultLockPath(), Path());

    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", dir_.path().toUtf8());
    const std::string fallback = RuntimeFolder();
    // rfind from position 0 returning 0 tests that the path starts with the prefix.
    EXPECT_EQ(fallback.rfind(dir_.path().toStdString() + "/runtime-", 0), 0u) << fallback;
    struct stat st {};
    ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A variable that was absent before is removed again, rather than left set to an empty value.
    qputenv("XDG_RUNTIME_DIR", saved);
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", savedTmp);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace audiorecord
