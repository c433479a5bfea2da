// Records the monitor of the default output through libpulse's
// asynchronous API (PulseAudio and PipeWire's pulse server alike), on the
// caller's pa_mainloop:
// - asks for stereo float at 48 kHz in 20 ms fragments (ADJUST_LATENCY);
// - does not keep an idle output awake (a suspended output simply delivers
//   nothing, and nothing here waits for it);
// - follows a change of the default output to the new output's monitor;
// - reconnects every 2 s after the server goes away, never starting one.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstddef>
#include <functional>
#include <string>

namespace audiorecord {

class PulseCapture {
public:
    // Interleaved stereo float samples as the server delivers them.
    using AudioHandler = std::function<void(const float* samples, size_t frames)>;

    PulseCapture(pa_mainloop_api* api, AudioHandler onAudio);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects now and keeps reconnecting until Release().
    void Start();
    // Leaves the server; no reconnection until the next Start().
    void Release();
    // A corked stream stays connected but delivers nothing.
    void SetCorked(bool corked);

    bool Ready() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }
    bool Recording() const { return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }
    // A stream being created or recording (not one that failed or ended).
    bool StreamAlive() const {
        if (!stream_)
            return false;
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        return state == PA_STREAM_CREATING || state == PA_STREAM_READY ||
               state == PA_STREAM_UNCONNECTED;
    }
    // The sink whose monitor is recorded (empty when none).
    const std::string& SinkName() const { return sinkName_; }

    static constexpr int kReconnectMs = 2000;
    static constexpr int kFragmentMs = 20;

private:
    void Connect();
    void DropContext();
    void DropStream();
    void ScheduleReconnect(int delayMs);
    void ResolveDefaultSink();
    void OpenStream(const std::string& sinkName, const std::string& monitorName);
    void ReadStream();

    static void OnContextState(pa_context* context, void* self);
    static void OnSubscription(pa_context* context, pa_subscription_event_type_t type,
                               uint32_t index, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnStreamRead(pa_stream* stream, size_t bytes, void* self);
    static void OnTimer(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                        void* self);

    pa_mainloop_api* api_;
    AudioHandler onAudio_;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* timer_ = nullptr;
    bool timerArmed_ = false;  // timer_ is pending, due at timerDue_
    timeval timerDue_{};
    std::string sinkName_;  // the sink being recorded, or being looked up
    bool started_ = false;  // between Start() and Release()
    bool corked_ = true;
    bool reportedOutage_ = false;  // says "unreachable" once per outage
};

}  // namespace audiorecord
