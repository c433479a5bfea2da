#include "PulseCapture.h"

#include "Log.h"
#include "SpectrumAnalyzer.h"

#include <sys/time.h>

namespace audiorecord {
namespace {

constexpr int kRetryStreamMs = 500;

const pa_sample_spec kSampleSpec{PA_SAMPLE_FLOAT32NE, SpectrumAnalyzer::kSampleRate, 2};

void Unref(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

}  // namespace

PulseCapture::PulseCapture(pa_mainloop_api* api, AudioHandler onAudio)
    : api_(api), onAudio_(std::move(onAudio)) {}

PulseCapture::~PulseCapture() {
    Release();
    if (timer_)
        api_->time_free(timer_);
}

void PulseCapture::Start() {
    if (started_)
        return;
    started_ = true;
    Connect();
}

void PulseCapture::Release() {
    if (started_ && context_)
        DebugLine("releasing the sound server");
    started_ = false;
    DropContext();
    sinkName_.clear();
    reportedOutage_ = false;
}

void PulseCapture::SetCorked(bool corked) {
    corked_ = corked;
    if (Recording())
        Unref(pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr));
}

void PulseCapture::Connect() {
    DropContext();
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "NUVARO ZR7");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "nuvaro-zr7-audiorecord");
    context_ = pa_context_new_with_proplist(api_, "NUVARO ZR7 music light", props);
    pa_proplist_free(props);
    if (!context_) {
        ScheduleReconnect(kReconnectMs);
        return;
    }
    pa_context_set_state_callback(context_, &PulseCapture::OnContextState, this);
    pa_context_set_subscribe_callback(context_, &PulseCapture::OnSubscription, this);
    // Never start a server of our own: a desktop without one stays without.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (!reportedOutage_)
            DebugLine("no sound server (%s); trying again every 2 s",
                      pa_strerror(pa_context_errno(context_)));
        reportedOutage_ = true;
        ScheduleReconnect(kReconnectMs);
    }
}

void PulseCapture::DropStream() {
    if (!stream_)
        return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY || state == PA_STREAM_CREATING)
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseCapture::DropContext() {
    DropStream();
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseCapture::ScheduleReconnect(int delayMs) {
    // Contexts and streams are replaced only from the timer, never inside
    // their own callbacks.
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(delayMs) * PA_USEC_PER_MSEC);
    // One timer serves every retry: a later request never postpones an
    // earlier one that is still pending.
    if (timerArmed_ && pa_timeval_cmp(&when, &timerDue_) >= 0)
        return;
    timerArmed_ = true;
    timerDue_ = when;
    if (timer_)
        api_->time_restart(timer_, &when);
    else
        timer_ = api_->time_new(api_, &when, &PulseCapture::OnTimer, this);
}

void PulseCapture::OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    capture->timerArmed_ = false;
    if (!capture->started_)
        return;
    if (capture->Ready()) {
        capture->ResolveDefaultSink();
        return;
    }
    // A connection under way reports its outcome through its state.
    if (capture->context_) {
        const pa_context_state_t state = pa_context_get_state(capture->context_);
        if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED &&
            state != PA_CONTEXT_UNCONNECTED)
            return;
    }
    capture->Connect();
}

void PulseCapture::OnContextState(pa_context* context, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (context != capture->context_)
        return;
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            DebugLine("connected to the sound server %s", pa_context_get_server(context));
            capture->reportedOutage_ = false;
            Unref(pa_context_subscribe(
                context,
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
                nullptr, nullptr));
            capture->ResolveDefaultSink();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (!capture->reportedOutage_)
                DebugLine("sound server lost or unreachable (%s); trying again every 2 s",
                          pa_strerror(pa_context_errno(context)));
            capture->reportedOutage_ = true;
            capture->sinkName_.clear();
            if (capture->started_)
                capture->ScheduleReconnect(kReconnectMs);
            break;
        default:
            break;
    }
}

void PulseCapture::OnSubscription(pa_context* context, pa_subscription_event_type_t type, uint32_t,
                                  void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (context != capture->context_)
        return;
    const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const unsigned change = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // A new default output shows as a server change; a sink coming or going
    // may make another one the default. Volume changes of sinks are ignored.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
        (facility == PA_SUBSCRIPTION_EVENT_SINK && change != PA_SUBSCRIPTION_EVENT_CHANGE))
        capture->ResolveDefaultSink();
}

void PulseCapture::ResolveDefaultSink() {
    if (Ready())
        Unref(pa_context_get_server_info(context_, &PulseCapture::OnServerInfo, this));
}

void PulseCapture::OnServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (context != capture->context_)
        return;
    const std::string name = info && info->default_sink_name ? info->default_sink_name : "";
    if (name.empty()) {
        if (capture->stream_ || !capture->sinkName_.empty())
            DebugLine("no default output; waiting for one");
        capture->DropStream();
        capture->sinkName_.clear();
        // Servers do not always announce the default they fall back to
        // (PipeWire's pulse server computes it without a server event), so
        // ask again until there is one.
        capture->ScheduleReconnect(kReconnectMs);
        return;
    }
    // Already recording (or about to record) this output. A stream that has
    // failed does not count: it is only waiting for the timer to replace it.
    if (name == capture->sinkName_ && capture->StreamAlive())
        return;
    capture->sinkName_ = name;
    Unref(pa_context_get_sink_info_by_name(context, name.c_str(), &PulseCapture::OnSinkInfo, self));
}

void PulseCapture::OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (context != capture->context_)
        return;
    if (eol < 0) {
        // The sink went away between the two questions; ask again soon.
        capture->sinkName_.clear();
        capture->ScheduleReconnect(kRetryStreamMs);
        return;
    }
    if (eol > 0) {
        // No usable answer came (PipeWire's pulse server answers a sink
        // that has just gone with an empty list, not an error): try again
        // soon rather than wait for an event that may never come.
        if (!capture->StreamAlive())
            capture->ScheduleReconnect(kRetryStreamMs);
        return;
    }
    if (!info || !info->name || !info->monitor_source_name)
        return;
    if (capture->sinkName_ != info->name)
        return;  // the default changed again meanwhile; a newer answer follows
    capture->OpenStream(info->name, info->monitor_source_name);
}

void PulseCapture::OpenStream(const std::string& sinkName, const std::string& monitorName) {
    DropStream();
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    stream_ = pa_stream_new(context_, "Music light levels", &kSampleSpec, &map);
    if (!stream_) {
        ScheduleReconnect(kReconnectMs);
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseCapture::OnStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseCapture::OnStreamRead, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize =
        uint32_t(pa_usec_to_bytes(pa_usec_t(kFragmentMs) * PA_USEC_PER_MSEC, &kSampleSpec));
    // Recording a monitor must not keep an idle output (and its sound card)
    // awake; a suspended output just delivers nothing. The server is not to
    // move the stream on its own (servers differ there): following the
    // default output is done here, the same way on every server.
    int flags =
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND | PA_STREAM_DONT_MOVE;
    if (corked_)
        flags |= PA_STREAM_START_CORKED;
    if (pa_stream_connect_record(stream_, monitorName.c_str(), &attr, pa_stream_flags_t(flags)) <
        0) {
        DebugLine("cannot record %s: %s", monitorName.c_str(),
                  pa_strerror(pa_context_errno(context_)));
        DropStream();
        sinkName_.clear();
        ScheduleReconnect(kReconnectMs);
        return;
    }
    DebugLine("recording the monitor of %s (%s)", sinkName.c_str(), monitorName.c_str());
}

void PulseCapture::OnStreamState(pa_stream* stream, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (stream != capture->stream_)
        return;
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // The cork state may have changed while the stream was created.
            Unref(pa_stream_cork(stream, capture->corked_ ? 1 : 0, nullptr, nullptr));
            if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream))
                DebugLine("recording with %u-byte fragments", attr->fragsize);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            // The monitored output was removed, or the server dropped us.
            DebugLine("recording stopped: %s",
                      pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
            capture->sinkName_.clear();
            capture->ScheduleReconnect(kRetryStreamMs);
            break;
        default:
            break;
    }
}

void PulseCapture::OnStreamRead(pa_stream* stream, size_t, void* self) {
    auto* capture = static_cast<PulseCapture*>(self);
    if (stream != capture->stream_)
        return;
    capture->ReadStream();
}

void PulseCapture::ReadStream() {
    while (stream_ && pa_stream_readable_size(stream_) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            return;
        // data is null for a hole in the stream: nothing to analyse.
        if (data)
            onAudio_(static_cast<const float*>(data), bytes / pa_frame_size(&kSampleSpec));
        pa_stream_drop(stream_);
    }
}

}  // namespace audiorecord
