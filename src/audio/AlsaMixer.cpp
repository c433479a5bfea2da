/*
 * Drives one ALSA simple mixer. Open attaches the device, loads its elements, keeps the name and
 * index of the chosen microphone and monitoring elements, and watches the mixer's poll descriptors
 * with QSocketNotifiers. Every read or write looks the element up again through Element and maps
 * raw steps to a 0..1 scalar: through the decibel curve when the element reports a usable dB
 * range, else linearly over the raw range. HandleEvents runs when a descriptor becomes readable;
 * it either processes the events and emits Changed, or, on a descriptor error or failed handling,
 * closes the mixer and emits Lost. After Close the names are empty, so every path reports
 * kAudioNotSupported.
 */
#include "audio/AlsaMixer.h"

#include "audio/AudioTypes.h"
#include "audio/MappedVolume.h"
#include "platform/Debug.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <QSocketNotifier>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace audio {

namespace {

// Reads use only this channel, while writes use the _all setters, so a stereo element gets one
// value on every channel and the left one stands for all of them.
constexpr auto kChannel = SND_MIXER_SCHN_FRONT_LEFT;  // also the mono channel

bool Capture(AlsaMixer::Path path) {
    return path == AlsaMixer::Path::Microphone;
}

// Raw step limits, plus decibel limits in hundredths of a decibel; hasDb is true only when ALSA
// reported a dB range that is not empty.
struct Range {
    long minRaw = 0, maxRaw = 0;
    bool hasDb = false;
    long minDb = 0, maxDb = 0;
};

Range RangeOf(snd_mixer_elem_t* e, bool capture) {
    Range r;
    if (capture) {
        snd_mixer_selem_get_capture_volume_range(e, &r.minRaw, &r.maxRaw);
        r.hasDb = snd_mixer_selem_get_capture_dB_range(e, &r.minDb, &r.maxDb) == 0;
    } else {
        snd_mixer_selem_get_playback_volume_range(e, &r.minRaw, &r.maxRaw);
        r.hasDb = snd_mixer_selem_get_playback_dB_range(e, &r.minDb, &r.maxDb) == 0;
    }
    // A range with minDb >= maxDb leaves nothing to interpolate over, so such elements fall back
    // to the linear raw mapping.
    r.hasDb = r.hasDb && r.minDb < r.maxDb;
    return r;
}

// Converts one raw step to hundredths of a decibel; a failed ask counts as kDbGainMute.
long RawDb(snd_mixer_elem_t* e, bool capture, long raw) {
    long dB = 0;
    const int err = capture ? snd_mixer_selem_ask_capture_vol_dB(e, raw, &dB)
                            : snd_mixer_selem_ask_playback_vol_dB(e, raw, &dB);
    return err == 0 ? dB : kDbGainMute;
}

// The decibel curve is preferred whenever it exists, so levels follow loudness rather than raw
// step counts.
double ScalarOfRaw(snd_mixer_elem_t* e, bool capture, const Range& r, long raw) {
    if (r.hasDb)
        return ScalarFromDb(RawDb(e, capture, raw), r.minDb, r.maxDb);
    return ScalarFromRaw(raw, r.minRaw, r.maxRaw);
}

// ALSA prints its errors to stderr; they go to the debug output instead.
void AlsaErrorToDebug(const char* file, int line, const char* function, int err, const char* fmt,
                      ...) {
    // vsnprintf truncates longer ALSA messages to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // The ALSA error text is appended only when err is non-zero, e.g. ": No such device".
    platform::DebugLine(
        QStringLiteral("audio: ALSA %1:%2 (%3) %4%5")
            .arg(QString::fromLocal8Bit(file))
            .arg(line)
            .arg(QString::fromLocal8Bit(function), QString::fromLocal8Bit(text),
                 err ? QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(err))
                     : QString()));
}

}  // namespace

AlsaMixer::AlsaMixer() {
    // The handler is global to the ALSA library, so it is installed once per process and later
    // mixers do not install it again.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(AlsaErrorToDebug); });
}

AlsaMixer::~AlsaMixer() {
    Close();
}

bool AlsaMixer::Open(const QString& device, QString* error) {
    // Reopening releases the previous mixer and notifiers first, so a failed Open leaves the
    // object closed.
    Close();
    snd_mixer_t* m = nullptr;
    const QByteArray name = device.toLocal8Bit();
    int err = snd_mixer_open(&m, 0);
    // The chain stops at the first failing step and err keeps that step's negative code for the
    // message; load runs only after attach and register succeed.
    if (err == 0 && (err = snd_mixer_attach(m, name.constData())) == 0 &&
        (err = snd_mixer_selem_register(m, nullptr, nullptr)) == 0)
        err = snd_mixer_load(m);
    if (err < 0) {
        // A handle from a successful snd_mixer_open must be closed even when a later step failed.
        if (m)
            snd_mixer_close(m);
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(device, QString::fromLocal8Bit(snd_strerror(err)));
        return false;
    }
    // mixer_ must be set before Elements, which returns an empty list without it.
    mixer_ = m;
    const std::vector<MixerElementInfo> elements = Elements();
    const ElementChoice choice = ChooseElements(elements);
    // A negative index means no suitable element; the name then stays empty, so Element returns
    // null and that path reports not supported.
    if (choice.microphone >= 0) {
        microphone_ = elements[size_t(choice.microphone)].name;
        microphoneIndex_ = elements[size_t(choice.microphone)].index;
    }
    if (choice.monitoring >= 0) {
        monitoring_ = elements[size_t(choice.monitoring)].name;
        monitoringIndex_ = elements[size_t(choice.monitoring)].index;
    }
    platform::DebugLine(QStringLiteral("audio: mixer %1, microphone \"%2\", monitoring \"%3\"")
                            .arg(device, microphone_, monitoring_));
    // Only an open mixer gets notifiers, so Changed and Lost are never emitted before a successful
    // Open.
    WatchDescriptors();
    return true;
}

void AlsaMixer::Close() {
    // Deletes the notifiers at once; HandleEvents first drops them with later=true, so by the time
    // it calls Close the list is already empty.
    DropNotifiers(false);
    if (mixer_)
        snd_mixer_close(mixer_);
    mixer_ = nullptr;
    microphone_.clear();
    monitoring_.clear();
    // Clearing names and indexes makes Element return null for both paths until the next Open.
    microphoneIndex_ = monitoringIndex_ = 0;
}

std::vector<MixerElementInfo> AlsaMixer::Elements() const {
    std::vector<MixerElementInfo> list;
    if (!mixer_)
        return list;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
        // Inactive elements are left out, so ChooseElements can only pick active ones.
        if (!snd_mixer_selem_is_active(e))
            continue;
        MixerElementInfo info;
        info.name = QString::fromLocal8Bit(snd_mixer_selem_get_name(e));
        info.index = snd_mixer_selem_get_index(e);
        info.captureVolume = snd_mixer_selem_has_capture_volume(e);
        info.captureSwitch = snd_mixer_selem_has_capture_switch(e);
        info.playbackVolume = snd_mixer_selem_has_playback_volume(e);
        info.playbackSwitch = snd_mixer_selem_has_playback_switch(e);
        list.push_back(info);
    }
    return list;
}

snd_mixer_elem_t* AlsaMixer::Element(Path path) const {
    const QString& name = Capture(path) ? microphone_ : monitoring_;
    if (!mixer_ || name.isEmpty())
        return nullptr;
    // Looked up by id each time: element pointers die with removal events.
    snd_mixer_selem_id_t* id = nullptr;
    // The id lives on this function's stack and is freed on return; only the found element pointer
    // is returned.
    snd_mixer_selem_id_alloca(&id);
    const QByteArray n = name.toLocal8Bit();
    snd_mixer_selem_id_set_name(id, n.constData());
    // The index tells apart elements that share a name, such as two "Mic" controls.
    snd_mixer_selem_id_set_index(id, Capture(path) ? microphoneIndex_ : monitoringIndex_);
    return snd_mixer_find_selem(mixer_, id);
}

bool AlsaMixer::HasLevel(Path path) const {
    // Only checks that the chosen element still exists, not which volume controls it has.
    return Element(path) != nullptr;
}

bool AlsaMixer::HasSwitch(Path path) const {
    snd_mixer_elem_t* e = Element(path);
    return e && (Capture(path) ? snd_mixer_selem_has_capture_switch(e)
                               : snd_mixer_selem_has_playback_switch(e));
}

int AlsaMixer::ReadLevel(Path path, double* scalar) const {
    snd_mixer_elem_t* e = Element(path);
    if (!e)
        return kAudioNotSupported;
    const bool capture = Capture(path);
    long raw = 0;
    // A failure here is a device error, unlike a missing element, which is not supported.
    const int err = capture ? snd_mixer_selem_get_capture_volume(e, kChannel, &raw)
                            : snd_mixer_selem_get_playback_volume(e, kChannel, &raw);
    if (err < 0)
        return kAudioDeviceError;
    *scalar = ScalarOfRaw(e, capture, RangeOf(e, capture), raw);
    return kAudioOk;
}

int AlsaMixer::WriteLevel(Path path, double scalar) {
    snd_mixer_elem_t* e = Element(path);
    if (!e)
        return kAudioNotSupported;
    // NaN, infinities and values outside 0..1 are rejected before anything reaches ALSA.
    if (!std::isfinite(scalar) || scalar < 0 || scalar > 1)
        return kAudioBadValue;
    const bool capture = Capture(path);
    const Range r = RangeOf(e, capture);
    // The linear result is kept when there is no dB range, and for scalar 0.
    long raw = RawFromScalar(scalar, r.minRaw, r.maxRaw);
    if (r.hasDb && scalar > 0) {
        // The raw steps on either side of the curve's decibel value; the one
        // whose scalar is nearer wins, so a read gives back what was written.
        const long dB = DbFromScalar(scalar, r.minDb, r.maxDb);
        // The ask calls' results are not checked, so a failing call leaves the range ends as
        // candidates.
        long below = r.minRaw, above = r.maxRaw;
        if (capture) {
            snd_mixer_selem_ask_capture_dB_vol(e, dB, -1, &below);
            snd_mixer_selem_ask_capture_dB_vol(e, dB, 1, &above);
        } else {
            snd_mixer_selem_ask_playback_dB_vol(e, dB, -1, &below);
            snd_mixer_selem_ask_playback_dB_vol(e, dB, 1, &above);
        }
        const double dBelow = std::fabs(ScalarOfRaw(e, capture, r, below) - scalar);
        const double dAbove = std::fabs(ScalarOfRaw(e, capture, r, above) - scalar);
        // On a tie the lower step wins.
        raw = dAbove < dBelow ? above : below;
    }
    const int err = capture ? snd_mixer_selem_set_capture_volume_all(e, raw)
                            : snd_mixer_selem_set_playback_volume_all(e, raw);
    return err < 0 ? kAudioDeviceError : kAudioOk;
}

int AlsaMixer::ReadMuted(Path path, bool* muted) const {
    // HasSwitch also proves the element exists, so e below is never null.
    if (!HasSwitch(path))
        return kAudioNotSupported;
    snd_mixer_elem_t* e = Element(path);
    int on = 0;
    const int err = Capture(path) ? snd_mixer_selem_get_capture_switch(e, kChannel, &on)
                                  : snd_mixer_selem_get_playback_switch(e, kChannel, &on);
    if (err < 0)
        return kAudioDeviceError;
    *muted = !on;  // the switch is "on" while sound passes
    return kAudioOk;
}

int AlsaMixer::WriteMuted(Path path, bool muted) {
    if (!HasSwitch(path))
        return kAudioNotSupported;
    snd_mixer_elem_t* e = Element(path);
    const int err = Capture(path) ? snd_mixer_selem_set_capture_switch_all(e, !muted)
                                  : snd_mixer_selem_set_playback_switch_all(e, !muted);
    return err < 0 ? kAudioDeviceError : kAudioOk;
}

int AlsaMixer::ReadDb(Path path, double* dB) const {
    snd_mixer_elem_t* e = Element(path);
    if (!e)
        return kAudioNotSupported;
    const bool capture = Capture(path);
    // Without a dB range the call is not supported, even though ALSA might still report a value.
    if (!RangeOf(e, capture).hasDb)
        return kAudioNotSupported;
    long value = 0;
    // ALSA reports hundredths of a decibel, e.g. -1250 becomes -12.5 dB.
    const int err = capture ? snd_mixer_selem_get_capture_dB(e, kChannel, &value)
                            : snd_mixer_selem_get_playback_dB(e, kChannel, &value);
    if (err < 0)
        return kAudioDeviceError;
    *dB = value / 100.0;
    return kAudioOk;
}

int AlsaMixer::ReadDbRange(Path path, double* minDb, double* maxDb) const {
    snd_mixer_elem_t* e = Element(path);
    if (!e)
        return kAudioNotSupported;
    const Range r = RangeOf(e, Capture(path));
    if (!r.hasDb)
        return kAudioNotSupported;
    // A muted minimum is shown as the lowest audible step.
    long low = r.minDb;
    // When the lowest step means mute, the next step's dB is shown instead; std::min keeps a
    // single-step range (minRaw == maxRaw) on that step.
    if (low == kDbGainMute)
        low = RawDb(e, Capture(path), std::min(r.minRaw + 1, r.maxRaw));
    *minDb = low / 100.0;
    *maxDb = r.maxDb / 100.0;
    return kAudioOk;
}

int AlsaMixer::ReadDbStep(Path path, double* step) const {
    double low = 0, high = 0;
    if (const int result = ReadDbRange(path, &low, &high); result != kAudioOk)
        return result;
    // ReadDbRange succeeded, so Element(path) is not null here.
    const Range r = RangeOf(Element(path), Capture(path));
    // Example: a shown range of -45 to 0 dB over raw steps 0..30 gives 1.5 dB per step; with no
    // steps the result is 0.
    const long steps = r.maxRaw - r.minRaw;
    *step = steps > 0 ? (high - low) / double(steps) : 0.0;
    return kAudioOk;
}

void AlsaMixer::DropNotifiers(bool later) {
    for (auto& n : notifiers_) {
        n->setEnabled(false);
        // A notifier whose activated signal is running must not be destroyed inside it, so it is
        // released and deleted later by the event loop; clear then drops the empty pointers.
        if (later)
            n.release()->deleteLater();
    }
    notifiers_.clear();
}

void AlsaMixer::WatchDescriptors() {
    DropNotifiers(false);
    // With zero descriptors or an error, no notifiers exist and no events are ever reported.
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    if (count <= 0)
        return;
    std::vector<pollfd> fds(static_cast<size_t>(count));
    // snd_mixer_poll_descriptors may fill fewer entries than asked; a negative result runs the
    // loop zero times.
    const int filled = snd_mixer_poll_descriptors(mixer_, fds.data(), unsigned(count));
    for (int i = 0; i < filled; ++i) {
        auto n = std::make_unique<QSocketNotifier>(fds[size_t(i)].fd, QSocketNotifier::Read);
        // The slot runs on the thread this object lives on, as the signals promise.
        connect(n.get(), &QSocketNotifier::activated, this, &AlsaMixer::HandleEvents);
        notifiers_.push_back(std::move(n));
    }
}

void AlsaMixer::HandleEvents() {
    if (!mixer_)
        return;
    // The descriptor set is queried afresh on each event, since it may have changed since
    // WatchDescriptors.
    const int count = snd_mixer_poll_descriptors_count(mixer_);
    std::vector<pollfd> fds(size_t(std::max(count, 0)));
    int filled = count > 0 ? snd_mixer_poll_descriptors(mixer_, fds.data(), unsigned(count)) : 0;
    filled = std::max(filled, 0);
    // Ask the descriptors what happened without blocking (a plugin may need
    // to translate its descriptor's readiness).
    if (filled > 0 && ::poll(fds.data(), nfds_t(filled), 0) < 0)
        filled = 0;
    unsigned short revents = 0;
    // revents stays 0 when poll failed or there were no descriptors, so only
    // snd_mixer_handle_events can then detect a loss.
    if (filled > 0)
        snd_mixer_poll_descriptors_revents(mixer_, fds.data(), unsigned(filled), &revents);
    // Any error, invalid or hang-up bit means the control device is gone.
    if (revents & (POLLERR | POLLNVAL | POLLHUP)) {
        platform::DebugLine(QStringLiteral("audio: mixer lost"));
        DropNotifiers(true);  // one of them is calling us
        Close();
        emit Lost();
        return;
    }
    // Handling the events updates the elements' cached values; a failure is treated like a lost
    // device.
    if (snd_mixer_handle_events(mixer_) < 0) {
        platform::DebugLine(QStringLiteral("audio: mixer events failed, mixer lost"));
        DropNotifiers(true);
        Close();
        emit Lost();
        return;
    }
    // Changed is emitted after every successful pass, even when no value actually changed.
    emit Changed();
}

}  // namespace audio
