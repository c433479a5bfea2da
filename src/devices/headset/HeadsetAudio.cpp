/*
 * Wraps a shared audio library for the headset. Start initialises the library and registers the
 * notice callback, and SelectEndpoints caches the playback and capture endpoints. Every Read or
 * Write goes through EndpointFor, which picks the cached endpoint for the property's direction.
 * The typed readers choose a property name for the microphone or the monitoring path, call Read,
 * and convert the value with the range checks from the values helpers. ReadAll gathers all of this
 * into one AudioReadings, and AvailabilityOf turns the library's feature table into panel flags
 * and note keys. Start must succeed and SelectEndpoints must run before any property can be
 * reached; until then reads report kAudioNotInitialised or kAudioNoEndpoint.
 */
#include "devices/headset/HeadsetAudio.h"

#include "audio/Properties.h"

namespace devices::headset {

using audio::PropertyValue;

namespace {

// Compares the presence flags first and an endpoint only when it is present, so whatever is left
// in an absent slot never counts as a change.
bool SameEndpoints(const audio::SelectedEndpoints& a, const audio::SelectedEndpoints& b) {
    return a.hasPlayback == b.hasPlayback && a.hasCapture == b.hasCapture &&
           (!a.hasPlayback || a.playback == b.playback) &&
           (!a.hasCapture || a.capture == b.capture);
}

// The monitoring path uses the microphone's property names with an AA prefix;
// OnPropertyChangedElsewhere strips that prefix to tell the two apart.
const char* LevelName(bool monitoring) {
    return monitoring ? "AAVolumeScalarControl" : "VolumeScalarControl";
}
const char* MuteName(bool monitoring) {
    return monitoring ? "AAMuteControl" : "MuteControl";
}
const char* DecibelName(bool monitoring) {
    return monitoring ? "AAVolumeControl" : "VolumeControl";
}

// Maps a feature reason to a note key for the panel, where an empty string means no note. Only
// NoControl takes its key from the caller, so each panel line can name the control it lacks.
QString NoteOf(audio::FeatureReason reason, const char* noControl) {
    switch (reason) {
        case audio::FeatureReason::Available:
            return QString();
        case audio::FeatureReason::NoCard:
            return QStringLiteral("hs_note_no_card");
        case audio::FeatureReason::NoControl:
            return QString::fromLatin1(noControl);
        case audio::FeatureReason::NoSoundServer:
            return QStringLiteral("hs_note_no_sound_server");
        case audio::FeatureReason::NoHeadsetSink:
            return QStringLiteral("hs_note_no_headset_sink");
        case audio::FeatureReason::NotImplemented:
            return QStringLiteral("hs_note_not_applied");
    }
    // Reached only for a reason value outside the listed enumerators.
    return QString();
}

}  // namespace

int HeadsetAudio::Start(std::shared_ptr<audio::HeadsetAudioLibrary> library,
                        audio::ChangeCallback onChange) {
    // Calling Start again with the same library returns at once and does not register the callback
    // again. A different library first detaches the old one.
    if (started_ && library == library_)
        return audio::kAudioOk;
    Detach();
    // After Detach, a null library leaves the object stopped.
    if (!library)
        return audio::kAudioNotInitialised;
    // The library is adopted only after its init succeeds, so a failed init leaves library_ null
    // and started_ false.
    const int r = library->ConfLibInit();
    if (r != audio::kAudioOk)
        return r;
    library_ = std::move(library);
    library_->RegisterCallbackFunction(std::move(onChange));
    started_ = true;
    // Endpoints are cleared rather than selected here, so the caller must call SelectEndpoints
    // afterwards.
    endpoints_ = {};
    return audio::kAudioOk;
}

void HeadsetAudio::Detach() {
    // Replaces the callback with an empty one before the pointer is dropped, so later notices no
    // longer reach this object.
    if (library_)
        library_->RegisterCallbackFunction({});
    library_.reset();
    started_ = false;
    endpoints_ = {};
}

bool HeadsetAudio::SelectEndpoints() {
    const audio::SelectedEndpoints before = endpoints_;
    // When stopped, the selection becomes empty, so a stopped object reports a change if it had
    // endpoints before.
    endpoints_ = started_ ? audio::SelectEndpoints(*library_) : audio::SelectedEndpoints{};
    return !SameEndpoints(before, endpoints_);
}

bool HeadsetAudio::IsCapture(const audio::EndpointRecord& endpoint) const {
    // An endpoint is identified by its id together with its list, so both are compared.
    return endpoints_.hasCapture && endpoint.id == endpoints_.capture.id &&
           endpoint.list == endpoints_.capture.list;
}

bool HeadsetAudio::IsPlayback(const audio::EndpointRecord& endpoint) const {
    return endpoints_.hasPlayback && endpoint.id == endpoints_.playback.id &&
           endpoint.list == endpoints_.playback.list;
}

int HeadsetAudio::EndpointFor(const char* name, audio::EndpointRecord* endpoint) const {
    if (!started_)
        return audio::kAudioNotInitialised;
    // The property table decides the direction: a property listed under kCaptureList goes to the
    // capture endpoint, and any other goes to playback.
    const audio::PropertyInfo* info = audio::FindProperty(QString::fromLatin1(name));
    if (!info)
        return audio::kAudioUnknownProperty;
    const bool capture = info->list == audio::kCaptureList;
    if (capture ? !endpoints_.hasCapture : !endpoints_.hasPlayback)
        return audio::kAudioNoEndpoint;
    *endpoint = capture ? endpoints_.capture : endpoints_.playback;
    return audio::kAudioOk;
}

int HeadsetAudio::Read(const char* name, PropertyValue* value) {
    audio::EndpointRecord endpoint;
    if (const int r = EndpointFor(name, &endpoint); r != audio::kAudioOk)
        return r;
    // Reads into a local so that *value is left untouched when the library fails.
    PropertyValue a;
    const int r = library_->PropertyControl(endpoint, QString::fromLatin1(name), &a, nullptr,
                                            audio::kPropertyRead);
    if (r == audio::kAudioOk)
        *value = a;
    return r;
}

int HeadsetAudio::Write(const char* name, const PropertyValue& value,
                        const std::optional<PropertyValue>& second) {
    audio::EndpointRecord endpoint;
    if (const int r = EndpointFor(name, &endpoint); r != audio::kAudioOk)
        return r;
    // Copied because PropertyControl takes a non-const pointer. The second value is passed only
    // when present and is null otherwise.
    PropertyValue a = value;
    return library_->PropertyControl(endpoint, QString::fromLatin1(name), &a,
                                     second ? &*second : nullptr, audio::kPropertyWrite);
}

std::optional<int> HeadsetAudio::ReadLevel(bool monitoring) {
    PropertyValue v;
    if (Read(LevelName(monitoring), &v) != audio::kAudioOk)
        return std::nullopt;
    // LevelOfScalar turns the 0..1 scalar into a level and yields nothing outside that range, so
    // an odd reading becomes no value rather than a wrong one.
    return LevelOfScalar(v);
}

std::optional<bool> HeadsetAudio::ReadMuted(bool monitoring) {
    PropertyValue v;
    if (Read(MuteName(monitoring), &v) != audio::kAudioOk)
        return std::nullopt;
    return FlagOf(v);
}

std::optional<double> HeadsetAudio::ReadDecibels(bool monitoring) {
    PropertyValue v;
    if (Read(DecibelName(monitoring), &v) != audio::kAudioOk)
        return std::nullopt;
    return v.AsNumber();
}

int HeadsetAudio::WriteLevel(bool monitoring, int level) {
    // The second value names the channel: all (-1) for the microphone, the
    // first (0) for the monitoring path.
    return Write(LevelName(monitoring), ScalarOfLevel(level),
                 PropertyValue::Int(monitoring ? 0 : -1));
}

int HeadsetAudio::WriteMuted(bool monitoring, bool muted) {
    // Mute is written as integer 1 or 0, with no channel value.
    return Write(MuteName(monitoring), PropertyValue::Int(muted ? 1 : 0));
}

AudioReadings HeadsetAudio::ReadAll() {
    AudioReadings r;
    PropertyValue v;
    // The decibel range is read for the debug view only.
    for (const char* name : {"GetMaxVol", "GetMinVol", "GetVolStep"})
        Read(name, &v);
    // The microphone values are read even when the range reads failed; each reader reports its own
    // failure as nothing.
    r.micDecibels = ReadDecibels(false);
    r.micMuted = ReadMuted(false);
    r.micLevel = ReadLevel(false);
    // The monitoring maximum serves as a probe. If it cannot be read, the other monitoring
    // properties are never queried and the monitoring fields stay empty.
    if (Read("GetAAMaxVol", &v) == audio::kAudioOk) {
        for (const char* name : {"GetAAMinVol", "GetAAVolStep"})
            Read(name, &v);
        r.monitorDecibels = ReadDecibels(true);
        r.monitorMuted = ReadMuted(true);
        r.monitorLevel = ReadLevel(true);
    }
    // A band that fails to read or is not numeric stays empty. A readable value is truncated
    // toward zero and clamped, so -3.7 becomes -3.
    for (int b = 0; b < kBandCount; ++b) {
        const QByteArray name = audio::EqSliderName(b).toLatin1();
        if (Read(name.constData(), &v) != audio::kAudioOk)
            continue;
        if (const std::optional<double> n = v.AsNumber())
            r.bands[std::size_t(b)] = ClampBand(int64_t(*n));
    }
    if (Read("Enable_MAGICVOICE", &v) == audio::kAudioOk)
        r.voiceOn = FlagOf(v);
    // The library counts voices from 0 while the settings use 1..kVoiceCount, so a read of 0
    // becomes voice 1; a result outside that range is dropped.
    if (Read("MagicVoice_Selection", &v) == audio::kAudioOk)
        if (const std::optional<int32_t> n = v.AsInt(); n && IsVoice(*n + 1))
            r.voice = *n + 1;
    return r;
}

AudioAvailability HeadsetAudio::Availability() const {
    // When the library is not started, the table stays value-initialised and is ignored, because
    // initFailed is then true.
    std::array<audio::FeatureSupport, audio::kFeatureCount> f{};
    if (started_)
        f = library_->GetFeatureSupport();
    return AvailabilityOf(f, !started_);
}

AudioAvailability AvailabilityOf(const std::array<audio::FeatureSupport, audio::kFeatureCount>& f,
                                 bool initFailed) {
    AudioAvailability a;
    if (initFailed) {
        a.equaliser = a.micLevel = a.micMute = a.monitoring = a.voice = false;
        a.equaliserNote = a.microphoneNote = a.voiceNote =
            QStringLiteral("hs_note_audio_not_started");
        return a;
    }
    const auto& eq = f[audio::kFeatureEqualiser];
    const auto& level = f[audio::kFeatureMicLevel];
    const auto& mute = f[audio::kFeatureMicMute];
    const auto& monitoring = f[audio::kFeatureMonitoring];
    const auto& voice = f[audio::kFeatureVoice];
    a.equaliser = eq.available;
    a.micLevel = level.available;
    a.micMute = mute.available;
    a.monitoring = monitoring.available;
    a.voice = voice.available;
    // Notes are set only for features that are unavailable; the note fields of available features
    // are left as constructed.
    if (!eq.available)
        a.equaliserNote = NoteOf(eq.reason, "hs_note_no_control");
    // One line for the microphone part: the first reason found.
    if (!level.available)
        a.microphoneNote = NoteOf(level.reason, "hs_note_no_mic_control");
    else if (!mute.available)
        a.microphoneNote = NoteOf(mute.reason, "hs_note_no_mute_control");
    else if (!monitoring.available)
        a.microphoneNote = NoteOf(monitoring.reason, "hs_note_no_sidetone_control");
    if (!voice.available)
        a.voiceNote = NoteOf(voice.reason, "hs_note_no_control");
    return a;
}

}  // namespace devices::headset
