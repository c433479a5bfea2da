/*
 * Runs the capture helper on a file of samples and decodes what it writes, and builds the test
 * signals fed to it. RunFileMode writes the samples as little-endian bytes to a temporary file,
 * starts the helper with --input on it, and waits for it to exit. ParseOutput then passes all of
 * stdout through an OutputCollector, whose RecordReader cuts records and whose error is copied
 * after each feed. Wave makes interleaved stereo sines or squares, and LoudestBar picks a frame's
 * highest bar.
 */
#include "HelperSupport.h"

#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace audiorecord::test {

QString HelperPath() {
    return QStringLiteral(NUVARO_AUDIORECORD_PATH);
}

void OutputCollector::Feed(const QByteArray& bytes) {
    reader_.Feed(bytes.constData(), size_t(bytes.size()));
    // Next yields only complete records, so a record split across two Feed calls is finished by
    // the later call.
    while (auto record = reader_.Next()) {
        // Every record's kind is logged, even one that neither decoder accepts.
        output_.kinds.push_back(record->kind);
        if (auto frame = DecodeLevelFrame(*record))
            output_.frames.push_back(*frame);
        else if (auto peaks = DecodePeaks(*record))
            output_.peaks.push_back(*peaks);
    }
    // Overwritten after every feed, so it shows the reader's state after the bytes seen so far.
    output_.error = reader_.Error();
}

HelperOutput ParseOutput(const QByteArray& stdoutBytes) {
    OutputCollector collector;
    collector.Feed(stdoutBytes);
    return collector.Output();
}

FileModeRun RunFileMode(const std::vector<int16_t>& stereo) {
    FileModeRun run;
    QTemporaryFile file;
    // On failure the run keeps exitCode -1 and empty output.
    if (!file.open())
        return run;
    QByteArray bytes;
    bytes.reserve(qsizetype(stereo.size() * 2));
    for (int16_t s : stereo) {
        // The low byte goes first, then the high byte, so the file is little-endian on any host.
        bytes.append(char(uint16_t(s) & 0xFF));
        bytes.append(char(uint16_t(s) >> 8));
    }
    file.write(bytes);
    // The temporary file stays open and is removed when `file` leaves scope, which is after the
    // helper has finished.
    file.flush();
    QProcess helper;
    helper.start(HelperPath(), {QStringLiteral("--input"), file.fileName()});
    if (!helper.waitForFinished(60000))
        return run;
    // A crash or kill gives -1, since exitCode() has no meaning after an abnormal exit.
    run.exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    run.stdoutBytes = helper.readAllStandardOutput();
    run.stderrBytes = helper.readAllStandardError();
    run.output = ParseOutput(run.stdoutBytes);
    return run;
}

int LoudestBar(const LevelFrame& frame) {
    int best = 0;
    // Only a strictly greater value replaces `best`, so a tie keeps the lower bar.
    for (int b = 1; b < kBarCount; ++b)
        if (Bar(frame, b) > Bar(frame, best))
            best = b;
    return best;
}

std::vector<int16_t> Wave(double hz, double amplitude, double seconds, bool square, bool left,
                          bool right) {
    // Counts stereo sample frames, e.g. 0.5 s gives 24000 frames and 48000 values.
    const int frames = int(std::lround(seconds * 48000));
    std::vector<int16_t> out;
    out.reserve(size_t(frames) * 2);
    for (int n = 0; n < frames; ++n) {
        double v = std::sin(2 * std::numbers::pi * hz * n / 48000.0);
        if (square)
            v = v >= 0 ? 1.0 : -1.0;
        // Full scale reaches both ends of the 16-bit range.
        const auto sample =
            int16_t(std::clamp(std::lround(v * amplitude * 32768.0), -32768L, 32767L));
        out.push_back(left ? sample : 0);
        out.push_back(right ? sample : 0);
    }
    return out;
}

}  // namespace audiorecord::test
