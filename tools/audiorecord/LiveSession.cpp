#include "LiveSession.h"

#include "FrameRecords.h"
#include "Log.h"

#include <pulse/mainloop-signal.h>
#include <pulse/timeval.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <csignal>

namespace audiorecord {
namespace {

constexpr int kIdleTickMs = 20;
// Silence that fills the analysis window once more: after it, nothing of
// the last sound is left and further silent frames would say nothing new.
constexpr size_t kSilenceToFlush = SpectrumAnalyzer::kWindowSize + LiveSession::kIdleHopFrames;

bool IsPipeOrSocket(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

timeval InMs(int ms) {
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(ms) * PA_USEC_PER_MSEC);
    return when;
}

}  // namespace

LiveSession::LiveSession()
    : loop_(pa_mainloop_new()), api_(pa_mainloop_get_api(loop_)), silenceFed_(kSilenceToFlush) {
    capture_ = std::make_unique<PulseCapture>(
        api_, [this](const float* samples, size_t frames) { OnAudio(samples, frames); });
}

LiveSession::~LiveSession() {
    capture_.reset();
    if (stdinEvent_)
        api_->io_free(stdinEvent_);
    if (stdoutEvent_)
        api_->io_free(stdoutEvent_);
    if (idleTimer_)
        api_->time_free(idleTimer_);
    // pa_signal_done() frees the signal events; freeing them one by one in
    // creation order corrupts libpulse's list of them.
    if (signalsReady_)
        pa_signal_done();
    pa_mainloop_free(loop_);
}

int LiveSession::Run(const std::string& lockPath) {
    // A vanished reader shows as EPIPE from write(), not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // Signals are handled before the lock shows this helper as running, so
    // whoever sees it running can end it cleanly.
    if (pa_signal_init(api_) == 0) {
        signalsReady_ = true;
        pa_signal_new(SIGTERM, &LiveSession::OnSignal, this);
        pa_signal_new(SIGINT, &LiveSession::OnSignal, this);
    }
    if (!lock_.TryAcquire(lockPath)) {
        ErrorLine("%s; exiting", lock_.errorText().c_str());
        return kExitAnotherHelper;
    }
    // Only our own pipe ends are made non-blocking; a terminal shared with
    // the shell that started us is left as it is.
    if (IsPipeOrSocket(STDIN_FILENO))
        SetNonBlocking(STDIN_FILENO);
    if (IsPipeOrSocket(STDOUT_FILENO))
        SetNonBlocking(STDOUT_FILENO);
    stdinEvent_ = api_->io_new(api_, STDIN_FILENO, PA_IO_EVENT_INPUT, &LiveSession::OnStdin, this);
    stdoutEvent_ =
        api_->io_new(api_, STDOUT_FILENO, PA_IO_EVENT_NULL, &LiveSession::OnStdout, this);
    const timeval firstTick = InMs(kIdleTickMs);
    idleTimer_ = api_->time_new(api_, &firstTick, &LiveSession::OnIdle, this);

    // Connected from the start, corked until the main program asks for frames.
    capture_->Start();

    int status = 0;
    if (pa_mainloop_run(loop_, &status) < 0 && !quitting_)
        status = 1;
    return status;
}

void LiveSession::Quit(int status) {
    if (quitting_)
        return;
    quitting_ = true;
    pa_mainloop_quit(loop_, status);
}

void LiveSession::OnStdin(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
    static_cast<LiveSession*>(self)->OnStdinReadable();
}

void LiveSession::OnStdinReadable() {
    if (quitting_)
        return;
    const ReadResult result = ReadAvailable(STDIN_FILENO, reader_);
    // Records completed before a break are still the main program's word.
    while (auto record = reader_.Next()) {
        HandleRecord(*record);
        if (quitting_)
            return;
    }
    switch (result) {
        case ReadResult::Open:
            break;
        case ReadResult::Ended:
            DebugLine("end of stdin: the main program has gone");
            Quit(0);
            break;
        case ReadResult::Failed:
            if (reader_.Failed())
                ErrorLine("control stream broken: %s (kind %u, length %u)",
                          StreamErrorText(reader_.Error()), reader_.FailedKind(),
                          reader_.FailedLength());
            else
                ErrorLine("cannot read stdin");
            Quit(1);
            break;
    }
}

void LiveSession::HandleRecord(const Record& record) {
    if (record.kind == kKindControl) {
        if (const auto message = DecodeControl(record))
            HandleControl(*message);
        else
            DebugLine("short control record (%zu bytes) ignored", record.payload.size());
    } else if (record.kind == kKindStyleColour) {
        if (const auto colour = DecodeStyleColour(record)) {
            colour_.SetStyleColour(*colour);
            DebugLine("style colour %d %d %d", colour->red, colour->green, colour->blue);
        } else {
            DebugLine("short style colour record (%zu bytes) ignored", record.payload.size());
        }
    }
}

void LiveSession::HandleControl(const ControlMessage& message) {
    switch (Command(message.command)) {
        case Command::Greeting:
            DebugLine("greeting from the main program");
            break;
        case Command::StartSending:
            if (!sending_) {
                // Whatever is left in the window is old sound.
                analyzer_.Reset();
                silenceFed_ = kSilenceToFlush;
            }
            sending_ = true;
            capture_->Start();
            capture_->SetCorked(false);
            break;
        case Command::StopSending:
            sending_ = false;
            capture_->SetCorked(true);
            break;
        case Command::ResetAnalysis:
            analyzer_.Reset();
            silenceFed_ = kSilenceToFlush;
            break;
        case Command::ReleaseServer:
            capture_->Release();
            break;
        case Command::Exit:
            DebugLine("asked to exit");
            Quit(0);
            break;
        case Command::ExternalRed:
        case Command::ExternalGreen:
        case Command::ExternalBlue:
            colour_.SetComponent(int(message.command) - int(Command::ExternalRed), message.value);
            break;
        default:
            DebugLine("unknown command %u ignored", message.command);
            break;
    }
}

void LiveSession::OnAudio(const float* samples, size_t frames) {
    if (!sending_ || quitting_)
        return;
    analyzer_.PushStereo(samples, frames);
    lastAudio_ = std::chrono::steady_clock::now();
    silenceFed_ = 0;
    // One frame per delivery at most, so a late large delivery does not
    // turn into a burst of frames.
    if (analyzer_.FramesSinceAnalysis() >= kMinHopFrames)
        EmitFrame();
}

void LiveSession::OnIdle(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* session = static_cast<LiveSession*>(self);
    session->OnIdleTick();
    const timeval next = InMs(kIdleTickMs);
    api->time_restart(event, &next);
}

void LiveSession::OnIdleTick() {
    if (!sending_ || quitting_ || silenceFed_ >= kSilenceToFlush)
        return;
    if (std::chrono::steady_clock::now() - lastAudio_ < kIdleAfter)
        return;
    // The output went quiet or was suspended, or the server went away.
    analyzer_.PushSilence(kIdleHopFrames);
    silenceFed_ += kIdleHopFrames;
    EmitFrame();
}

void LiveSession::EmitFrame() {
    const std::vector<uint8_t> records = EncodeFrameRecords(analyzer_.Analyze(), colour_);
    if (!writer_.Queue(records)) {
        const size_t dropped = writer_.DroppedRecords();
        if (dropped == 1 || dropped % 500 == 0)
            DebugLine("the main program is not reading; %zu frames dropped", dropped);
    }
    FlushOutput();
}

void LiveSession::OnStdout(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
    static_cast<LiveSession*>(self)->FlushOutput();
}

void LiveSession::FlushOutput() {
    switch (writer_.Flush(STDOUT_FILENO)) {
        case RecordWriter::FlushResult::Done:
            api_->io_enable(stdoutEvent_, PA_IO_EVENT_NULL);
            break;
        case RecordWriter::FlushResult::WouldBlock:
            api_->io_enable(stdoutEvent_, PA_IO_EVENT_OUTPUT);
            break;
        case RecordWriter::FlushResult::Closed:
            DebugLine("stdout closed: the main program has gone");
            Quit(0);
            break;
        case RecordWriter::FlushResult::Failed:
            ErrorLine("cannot write to stdout");
            Quit(1);
            break;
    }
}

void LiveSession::OnSignal(pa_mainloop_api*, pa_signal_event*, int signal, void* self) {
    DebugLine("signal %d: exiting", signal);
    static_cast<LiveSession*>(self)->Quit(0);
}

}  // namespace audiorecord
