// A stand-in for the capture helper, started by the main window through
// NUVARO_AUDIORECORD. It logs every record it receives, one line each, to
// $FAKE_AUDIORECORD_LOG ("start <pid>", "control <command> <value>",
// "colour <r> <g> <b>", "end"), and once told to start sending it plays the
// script $FAKE_AUDIORECORD_MODE:
//   frames   level frames every 10 ms alternating all bars 0 / 1000, so
//            every difference is 1000, and a peak record with each;
//   hostile  a short frame, a frame of INT32_MIN, a long peak record, then
//            a record over 4096 bytes (the main side must drop us);
//   quiet    nothing.
// "exit" as the mode ends at once (a helper that exits on start).
#include "audio_light/AudioRecordIo.h"
#include "audio_light/AudioRecordProtocol.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

using namespace audiorecord;

namespace {

FILE* logFile = nullptr;

void Log(const std::string& line) {
    if (!logFile)
        return;
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

bool Send(const std::vector<uint8_t>& bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

std::vector<uint8_t> Raw(uint32_t kind, size_t payloadBytes, uint8_t fill) {
    std::vector<uint8_t> payload(payloadBytes, fill);
    return EncodeRecord(kind, payload);
}

}  // namespace

int main() {
    const char* logPath = std::getenv("FAKE_AUDIORECORD_LOG");
    if (logPath)
        logFile = std::fopen(logPath, "a");
    const std::string mode =
        std::getenv("FAKE_AUDIORECORD_MODE") ? std::getenv("FAKE_AUDIORECORD_MODE") : "quiet";
    Log("start " + std::to_string(getpid()));
    if (mode == "exit") {
        Log("end");
        return 2;
    }
    RecordReader reader(Direction::ToHelper);
    bool sending = false;
    bool hostileSent = false;
    int frame = 0;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&in, 1, sending ? 10 : 200);
        if (ready > 0) {
            uint8_t buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                Log("end");
                return 0;
            }
            reader.Feed(buffer, size_t(n));
            while (auto record = reader.Next()) {
                if (auto c = DecodeControl(*record)) {
                    Log("control " + std::to_string(c->command) + " " + std::to_string(c->value));
                    if (c->command == uint32_t(Command::StartSending))
                        sending = true;
                    if (c->command == uint32_t(Command::StopSending))
                        sending = false;
                    if (c->command == uint32_t(Command::Exit)) {
                        Log("end");
                        return 0;
                    }
                } else if (auto s = DecodeStyleColour(*record)) {
                    Log("colour " + std::to_string(s->red) + " " + std::to_string(s->green) + " " +
                        std::to_string(s->blue));
                }
            }
            if (reader.Failed()) {
                Log("broken");
                return 1;
            }
        }
        if (!sending)
            continue;
        if (mode == "frames") {
            LevelFrame f{};
            for (int i = 0; i < kBarCount * kValuesPerBar; ++i)
                f[size_t(i)] = (frame % 2) ? 1000 : 0;
            ++frame;
            if (!Send(EncodeLevelFrame(f)) || !Send(EncodePeaks({10, 20, 30, 400, 500, 600})))
                return 0;
        } else if (mode == "hostile" && !hostileSent) {
            hostileSent = true;
            LevelFrame low{};
            low.fill(std::numeric_limits<int32_t>::min());
            LevelFrame high{};
            high.fill(std::numeric_limits<int32_t>::max());
            Send(Raw(kKindLevelFrame, 100, 0x7F));  // short: refused
            Send(Raw(kKindPeaks, 10, 0x7F));        // short: refused
            Send(EncodeLevelFrame(high));
            Send(EncodeLevelFrame(low));
            Send(EncodeLevelFrame(high));
            Send(Raw(kKindPeaks, 4000, 0x01));       // long: first six values
            Send(Raw(kKindLevelFrame, 5000, 0x01));  // over 4096: we get dropped
            Log("hostile sent");
        }
    }
}
