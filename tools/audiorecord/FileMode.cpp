/*
 * Turns raw PCM from a file or stdin into the same level frames and peak records the live helper
 * sends, without a sound server. RunFileMode reads one 20 ms hop of bytes at a time and decodes
 * the 16-bit little-endian stereo samples to floats. It feeds them to a SpectrumAnalyzer and
 * writes one encoded frame per hop to stdout. The colour is a default ColourMixer, so the peaks
 * carry white scaled by loudness.
 */
#include "FileMode.h"

#include "ColourMixer.h"
#include "FrameRecords.h"
#include "Log.h"
#include "SpectrumAnalyzer.h"
#include "audio_light/AudioRecordIo.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace audiorecord {
namespace {

constexpr size_t kHopFrames = SpectrumAnalyzer::kSampleRate / 50;  // 20 ms
constexpr size_t kBytesPerFrame = 4;                               // two 16-bit samples

// Reads until `buffer` is full or the input ends; returns the bytes read,
// or -1 on a read error.
ssize_t ReadFull(int fd, uint8_t* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        // EINTR retries the read, while any other error returns -1 even if some bytes were already
        // read.
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return ssize_t(done);
}

}  // namespace

int RunFileMode(const std::string& path) {
    // "-" selects stdin, which is never closed here.
    const bool fromStdin = path == "-";
    const int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ErrorLine("cannot open %s: %s", path.c_str(), std::strerror(errno));
        return 1;
    }
    SpectrumAnalyzer analyzer;
    const ColourMixer colour;
    std::vector<uint8_t> bytes(kHopFrames * kBytesPerFrame);
    std::vector<float> samples(kHopFrames * 2);
    int status = 0;
    for (;;) {
        const ssize_t got = ReadFull(fd, bytes.data(), bytes.size());
        if (got < 0) {
            ErrorLine("cannot read %s: %s", path.c_str(), std::strerror(errno));
            status = 1;
            break;
        }
        // A final read of 10 bytes gives 2 frames and drops the last 2 bytes.
        const size_t frames = size_t(got) / kBytesPerFrame;  // a cut-off last frame is ignored
        if (frames == 0)
            break;
        for (size_t i = 0; i < frames * 2; ++i) {
            // The two bytes form an unsigned value that is then read as signed, so 0x00 then 0x80
            // gives -32768, which scales to -1.0.
            const auto sample = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
            samples[i] = float(sample) / 32768.0f;
        }
        // A short last read still pushes its frames, so the final partial hop is analysed and
        // written.
        analyzer.PushStereo(samples.data(), frames);
        if (!WriteAll(STDOUT_FILENO, EncodeFrameRecords(analyzer.Analyze(), colour))) {
            ErrorLine("cannot write to stdout: %s", std::strerror(errno));
            status = 1;
            break;
        }
        // A read shorter than the buffer means the input has ended, so there is no further read.
        if (size_t(got) < bytes.size())
            break;
    }
    if (!fromStdin)
        ::close(fd);
    return status;
}

}  // namespace audiorecord
