// Running the capture helper from tests and reading what it writes.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <vector>

namespace audiorecord::test {

QString HelperPath();

// Everything the helper wrote to stdout, cut into records.
struct HelperOutput {
    std::vector<LevelFrame> frames;
    std::vector<Peaks> peaks;
    std::vector<uint32_t> kinds;  // in stream order
    StreamError error = StreamError::None;
};

// Incremental: feed what a running helper wrote so far.
class OutputCollector {
public:
    void Feed(const QByteArray& bytes);
    const HelperOutput& Output() const { return output_; }

private:
    RecordReader reader_{Direction::FromHelper};
    HelperOutput output_;
};

HelperOutput ParseOutput(const QByteArray& stdoutBytes);

struct FileModeRun {
    HelperOutput output;
    int exitCode = -1;
    QByteArray stdoutBytes;
    QByteArray stderrBytes;
};
// Writes the samples (interleaved 16-bit stereo) to a file and runs
// `nuvaro-zr7-audiorecord --input FILE`.
FileModeRun RunFileMode(const std::vector<int16_t>& stereo);

// Bar b's value in a frame (value 5b; the helper repeats it five times).
inline int32_t Bar(const LevelFrame& frame, int bar) {
    return frame[size_t(bar * kValuesPerBar)];
}
int LoudestBar(const LevelFrame& frame);

// `seconds` of a sine (or, with `square`, a square wave) at `hz`, amplitude
// 0..1 of full scale, on the left and/or right channel.
std::vector<int16_t> Wave(double hz, double amplitude, double seconds, bool square = false,
                          bool left = true, bool right = true);

}  // namespace audiorecord::test
