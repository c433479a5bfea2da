// nuvaro-zr7-audiorecord: the main program's audio capture helper. Without
// arguments it serves the record protocol on stdin/stdout (docs/audio.md);
// with --input it analyses a PCM file instead.
#include "FileMode.h"
#include "LiveSession.h"
#include "Log.h"
#include "audio_light/AudioRecordLock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit status for an unknown option or for --input without a file name.
constexpr int kExitUsage = 2;

void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "Usage: nuvaro-zr7-audiorecord [--input FILE|-]\n"
                 "\n"
                 "Without options: records the monitor of the default sound output and\n"
                 "serves the NUVARO ZR7 main program through stdin and stdout.\n"
                 "\n"
                 "  --input FILE   analyse raw 16-bit little-endian stereo 48 kHz PCM from\n"
                 "                 FILE (- for stdin) and write the level records to stdout\n"
                 "  --help         show this text\n"
                 "\n"
                 "NUVARO_DEBUG=1 writes diagnostic lines to stderr.\n");
}

}  // namespace

// Options are read left to right: help returns at once, and a repeated --input keeps the last
// file. Any other option prints usage on stderr and fails.
int main(int argc, char** argv) {
    std::string input;
    bool fileMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--input" && i + 1 < argc) {
            input = argv[++i];
            fileMode = true;
        } else if (arg.rfind("--input=", 0) == 0 && arg.size() > 8) {
            // Reached only when text follows "--input="; a bare "--input=" fails the size check
            // and ends in the usage error.
            input = arg.substr(8);
            fileMode = true;
        } else {
            audiorecord::ErrorLine("unknown or incomplete option: %s", arg.c_str());
            PrintUsage(stderr);
            return kExitUsage;
        }
    }
    if (fileMode)
        return audiorecord::RunFileMode(input);

    // Without --input, the live session runs against the default lock path, and its result becomes
    // the exit status.
    audiorecord::LiveSession session;
    return session.Run(audiorecord::DefaultLockPath());
}
