/*
 * Emulates the headset's sound-card configuration library: two endpoints, a table of writable
 * property values, per-feature availability and injectable faults, all behind one mutex. Presence
 * comes from a callback; AttachSoundCard makes it follow the headset's cable on a bus, and a 100
 * ms timer turns presence changes into endpoint and feature notifications. Callers must run
 * ConfLibInit first, then CreateDeviceList to snapshot the endpoints that GetDeviceCount and
 * GetDeviceById read. PropertyControl validates a call and applies faults, then either stores a
 * write (saved as JSON when a storage folder is set) or computes a read. Each bus has at most one
 * card, kept in a process-wide attachment list.
 */
#include "sim/VirtualSoundCard.h"

#include "audio/LibraryRegistry.h"
#include "audio/MappedVolume.h"
#include "sim/VirtualBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

namespace sim {

using audio::EndpointRecord;
using audio::PropertyGroup;
using audio::PropertyInfo;
using audio::PropertyValue;

namespace {

// Sets how often CheckPresence runs while the card is initialised and a Qt application exists.
constexpr int kPresencePollMs = 100;
constexpr char kStateFileName[] = "headset-soundcard.json";

// These are the card's only endpoints; PropertyControl accepts calls only for these ids.
const EndpointRecord kPlayback{0x5A0000, audio::kTypeHeadphones, audio::kPlaybackList,
                               audio::kStateActive};
const EndpointRecord kCapture{0x5A0100, audio::kTypeMicrophone, audio::kCaptureList,
                              audio::kStateActive};

// Decibel ranges of the card's two level controls (hundredths), 64 steps each.
struct DbRange {
    long min, max;
};
// Mic level spans -30 dB to +12 dB and monitoring spans -40 dB to 0 dB. With 64 steps, the
// reported step is 42/64 = 0.65625 dB for the mic and 40/64 = 0.625 dB for monitoring.
constexpr DbRange kMicDb{-3000, 1200};
constexpr DbRange kMonitorDb{-4000, 0};
constexpr int kRawSteps = 64;

// Values a freshly plugged card holds; everything else starts at 0 (off, flat).
PropertyValue DefaultValue(const QString& name) {
    if (name == QLatin1String("VolumeScalarControl"))
        return PropertyValue::Float(0.8f);
    if (name == QLatin1String("AAVolumeScalarControl"))
        return PropertyValue::Float(0.5f);
    if (name == QLatin1String("AAMuteControl"))
        return PropertyValue::Int(1);
    // Unknown names and non-float properties start as integer 0.
    const PropertyInfo* info = audio::FindProperty(name);
    return info && info->kind == PropertyValue::Kind::Float ? PropertyValue::Float(0)
                                                            : PropertyValue::Int(0);
}

// Maps a property to the feature index that gates it; -1 means never gated, which covers the
// feature-availability list itself. Kept properties are sorted by name: voice effects first, then
// noise cancelling, and anything else counts as surround.
int FeatureOf(const PropertyInfo& info) {
    const QString name = QLatin1String(info.name);
    switch (info.group) {
        case PropertyGroup::Microphone:
            return name == QLatin1String("MuteControl") ? audio::kFeatureMicMute
                                                        : audio::kFeatureMicLevel;
        case PropertyGroup::Monitoring:
            return audio::kFeatureMonitoring;
        case PropertyGroup::Equaliser:
            return audio::kFeatureEqualiser;
        case PropertyGroup::Kept:
            if (name.contains(QLatin1String("MAGICVOICE")) ||
                name.contains(QLatin1String("MICECHO")) ||
                name.startsWith(QLatin1String("MagicVoice")))
                return audio::kFeatureVoice;
            if (name.contains(QLatin1String("ENC")))
                return audio::kFeatureNoiseCancelling;
            return audio::kFeatureSurround;
        case PropertyGroup::Feature:
            break;
    }
    return -1;
}

// Floats become JSON numbers; everything else is saved as its integer, or 0 when it has none.
QJsonValue ToJson(const PropertyValue& v) {
    if (v.GetKind() == PropertyValue::Kind::Float)
        return *v.AsNumber();
    return v.AsInt().value_or(0);
}

// The weak link from each bus to its card.
struct Attachment {
    // The bus is held weakly so the attachment does not keep it alive; the card is held strongly
    // until its bus is gone.
    std::weak_ptr<VirtualBus> bus;
    std::shared_ptr<VirtualSoundCard> card;
};
std::mutex attachmentsMutex;
std::vector<Attachment> attachments;

std::shared_ptr<VirtualSoundCard> FindAttachedLocked(const std::shared_ptr<VirtualBus>& bus) {
    // Entries whose bus has expired are dropped on every lookup.
    std::erase_if(attachments, [](const Attachment& a) { return a.bus.expired(); });
    for (const Attachment& a : attachments)
        if (a.bus.lock() == bus)
            return a.card;
    return nullptr;
}

}  // namespace

VirtualSoundCard::VirtualSoundCard(std::function<bool()> present) : present_(std::move(present)) {
    // Only writable properties get a stored value, which the values_.at calls in ReadLocked rely
    // on; the rest are computed on read.
    for (const PropertyInfo& p : audio::AllProperties())
        if (p.writable)
            values_[QLatin1String(p.name)] = DefaultValue(QLatin1String(p.name));
    // The timer is only set up here; ConfLibInit starts it.
    presenceTimer_.setInterval(kPresencePollMs);
    connect(&presenceTimer_, &QTimer::timeout, this, &VirtualSoundCard::CheckPresence);
}

VirtualSoundCard::~VirtualSoundCard() = default;

bool VirtualSoundCard::PresentLocked() const {
    // Without a callback the card is always present.
    return !present_ || present_();
}

int VirtualSoundCard::ConfLibInit() {
    std::lock_guard lock(mutex_);
    // An injected init failure wins even over an earlier successful init; otherwise a repeat init
    // changes nothing.
    if (initFails_)
        return audio::kAudioInjectedFailure;
    if (initialised_)
        return audio::kAudioOk;
    initialised_ = true;
    // Seeding the last presence keeps the first poll from reporting a change.
    lastPresent_ = PresentLocked();
    // QTimer needs a Qt event loop, so without an application object presence changes are never
    // polled.
    if (QCoreApplication::instance())
        presenceTimer_.start();
    return audio::kAudioOk;
}

int VirtualSoundCard::ConfLibUnInit() {
    std::lock_guard lock(mutex_);
    initialised_ = false;
    presenceTimer_.stop();
    return audio::kAudioOk;
}

void VirtualSoundCard::CheckPresence() {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        const bool present = PresentLocked();
        // Presence is tracked either way, but a change is only reported while initialised, and it
        // is posted after the lock is released.
        changed = initialised_ && present != lastPresent_;
        lastPresent_ = present;
    }
    if (changed) {
        PostChange({audio::AudioChange::Kind::Endpoints, {}, {}, {}});
        PostChange({audio::AudioChange::Kind::Features, {}, {}, {}});
    }
}

int VirtualSoundCard::CreateDeviceList() {
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return audio::kAudioNotInitialised;
    // The snapshot is taken now; later presence changes show up only through the state field that
    // GetDeviceById returns.
    const bool listed = PresentLocked() && !noEndpoints_;
    snapshot_[audio::kPlaybackList] =
        listed ? std::vector{kPlayback} : std::vector<EndpointRecord>{};
    snapshot_[audio::kCaptureList] = listed ? std::vector{kCapture} : std::vector<EndpointRecord>{};
    return audio::kAudioOk;
}

int VirtualSoundCard::GetDeviceCount(int list, int* count) {
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return audio::kAudioNotInitialised;
    if (!count || (list != audio::kPlaybackList && list != audio::kCaptureList))
        return audio::kAudioBadValue;
    *count = int(snapshot_[list].size());
    return audio::kAudioOk;
}

int VirtualSoundCard::GetDeviceById(int list, int index, EndpointRecord* record) {
    std::lock_guard lock(mutex_);
    if (!initialised_)
        return audio::kAudioNotInitialised;
    if (!record || (list != audio::kPlaybackList && list != audio::kCaptureList))
        return audio::kAudioBadValue;
    if (index < 0 || size_t(index) >= snapshot_[list].size())
        return audio::kAudioNoEndpoint;
    *record = snapshot_[list][size_t(index)];
    // A record from an older snapshot is marked not present once the card has gone or its
    // endpoints are hidden.
    if (!PresentLocked() || noEndpoints_)
        record->state = audio::kStateNotPresent;
    return audio::kAudioOk;
}

bool VirtualSoundCard::FeatureMissingFor(const PropertyInfo& info) const {
    const int feature = FeatureOf(info);
    // Properties without a gating feature (-1) are never missing.
    return feature >= 0 && !available_[feature];
}

int VirtualSoundCard::ReadLocked(const PropertyInfo& info, PropertyValue* a) const {
    const QString name = QLatin1String(info.name);
    // The feature property reads as one 0/1 flag per feature, in feature order.
    if (info.group == PropertyGroup::Feature) {
        std::vector<int32_t> flags;
        for (bool on : available_)
            flags.push_back(on ? 1 : 0);
        *a = PropertyValue::List(flags);
        return audio::kAudioOk;
    }
    // Stored values are returned as they were written.
    if (info.writable) {
        *a = values_.at(name);
        return audio::kAudioOk;
    }
    // The decibel reads follow the level on the card's curve.
    const bool monitoring = info.group == PropertyGroup::Monitoring;
    const DbRange range = monitoring ? kMonitorDb : kMicDb;
    double dB = 0;
    if (name.endsWith(QLatin1String("MaxVol"))) {
        dB = range.max / 100.0;
    } else if (name.endsWith(QLatin1String("MinVol"))) {
        dB = range.min / 100.0;
    } else if (name.endsWith(QLatin1String("VolStep"))) {
        dB = (range.max - range.min) / 100.0 / kRawSteps;
    } else {
        // Monitoring reads follow AAVolumeScalarControl and every other group follows
        // VolumeScalarControl. The range is in hundredths, hence the division.
        const auto level =
            values_.at(QLatin1String(monitoring ? "AAVolumeScalarControl" : "VolumeScalarControl"));
        dB = audio::DbFromScalar(*level.AsNumber(), range.min, range.max) / 100.0;
    }
    *a = PropertyValue::Float(float(dB));
    return audio::kAudioOk;
}

// The unnamed fourth argument is not used.
int VirtualSoundCard::PropertyControl(const EndpointRecord& endpoint, const QString& name,
                                      PropertyValue* a, const PropertyValue*, int access) {
    std::unique_lock lock(mutex_);
    if (!initialised_)
        return audio::kAudioNotInitialised;
    if (!a || (access != audio::kPropertyRead && access != audio::kPropertyWrite))
        return audio::kAudioBadValue;
    const bool write = access == audio::kPropertyWrite;
    const PropertyInfo* info = nullptr;
    PropertyValue value;
    // CheckCall validates the call and resolves info, plus the normalised value for writes. The
    // later checks run in a fixed order: endpoint, presence, feature, injected failure.
    int result = audio::CheckCall(endpoint, name, write, a, &info, &value);
    if (result == audio::kAudioOk) {
        // The endpoint must carry this card's id for its own list, so the capture id on the
        // playback list is refused.
        const bool ours =
            endpoint.id == (endpoint.list == audio::kPlaybackList ? kPlayback.id : kCapture.id);
        if (!ours || !PresentLocked() || noEndpoints_)
            result = audio::kAudioNoEndpoint;
        else if (FeatureMissingFor(*info))
            result = audio::kAudioNotSupported;
        else if (auto it = failNext_.find(name); it != failNext_.end() && it->second > 0) {
            if (--it->second == 0)
                failNext_.erase(it);
            result = audio::kAudioInjectedFailure;
        }
    }
    // Every write whose property resolved is logged, failed ones too. Successes log the normalised
    // value; failures log the caller's value.
    if (write && info) {
        if (result == audio::kAudioOk) {
            values_[name] = value;
            SaveLocked();
        }
        log_.push_back({name, result == audio::kAudioOk ? value : *a, result});
    }
    // Writes return only a status; reads fill *a from ReadLocked.
    if (result != audio::kAudioOk || write)
        return result;
    return ReadLocked(*info, a);
}

std::array<audio::FeatureSupport, audio::kFeatureCount> VirtualSoundCard::GetFeatureSupport() {
    std::lock_guard lock(mutex_);
    std::array<audio::FeatureSupport, audio::kFeatureCount> s{};
    const bool present = PresentLocked();
    // Absence overrides availability: without the card, every feature reports NoCard.
    for (int f = 0; f < audio::kFeatureCount; ++f) {
        if (!present)
            s[size_t(f)] = {false, audio::FeatureReason::NoCard};
        else if (!available_[f])
            s[size_t(f)] = {false, audio::FeatureReason::NoControl};
        else
            s[size_t(f)] = {true, audio::FeatureReason::Available};
    }
    return s;
}

void VirtualSoundCard::FailNextCall(const QString& property) {
    std::lock_guard lock(mutex_);
    // Calls accumulate: calling twice makes the next two matching calls fail.
    ++failNext_[property];
}

void VirtualSoundCard::SetInitFails(bool fails) {
    std::lock_guard lock(mutex_);
    initFails_ = fails;
}

void VirtualSoundCard::SetNoEndpoints(bool none) {
    std::lock_guard lock(mutex_);
    noEndpoints_ = none;
}

void VirtualSoundCard::SetFeatureAvailable(int feature, bool available) {
    {
        std::lock_guard lock(mutex_);
        // Out-of-range features are ignored without a notification; any valid call posts one, even
        // when nothing changed.
        if (feature < 0 || feature >= audio::kFeatureCount)
            return;
        available_[feature] = available;
    }
    PostChange({audio::AudioChange::Kind::Features, {}, {}, {}});
}

// Simulates another program changing a property: the value is normalised as a write would be, then
// stored, saved and announced, whether or not the card is initialised or present.
bool VirtualSoundCard::ChangeElsewhere(const QString& property, const PropertyValue& value) {
    const PropertyInfo* info = audio::FindProperty(property);
    if (!info || !info->writable)
        return false;
    const EndpointRecord endpoint = info->list == audio::kPlaybackList ? kPlayback : kCapture;
    PropertyValue normalised;
    if (audio::CheckCall(endpoint, property, true, &value, nullptr, &normalised) != audio::kAudioOk)
        return false;
    {
        std::lock_guard lock(mutex_);
        values_[property] = normalised;
        SaveLocked();
    }
    PostChange({audio::AudioChange::Kind::Property, endpoint, property, normalised});
    return true;
}

std::vector<VirtualSoundCard::LogEntry> VirtualSoundCard::WriteLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void VirtualSoundCard::ClearWriteLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

PropertyValue VirtualSoundCard::Value(const QString& property) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(property);
    // Unknown properties read as integer 0.
    return it == values_.end() ? PropertyValue::Int(0) : it->second;
}

QString VirtualSoundCard::DumpState() const {
    std::lock_guard lock(mutex_);
    QStringList lines;
    const bool present = PresentLocked();
    lines << QStringLiteral("sound card: %1%2")
                 .arg(present ? QStringLiteral("present")
                              : QStringLiteral("absent (cable unplugged)"),
                      noEndpoints_ ? QStringLiteral(", no endpoints") : QString());
    // Every property that reads successfully is listed: writable ones with their stored value, the
    // rest derived.
    for (const PropertyInfo& p : audio::AllProperties()) {
        PropertyValue v;
        if (ReadLocked(p, &v) == audio::kAudioOk)
            lines << QStringLiteral("%1 = %2").arg(QLatin1String(p.name), v.ToText());
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool VirtualSoundCard::SetStorageFolder(const QString& folder) {
    std::lock_guard lock(mutex_);
    // An empty folder stops saving and keeps the current values.
    if (folder.isEmpty()) {
        stateFile_.clear();
        return true;
    }
    if (!QDir().mkpath(folder))
        return false;
    stateFile_ = QDir(folder).absoluteFilePath(QLatin1String(kStateFileName));
    QFile file(stateFile_);
    // A missing file is not an error; values keep their defaults until the first save.
    if (!file.open(QIODevice::ReadOnly))
        return true;  // nothing kept yet
    // At most 64 KiB are read; invalid JSON yields an empty object and changes nothing.
    const QJsonObject state = QJsonDocument::fromJson(file.read(1 << 16)).object();
    // Only known properties with values in range are taken; the rest keep
    // their defaults.
    for (auto it = state.begin(); it != state.end(); ++it) {
        const PropertyInfo* info = audio::FindProperty(it.key());
        // Unknown, read-only and non-numeric entries are skipped.
        if (!info || !info->writable || !it.value().isDouble())
            continue;
        const double number = it.value().toDouble();
        // A whole number read as a float passes the integer check too.
        const PropertyValue raw = PropertyValue::Float(float(number));
        const EndpointRecord endpoint = info->list == audio::kPlaybackList ? kPlayback : kCapture;
        PropertyValue normalised;
        if (audio::CheckCall(endpoint, it.key(), true, &raw, nullptr, &normalised) ==
            audio::kAudioOk)
            values_[it.key()] = normalised;
    }
    return true;
}

// Writes the full value table. QSaveFile replaces the file only on a successful commit, so a
// failed save leaves the previous state.
void VirtualSoundCard::SaveLocked() const {
    if (stateFile_.isEmpty())
        return;
    QJsonObject state;
    for (const auto& [name, value] : values_)
        state.insert(name, ToJson(value));
    QSaveFile file(stateFile_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(state).toJson());
        file.commit();
    }
}

void AttachSoundCard(const std::shared_ptr<VirtualBus>& bus, const QString& storageFolder) {
    if (!bus)
        return;
    std::lock_guard lock(attachmentsMutex);
    // A bus that already has a card keeps it; only its storage folder is set again.
    std::shared_ptr<VirtualSoundCard> card = FindAttachedLocked(bus);
    if (!card) {
        std::weak_ptr<VirtualBus> weak = bus;
        // The card is present exactly while the bus is alive and its first headset has the cable
        // plugged.
        card = std::make_shared<VirtualSoundCard>([weak] {
            const auto b = weak.lock();
            VirtualDevice* headset = b ? b->Device(DeviceKind::Headset) : nullptr;
            return headset && headset->CablePlugged();
        });
        attachments.push_back({bus, card});
    }
    card->SetStorageFolder(storageFolder);
}

void InstallSoundCard(const std::shared_ptr<VirtualBus>& bus) {
    if (!bus)
        return;
    // If no card is attached, one is created without storage before being installed.
    std::shared_ptr<VirtualSoundCard> card = SoundCardOf(bus);
    if (!card) {
        AttachSoundCard(bus, QString());
        card = SoundCardOf(bus);
    }
    audio::LibraryRegistry::Instance().Install(card);
}

// This only removes the card from the registry; the attachment stays, so a later install reuses
// the same card and its values.
void UninstallSoundCard(const std::shared_ptr<VirtualBus>& bus) {
    if (const auto card = SoundCardOf(bus))
        audio::LibraryRegistry::Instance().Remove(card);
}

std::shared_ptr<VirtualSoundCard> SoundCardOf(const std::shared_ptr<VirtualBus>& bus) {
    std::lock_guard lock(attachmentsMutex);
    return FindAttachedLocked(bus);
}

}  // namespace sim
