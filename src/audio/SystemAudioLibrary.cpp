/*
 * Provides the headset library on the ALSA mixer, a PipeWire equaliser and a store of kept values,
 * and reports every change through PostChange. ConfLibInit must run first, with a QCoreApplication
 * present: it starts the card watch and the equaliser, then RescanCard finds the card, opens the
 * mixer and passes the card index to the equaliser. CreateDeviceList takes the snapshot that
 * GetDeviceCount and GetDeviceById read, and PropertyControl validates each call with CheckCall,
 * then hands it on by property group. Mixer changes made elsewhere are found by comparing reads
 * with mixerCache_. A failed mixer open is retried by a single-shot timer.
 */
#include "audio/SystemAudioLibrary.h"

#include "platform/Debug.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace audio {

namespace {

constexpr int kMixerRetryMs = 300;
// OpenMixer restarts the timer only while the failure count stays below this, so at most six
// failed opens in a row happen, 300 ms apart.
constexpr int kMixerRetries = 6;  // udev may grant access a moment after the node appears

// The four mixer values that can change elsewhere.
const char* const kWatchedMixerProperties[] = {"VolumeScalarControl", "MuteControl",
                                               "AAVolumeScalarControl", "AAMuteControl"};

// The card number is stored plus one in bits 16 and up, the list in bits 8-15 and the PCM in the
// low byte. For example, card 0, list 1, PCM 0 gives 0x10100. An id of 0 decodes through CardOfId
// to card -1, which never matches a card.
uint32_t EndpointId(int card, int list, int pcm) {
    return (uint32_t(card + 1) << 16) | (uint32_t(list) << 8) | uint32_t(pcm & 0xFF);
}

int CardOfId(uint32_t id) {
    return int(id >> 16) - 1;
}

// Only used for Microphone and Monitoring entries; any group other than Microphone maps to
// Monitoring.
AlsaMixer::Path PathOf(const PropertyInfo& info) {
    return info.group == PropertyGroup::Microphone ? AlsaMixer::Path::Microphone
                                                   : AlsaMixer::Path::Monitoring;
}

// Floats count as equal within 1e-4, so a level read back with slightly different rounding is not
// reported as a change. Other kinds are compared exactly.
bool SameValue(const PropertyValue& a, const PropertyValue& b) {
    if (a.GetKind() == PropertyValue::Kind::Float && b.GetKind() == PropertyValue::Kind::Float)
        return std::fabs(*a.AsNumber() - *b.AsNumber()) < 1e-4;
    return a == b;
}

}  // namespace

SystemAudioLibrary::SystemAudioLibrary(SystemAudioConfig config)
    : config_(std::move(config)), watch_(config_.devSnd) {
    mixerRetry_.setSingleShot(true);
    mixerRetry_.setInterval(kMixerRetryMs);
    connect(&mixerRetry_, &QTimer::timeout, this, [this] {
        // Opens only if a card is still known and nothing else has opened the mixer since the
        // timer started.
        if (card_ && !mixer_.IsOpen() && OpenMixer())
            PostChange({AudioChange::Kind::Features, {}, {}, {}});
    });
    connect(&watch_, &CardWatch::CardsChanged, this, &SystemAudioLibrary::RescanCard);
    // Mixer events refresh with notify on, so values changed by other programs are posted.
    connect(&mixer_, &AlsaMixer::Changed, this, [this] { RefreshMixerCache(true); });
    // The cache is dropped with the mixer, and the retry count is reset so a reset card gets the
    // full number of reopen attempts.
    connect(&mixer_, &AlsaMixer::Lost, this, [this] {
        mixerCache_.clear();
        PostChange({AudioChange::Kind::Features, {}, {}, {}});
        // Either the card went (the watch will say so) or it was reset.
        mixerRetries_ = 0;
        mixerRetry_.start();
    });
    connect(&equaliser_, &PipeWireEqualiser::StateChanged, this, [this] {
        PostChange({AudioChange::Kind::Features, {}, {}, {}});
    });
}

SystemAudioLibrary::~SystemAudioLibrary() {
    // Makes sure the equaliser is stopped (which gives the default output back) even when
    // ConfLibUnInit was never called.
    ConfLibUnInit();
}

int SystemAudioLibrary::ConfLibInit() {
    if (initialised_)
        return kAudioOk;
    QCoreApplication* app = QCoreApplication::instance();
    // The quit hook needs an application object; without one, init fails and nothing is started.
    if (!app)
        return kAudioNoEventLoop;
    // A watch that fails to start is not fatal: the card is still found by RescanCard and
    // CreateDeviceList.
    if (!watch_.Start())
        platform::DebugLine(QStringLiteral("audio: cannot watch %1; cards found at start only")
                                .arg(config_.devSnd));
    // An equaliser that fails to start is not fatal: EqualiserCall retries Start when the
    // equaliser is switched on.
    if (config_.equaliser) {
        QString error;
        if (!equaliser_.Start(&error))
            platform::DebugLine(
                QStringLiteral("audio: equaliser settings are kept only: %1").arg(error));
    }
    // Must be set before RescanCard, which returns early while uninitialised.
    initialised_ = true;
    // Whatever happens to the window, the default output goes back at quit.
    quitConnection_ =
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { ConfLibUnInit(); });
    RescanCard();
    return kAudioOk;
}

int SystemAudioLibrary::ConfLibUnInit() {
    if (!initialised_)
        return kAudioOk;
    // The timer is stopped before the mixer is closed and card_ is reset, so no retry reopens the
    // mixer after shutdown. The initialised_ guard makes a second call (such as aboutToQuit after
    // an explicit uninit) do nothing.
    disconnect(quitConnection_);
    initialised_ = false;
    watch_.Stop();
    mixerRetry_.stop();
    equaliser_.Stop();
    mixer_.Close();
    mixerCache_.clear();
    card_.reset();
    snapshot_[0].clear();
    snapshot_[1].clear();
    return kAudioOk;
}

void SystemAudioLibrary::RescanCard() {
    if (!initialised_)
        return;
    const std::optional<CardInfo> found = FindCard(config_.procAsound, config_.usbId);
    // The card counts as unchanged only if presence, index and both PCM lists all match.
    const bool same =
        found.has_value() == card_.has_value() &&
        (!found || (found->index == card_->index && found->playback == card_->playback &&
                    found->capture == card_->capture));
    if (same) {
        // When the card is unchanged, this only reopens a closed mixer, and not while a timed
        // retry is pending.
        if (card_ && !mixer_.IsOpen() && !mixerRetry_.isActive() && OpenMixer())
            PostChange({AudioChange::Kind::Features, {}, {}, {}});
        return;
    }
    // For a new or vanished card, the old mixer, cache and retries are dropped before card_
    // changes.
    mixer_.Close();
    mixerCache_.clear();
    mixerRetry_.stop();
    card_ = found;
    platform::DebugLine(card_ ? QStringLiteral("audio: headset card %1").arg(card_->index)
                              : QStringLiteral("audio: no headset card"));
    mixerRetries_ = 0;
    if (card_)
        OpenMixer();  // retries by itself
    // Passes -1 when the card is gone, so the equaliser can release its sink.
    equaliser_.SetCard(CardIndex());
    PostChange({AudioChange::Kind::Endpoints, {}, {}, {}});
    PostChange({AudioChange::Kind::Features, {}, {}, {}});
}

bool SystemAudioLibrary::OpenMixer() {
    // Callers make sure card_ is set. For card 2 with no configured device, this opens "hw:2".
    const QString device = config_.mixerDevice.isEmpty() ? QStringLiteral("hw:%1").arg(card_->index)
                                                         : config_.mixerDevice;
    QString error;
    if (!mixer_.Open(device, &error)) {
        platform::DebugLine(QStringLiteral("audio: mixer not opened: %1").arg(error));
        if (++mixerRetries_ < kMixerRetries)
            mixerRetry_.start();
        return false;
    }
    // Fills the cache without notifying, so opening the mixer is not reported as a round of
    // changes made elsewhere.
    RefreshMixerCache(false);
    return true;
}

std::vector<EndpointRecord> SystemAudioLibrary::EndpointsOf(const CardInfo& card, int list) const {
    std::vector<EndpointRecord> records;
    // Each PCM number of the chosen direction becomes one active endpoint.
    for (int pcm : list == kPlaybackList ? card.playback : card.capture) {
        EndpointRecord r;
        r.id = EndpointId(card.index, list, pcm);
        r.type = list == kPlaybackList ? kTypeHeadphones : kTypeMicrophone;
        r.list = uint32_t(list);
        r.state = kStateActive;
        records.push_back(r);
    }
    return records;
}

bool SystemAudioLibrary::EndpointPresent(const EndpointRecord& endpoint) const {
    // The id's card must be the current one and the list a valid direction, and the id must still
    // be among the card's current endpoints.
    if (!card_ || CardOfId(endpoint.id) != card_->index || endpoint.list > 1)
        return false;
    const auto now = EndpointsOf(*card_, int(endpoint.list));
    return std::any_of(now.begin(), now.end(),
                       [&](const EndpointRecord& r) { return r.id == endpoint.id; });
}

EndpointRecord SystemAudioLibrary::CaptureRecord() const {
    if (card_) {
        const auto capture = EndpointsOf(*card_, kCaptureList);
        if (!capture.empty())
            return capture.front();
    }
    // A default record when there is no capture endpoint. Its id decodes to card -1.
    return {};
}

int SystemAudioLibrary::CreateDeviceList() {
    if (!initialised_)
        return kAudioNotInitialised;
    // Rescans first, so the snapshot shows the card as it is now, not as the watch last saw it.
    RescanCard();
    // snapshot_ is indexed directly by the list constant.
    for (int list : {kPlaybackList, kCaptureList})
        snapshot_[list] = card_ ? EndpointsOf(*card_, list) : std::vector<EndpointRecord>();
    return kAudioOk;
}

int SystemAudioLibrary::GetDeviceCount(int list, int* count) {
    if (!initialised_)
        return kAudioNotInitialised;
    if (!count || (list != kPlaybackList && list != kCaptureList))
        return kAudioBadValue;
    *count = int(snapshot_[list].size());
    return kAudioOk;
}

int SystemAudioLibrary::GetDeviceById(int list, int index, EndpointRecord* record) {
    if (!initialised_)
        return kAudioNotInitialised;
    if (!record || (list != kPlaybackList && list != kCaptureList))
        return kAudioBadValue;
    if (index < 0 || size_t(index) >= snapshot_[list].size())
        return kAudioNoEndpoint;
    EndpointRecord r = snapshot_[list][size_t(index)];
    // A record of a card that left since the snapshot says so.
    if (!EndpointPresent(r))
        r.state = kStateNotPresent;
    *record = r;
    return kAudioOk;
}

int SystemAudioLibrary::PropertyControl(const EndpointRecord& endpoint, const QString& name,
                                        PropertyValue* a, const PropertyValue*, int access) {
    if (!initialised_)
        return kAudioNotInitialised;
    if (!a || (access != kPropertyRead && access != kPropertyWrite))
        return kAudioBadValue;
    const bool write = access == kPropertyWrite;
    const PropertyInfo* info = nullptr;
    PropertyValue value;
    // A write carries on with the normalised copy in value, so the mixer and equaliser always get
    // the property's own type. A read fills a.
    if (const int check = CheckCall(endpoint, name, write, a, &info, &value); check != kAudioOk)
        return check;
    // Checked after CheckCall, so a bad name is reported as unknown even on a missing endpoint.
    if (!EndpointPresent(endpoint))
        return kAudioNoEndpoint;
    switch (info->group) {
        case PropertyGroup::Microphone:
        case PropertyGroup::Monitoring:
            return MixerCall(*info, write, write ? &value : a);
        case PropertyGroup::Equaliser:
            return EqualiserCall(*info, write, write ? &value : a);
        case PropertyGroup::Kept:
            // Kept values are only stored; nothing applies them to the card.
            if (write)
                kept_.Write(name, value);
            else
                *a = kept_.Read(name);
            return kAudioOk;
        case PropertyGroup::Feature:
            *a = PropertyValue::List(FeatureFlags(GetFeatureSupport()));
            return kAudioOk;
    }
    return kAudioUnknownProperty;
}

int SystemAudioLibrary::MixerCall(const PropertyInfo& info, bool write, PropertyValue* a) {
    // Reads and writes both report not supported while the mixer is closed.
    if (!mixer_.IsOpen())
        return kAudioNotSupported;
    const QString name = QLatin1String(info.name);
    const AlsaMixer::Path path = PathOf(info);
    if (write) {
        // Both VolumeScalarControl names set the level, and both MuteControl names set the switch,
        // where any non-zero value means muted.
        const bool level = name.endsWith(QLatin1String("VolumeScalarControl"));
        const int result = level ? mixer_.WriteLevel(path, *a->AsNumber())
                                 : mixer_.WriteMuted(path, *a->AsInt() != 0);
        // What the card holds now is what a change elsewhere is compared with.
        if (result == kAudioOk)
            if (auto now = ReadMixerValue(name))
                mixerCache_[name] = *now;
        return result;
    }
    // low and high only take the bound of the range that is not wanted.
    double v = 0, low = 0, high = 0;
    int result = kAudioUnknownProperty;
    if (name.endsWith(QLatin1String("VolumeScalarControl")) ||
        name.endsWith(QLatin1String("MuteControl"))) {
        const std::optional<PropertyValue> now = ReadMixerValue(name);
        // A failed read of a control that exists is a device error; a missing control is reported
        // as not supported.
        if (!now) {
            const bool level = name.endsWith(QLatin1String("VolumeScalarControl"));
            const bool present = level ? mixer_.HasLevel(path) : mixer_.HasSwitch(path);
            return present ? kAudioDeviceError : kAudioNotSupported;
        }
        *a = *now;
        return kAudioOk;
    }
    if (name.endsWith(QLatin1String("VolumeControl"))) {
        result = mixer_.ReadDb(path, &v);
    } else if (name.endsWith(QLatin1String("MaxVol"))) {
        result = mixer_.ReadDbRange(path, &low, &v);
    } else if (name.endsWith(QLatin1String("MinVol"))) {
        result = mixer_.ReadDbRange(path, &v, &high);
    } else if (name.endsWith(QLatin1String("VolStep"))) {
        result = mixer_.ReadDbStep(path, &v);
    }
    if (result == kAudioOk)
        *a = PropertyValue::Float(float(v));
    return result;
}

std::optional<PropertyValue> SystemAudioLibrary::ReadMixerValue(const QString& name) const {
    // Picks the path by the "AA" prefix. This agrees with PathOf for every catalogue name that
    // reaches here.
    const AlsaMixer::Path path = name.startsWith(QLatin1String("AA")) ? AlsaMixer::Path::Monitoring
                                                                      : AlsaMixer::Path::Microphone;
    if (name.endsWith(QLatin1String("VolumeScalarControl"))) {
        double scalar = 0;
        if (mixer_.ReadLevel(path, &scalar) != kAudioOk)
            return std::nullopt;
        return PropertyValue::Float(float(scalar));
    }
    // Any name not ending in VolumeScalarControl is read as a mute switch: 1 muted, 0 not.
    bool muted = false;
    if (mixer_.ReadMuted(path, &muted) != kAudioOk)
        return std::nullopt;
    return PropertyValue::Int(muted ? 1 : 0);
}

void SystemAudioLibrary::RefreshMixerCache(bool notify) {
    for (const char* property : kWatchedMixerProperties) {
        const QString name = QLatin1String(property);
        const std::optional<PropertyValue> now = ReadMixerValue(name);
        // An unreadable value is skipped and keeps its old cache entry.
        if (!now)
            continue;
        const auto it = mixerCache_.find(name);
        // A name missing from the cache counts as changed.
        const bool changed = it == mixerCache_.end() || !SameValue(it->second, *now);
        mixerCache_[name] = *now;
        if (notify && changed) {
            platform::DebugLine(
                QStringLiteral("audio: %1 changed elsewhere to %2").arg(name, now->ToText()));
            // The change always names the capture record, also for the side-tone (AA) properties.
            PostChange({AudioChange::Kind::Property, CaptureRecord(), name, *now});
        }
    }
}

int SystemAudioLibrary::EqualiserCall(const PropertyInfo& info, bool write, PropertyValue* a) {
    // -1 for Enable_EQ_GFX; 0..9 for the sliders.
    const int band = EqSliderBand(QLatin1String(info.name));
    if (write) {
        if (band < 0) {
            const bool on = *a->AsInt() != 0;
            // PipeWire may have started since ConfLibInit.
            if (on && config_.equaliser && !equaliser_.Connected())
                equaliser_.Start(nullptr);
            equaliser_.SetEnabled(on);
        } else {
            // Copies all bands, changes one and sets them back together; CheckCall has already
            // limited the gain to -20..20.
            EqGains gains = equaliser_.Gains();
            gains[size_t(band)] = *a->AsInt();
            equaliser_.SetGains(gains);
        }
        // Equaliser writes always succeed, because the settings are kept even when PipeWire cannot
        // apply them.
        return kAudioOk;
    }
    *a = PropertyValue::Int(band < 0 ? (equaliser_.Enabled() ? 1 : 0)
                                     : equaliser_.Gains()[size_t(band)]);
    return kAudioOk;
}

std::array<FeatureSupport, kFeatureCount> SystemAudioLibrary::GetFeatureSupport() {
    std::array<FeatureSupport, kFeatureCount> s{};
    // Voice, noise cancelling and surround keep this NotImplemented result; nothing below changes
    // them.
    for (FeatureSupport& f : s)
        f = {false, FeatureReason::NotImplemented};
    const auto control = [&](bool present) {
        // A missing card outranks a missing control as the reason.
        if (!card_)
            return FeatureSupport{false, FeatureReason::NoCard};
        return present ? FeatureSupport{true, FeatureReason::Available}
                       : FeatureSupport{false, FeatureReason::NoControl};
    };
    using Path = AlsaMixer::Path;
    s[kFeatureMicLevel] = control(mixer_.IsOpen() && mixer_.HasLevel(Path::Microphone));
    s[kFeatureMicMute] = control(mixer_.IsOpen() && mixer_.HasSwitch(Path::Microphone));
    s[kFeatureMonitoring] = control(mixer_.IsOpen() && mixer_.HasLevel(Path::Monitoring));
    // Reasons are checked in order: no card, then no PipeWire server, then no output node for the
    // card.
    if (!card_)
        s[kFeatureEqualiser] = {false, FeatureReason::NoCard};
    else if (!equaliser_.Connected())
        s[kFeatureEqualiser] = {false, FeatureReason::NoSoundServer};
    else if (!equaliser_.HasHeadsetSink())
        s[kFeatureEqualiser] = {false, FeatureReason::NoHeadsetSink};
    else
        s[kFeatureEqualiser] = {true, FeatureReason::Available};
    return s;
}

}  // namespace audio
