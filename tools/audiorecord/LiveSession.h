// The helper as the main program's child: control records on stdin, level
// frames and peak records on stdout, audio from the sound server, all on
// one pa_mainloop thread. Ends on command 5, at the end of stdin (the
// parent has gone), on SIGTERM/SIGINT, or when the stdin stream breaks the
// framing rules.
#pragma once

#include "ColourMixer.h"
#include "PulseCapture.h"
#include "SpectrumAnalyzer.h"
#include "audio_light/AudioRecordIo.h"
#include "audio_light/AudioRecordLock.h"
#include "audio_light/AudioRecordProtocol.h"

#include <pulse/mainloop.h>

#include <chrono>
#include <memory>
#include <string>

namespace audiorecord {

class LiveSession {
public:
    LiveSession();
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // Takes the liveness lock at `lockPath` and runs until the session
    // ends; returns the process exit code (kExitAnotherHelper at once when
    // another helper holds the lock).
    int Run(const std::string& lockPath);

    static constexpr int kExitAnotherHelper = 3;

    // At least this much new audio makes a frame: at most 100 frames a second.
    static constexpr size_t kMinHopFrames = SpectrumAnalyzer::kSampleRate / 100;
    // After this long without audio while sending, silence is analysed so
    // the bars fall to zero instead of freezing on the last sound.
    static constexpr std::chrono::milliseconds kIdleAfter{100};
    static constexpr size_t kIdleHopFrames = SpectrumAnalyzer::kSampleRate / 50;

private:
    void Quit(int status);
    void OnStdinReadable();
    void HandleRecord(const Record& record);
    void HandleControl(const ControlMessage& message);
    void OnAudio(const float* samples, size_t frames);
    void OnIdleTick();
    void ArmIdleTimer();
    void EmitFrame();
    void FlushOutput();

    static void OnStdin(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
    static void OnStdout(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
    static void OnIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void OnSignal(pa_mainloop_api*, pa_signal_event*, int, void* self);

    LivenessLock lock_;
    pa_mainloop* loop_;
    pa_mainloop_api* api_;
    std::unique_ptr<PulseCapture> capture_;
    SpectrumAnalyzer analyzer_;
    ColourMixer colour_;
    RecordReader reader_{Direction::ToHelper};
    RecordWriter writer_;
    pa_io_event* stdinEvent_ = nullptr;
    pa_io_event* stdoutEvent_ = nullptr;
    pa_time_event* idleTimer_ = nullptr;
    bool signalsReady_ = false;

    bool sending_ = false;
    bool quitting_ = false;
    std::chrono::steady_clock::time_point lastAudio_{};
    size_t silenceFed_ = 0;  // silent frames analysed since the last audio
    size_t reportedDrops_ = 0;
};

}  // namespace audiorecord
