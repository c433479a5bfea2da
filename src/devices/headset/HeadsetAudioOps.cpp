// The headset's audio: start-up, what the headset holds, the profile's
// settings sent to it, the panel reactions and the notices of the library.
#include "audio/LibraryRegistry.h"
#include "devices/headset/VelmoraRE6533Device.h"
#include "platform/Debug.h"

#include <algorithm>

namespace devices {

using namespace devices::headset;
using audio::PropertyValue;

namespace {

// Logs a refused step with the library's text for the result. Callers carry on after logging, so
// one refused property does not stop the rest.
void LogRefused(const char* what, int result) {
    platform::DebugLine(QStringLiteral("headset audio: %1 refused (%2)")
                            .arg(QLatin1String(what), audio::AudioResultText(result)));
}

}  // namespace

// --- Start-up and state ----------------------------------------------------------

int CVelmoraRE6533Device::StartAudio() {
    // Uses whichever library the registry currently holds. The callback captures this, so notices
    // reach OnAudioChange until audio_ is detached.
    const int r = audio_.Start(audio::LibraryRegistry::Instance().Current(),
                               [this](const audio::AudioChange& c) { OnAudioChange(c); });
    if (r != audio::kAudioOk) {
        audioStartFailed_ = true;
        platform::DebugLine(QStringLiteral("headset audio: library not started (%1)")
                                .arg(audio::AudioResultText(r)));
        // The main window is told only once per device object, however often start-up fails, while
        // audioStartFailed_ is set on every failure.
        if (!audioStartReported_) {
            audioStartReported_ = true;
            platform::Post(GetMainWindow(), kMessageAudioStartFailed, platform::WParam(r), 0);
        }
        // Availability is shown on failure too, so the panels reflect a library that did not
        // start.
        ShowAvailability();
        return kAudioRefused;
    }
    audioStartFailed_ = false;
    // With apply false, the profile's settings are not pushed at start-up; only the headset's
    // current state is read back.
    RefreshEndpoints(false);
    if (audio_.HasEndpoints())
        ReadAudioState();
    return kDone;
}

int CVelmoraRE6533Device::ReadAudioState() {
    if (!audio_.HasEndpoints())
        return kNothingDone;
    const AudioReadings r = audio_.ReadAll();
    // Only fields that read back are copied, so a failed read keeps the previous setting. The
    // Select fields are 1 for on, the inverse of muted.
    if (r.micMuted) {
        micMuted_ = *r.micMuted;
        settings_.MicInSelect = micMuted_ ? 0 : 1;
    }
    if (r.micLevel)
        settings_.MicInValue = *r.micLevel;
    // The decibel values are always replaced, so they become empty when their reads fail.
    micDecibels_ = r.micDecibels;
    if (r.monitorMuted) {
        monitorMuted_ = *r.monitorMuted;
        settings_.MicMoniterSelect = monitorMuted_ ? 0 : 1;
    }
    if (r.monitorLevel)
        settings_.MicMoniterValue = *r.monitorLevel;
    monitorDecibels_ = r.monitorDecibels;
    for (int b = 0; b < kBandCount; ++b)
        if (r.bands[std::size_t(b)])
            bands_[std::size_t(b)] = *r.bands[std::size_t(b)];
    if (r.voiceOn)
        settings_.MagicEnable = *r.voiceOn ? 1 : 0;
    // The card always holds some voice; a profile that chose none keeps
    // none.
    if (r.voice && (IsVoice(settings_.MagicType) || !profileLoaded_))
        settings_.MagicType = *r.voice;
    // The panels are redrawn once, after every field has been updated.
    ShowAudioPanels();
    return kDone;
}

int CVelmoraRE6533Device::ApplyAudioSettings() {
    if (!audio_.HasEndpoints())
        return kNothingDone;
    // Levels before the switches, so nothing is heard at an old level.
    const struct {
        const char* what;
        int result;
    } steps[] = {
        {"microphone level", audio_.WriteLevel(false, settings_.MicInValue)},
        {"monitoring level", audio_.WriteLevel(true, settings_.MicMoniterValue)},
        {"microphone mute", audio_.WriteMuted(false, micMuted_)},
        {"monitoring mute", audio_.WriteMuted(true, monitorMuted_)},
        {"voice changer",
         audio_.Write("Enable_MAGICVOICE", PropertyValue::Int(settings_.MagicEnable))},
    };
    // All the writes in the table run while the table is built, in the listed order and before any
    // result is checked. This loop only logs the failures.
    for (const auto& s : steps)
        if (s.result != audio::kAudioOk)
            LogRefused(s.what, s.result);
    // With the voice changer on, the echo property is switched off, and the result of that write
    // is not checked.
    if (settings_.MagicEnable)
        audio_.Write("Enable_MICECHO", PropertyValue::Int(0));
    // A MagicType outside 1..kVoiceCount sends no selection. A valid one is sent 0-based, so voice
    // 2 is written as 1.
    if (IsVoice(settings_.MagicType))
        if (const int r =
                audio_.Write("MagicVoice_Selection", PropertyValue::Int(settings_.MagicType - 1));
            r != audio::kAudioOk)
            LogRefused("voice", r);
    if (const int r = SendBands(bands_); r != audio::kAudioOk)
        LogRefused("equaliser", r);
    return kDone;
}

int CVelmoraRE6533Device::SendBands(const Bands& bands) {
    // The equaliser is enabled first. Every band is written even after a failure, and the result
    // is the first failure among all the writes, or kAudioOk.
    int first = audio_.Write("Enable_EQ_GFX", PropertyValue::Int(1));
    for (int b = 0; b < kBandCount; ++b) {
        const QByteArray name = audio::EqSliderName(b).toLatin1();
        const int r = audio_.Write(name.constData(), PropertyValue::Int(bands[std::size_t(b)]));
        if (first == audio::kAudioOk)
            first = r;
    }
    return first;
}

Bands CVelmoraRE6533Device::BandsOfMode() {
    // In custom mode the bands come from the selected custom row, and an index outside the preset
    // names gives all-zero bands.
    if (settings_.EqType == kCustomMode) {
        const int k = settings_.CustomEqSeletIndex;
        if (k < 0 || k >= int(presetNames_.size()))
            return Bands{};
        return CheckedBands(profile_.GetCustomEqBands(k));
    }
    return CheckedBands(profile_.GetEqBands(settings_.EqType));
}

void CVelmoraRE6533Device::StoreSettings(bool save) {
    // Without a loaded profile nothing is stored, so changes exist only in settings_.
    if (!profileLoaded_)
        return;
    profile_.SetHeadsetSettings(settings_);
    // A false save lets the caller change more of the profile and then save it all with a single
    // SaveProfile.
    if (save)
        SaveProfile();
}

// --- Notices -----------------------------------------------------------------------

void CVelmoraRE6533Device::OnAudioChange(const audio::AudioChange& change) {
    switch (change.kind) {
        case audio::AudioChange::Kind::Endpoints:
            RefreshEndpoints(true);
            break;
        case audio::AudioChange::Kind::Property:
            OnPropertyChangedElsewhere(change);
            break;
        case audio::AudioChange::Kind::Features:
            ShowAvailability();
            break;
    }
}

void CVelmoraRE6533Device::RefreshEndpoints(bool apply) {
    const bool changed = audio_.SelectEndpoints();
    // Settings are pushed only when a notice brings new endpoints, a profile is loaded and the
    // channel is open. They are then read back, so settings_ matches what the headset holds.
    if (changed && apply && audio_.HasEndpoints() && profileLoaded_ && Channel().IsOpened()) {
        ApplyAudioSettings();
        ReadAudioState();
    }
    // Availability is refreshed even when the endpoints did not change.
    ShowAvailability();
}

void CVelmoraRE6533Device::OnPropertyChangedElsewhere(const audio::AudioChange& change) {
    // Only notices on the selected capture endpoint are handled.
    if (!audio_.IsCapture(change.endpoint))
        return;
    const QString& name = change.property;
    // An AA prefix marks the monitoring path; stripping it lets one comparison serve both paths.
    // For example, AAMuteControl becomes MuteControl with monitoring true.
    const bool monitoring = name.startsWith(QLatin1String("AA"));
    const QString plain = monitoring ? name.mid(2) : name;
    if (plain == QLatin1String("VolumeScalarControl")) {
        const std::optional<int> level = LevelOfScalar(change.value);
        // A scalar outside 0..1 is ignored and nothing is stored.
        if (!level)
            return;
        (monitoring ? settings_.MicMoniterValue : settings_.MicInValue) = *level;
        if (eqPanel_)
            monitoring ? eqPanel_->ShowMonitorLevel(*level) : eqPanel_->ShowMicLevel(*level);
    } else if (plain == QLatin1String("MuteControl")) {
        const std::optional<bool> muted = FlagOf(change.value);
        if (!muted)
            return;
        (monitoring ? monitorMuted_ : micMuted_) = *muted;
        (monitoring ? settings_.MicMoniterSelect : settings_.MicInSelect) = *muted ? 0 : 1;
        if (eqPanel_)
            monitoring ? eqPanel_->ShowMonitorOn(!*muted) : eqPanel_->ShowMicOn(!*muted);
    } else {
        // Other properties are ignored and nothing is stored.
        return;
    }
    // The profile takes the value changed through the notice, just as it does for a panel change.
    StoreSettings();
}

// --- Microphone and monitoring -------------------------------------------------------

int CVelmoraRE6533Device::SetMicLevel() {
    if (!eqPanel_)
        return kNothingDone;
    const int level = eqPanel_->GetMicLevelValue();
    // A slider value outside 0..kMaxLevel is ignored and nothing is written.
    if (level < 0 || level > kMaxLevel)
        return kNothingDone;
    const int r = audio_.WriteLevel(false, level);
    if (r != audio::kAudioOk) {
        LogRefused("microphone level", r);
        eqPanel_->ShowMicLevel(settings_.MicInValue);  // the level last applied
        return kAudioRefused;
    }
    // Decibels are read back from the headset after the write rather than computed here; a failed
    // read leaves the value empty.
    micDecibels_ = audio_.ReadDecibels(false);
    // settings_ changes only after a successful write, so on failure it still holds the level to
    // restore.
    settings_.MicInValue = level;
    StoreSettings();
    return kDone;
}

int CVelmoraRE6533Device::SetMonitorLevel() {
    if (!eqPanel_)
        return kNothingDone;
    const int level = eqPanel_->GetMonitorLevelValue();
    if (level < 0 || level > kMaxLevel)
        return kNothingDone;
    const int r = audio_.WriteLevel(true, level);
    if (r != audio::kAudioOk) {
        LogRefused("monitoring level", r);
        eqPanel_->ShowMonitorLevel(settings_.MicMoniterValue);
        return kAudioRefused;
    }
    monitorDecibels_ = audio_.ReadDecibels(true);
    settings_.MicMoniterValue = level;
    StoreSettings();
    return kDone;
}

int CVelmoraRE6533Device::ToggleMicMute(bool micOn) {
    // Mute is the inverse of the on switch. On failure the panel is reset from micMuted_, which
    // still holds the last successful state.
    const int r = audio_.WriteMuted(false, !micOn);
    if (r != audio::kAudioOk) {
        LogRefused("microphone mute", r);
        if (eqPanel_)
            eqPanel_->ShowMicOn(!micMuted_);  // what the headset still does
        return kAudioRefused;
    }
    micMuted_ = !micOn;
    settings_.MicInSelect = micOn ? 1 : 0;
    if (eqPanel_)
        eqPanel_->ShowMicOn(micOn);
    StoreSettings();
    return kDone;
}

int CVelmoraRE6533Device::ToggleMonitorMute(bool monitorOn) {
    // Follows the same order as ToggleMicMute: write first, and change the state and the panel
    // only on success.
    const int r = audio_.WriteMuted(true, !monitorOn);
    if (r != audio::kAudioOk) {
        LogRefused("monitoring mute", r);
        if (eqPanel_)
            eqPanel_->ShowMonitorOn(!monitorMuted_);
        return kAudioRefused;
    }
    monitorMuted_ = !monitorOn;
    settings_.MicMoniterSelect = monitorOn ? 1 : 0;
    if (eqPanel_)
        eqPanel_->ShowMonitorOn(monitorOn);
    StoreSettings();
    return kDone;
}

// --- Voice changer -------------------------------------------------------------------------

int CVelmoraRE6533Device::ToggleVoiceChanger() {
    if (!voicePanel_)
        return kNothingDone;
    const bool on = voicePanel_->IsVoiceChangerOn();
    // Unlike the microphone controls, the panel options and settings_ take the new state even when
    // the write is refused.
    voicePanel_->EnableVoiceOptions(on);
    if (const int r = audio_.Write("Enable_MAGICVOICE", PropertyValue::Int(on ? 1 : 0));
        r != audio::kAudioOk)
        LogRefused("voice changer", r);
    if (on)
        audio_.Write("Enable_MICECHO", PropertyValue::Int(0));
    settings_.MagicEnable = on ? 1 : 0;
    StoreSettings();
    return kDone;
}

int CVelmoraRE6533Device::SelectVoice(int voice) {
    if (!IsVoice(voice))
        return kNothingDone;
    // The 1-based voice is sent 0-based, so voice 3 is written as 2. A refused write is logged,
    // but the choice is still kept.
    if (const int r = audio_.Write("MagicVoice_Selection", PropertyValue::Int(voice - 1));
        r != audio::kAudioOk)
        LogRefused("voice", r);
    settings_.MagicType = voice;
    if (voicePanel_)
        voicePanel_->ShowVoice(voice);
    StoreSettings();
    return kDone;
}

// --- Equaliser -------------------------------------------------------------------------------

void CVelmoraRE6533Device::ShowBands(const Bands& bands) {
    if (!eqPanel_)
        return;
    for (int b = 0; b < kBandCount; ++b)
        eqPanel_->SetBandValue(b, bands[std::size_t(b)]);
}

int CVelmoraRE6533Device::SelectEqPreset(int mode) {
    // Modes 1..kCustomMode are valid. kCustomMode uses the selected custom preset, and every other
    // mode loads a fixed preset.
    if (!IsEqMode(mode))
        return kNothingDone;
    if (mode == kCustomMode) {
        settings_.EqType = kCustomMode;
        if (eqPanel_) {
            eqPanel_->ShowEqMode(kCustomMode);
            eqPanel_->EnableCustomEq(true);
        }
        // The bands come from the custom preset selected on the panel.
        ApplyCustomEqPreset();
        SaveProfile();
        return kDone;
    }
    // Built-in bands come from the fixed table rather than the profile, and are then written into
    // the profile's row for this mode.
    const Bands bands = BuiltInPreset(mode);
    bands_ = bands;
    ShowBands(bands);
    if (const int r = SendBands(bands); r != audio::kAudioOk)
        LogRefused("equaliser", r);
    settings_.EqType = mode;
    if (eqPanel_) {
        eqPanel_->ShowEqMode(mode);
        eqPanel_->EnableCustomEq(false);
    }
    // StoreSettings(false) holds off saving, so that one SaveProfile covers both the settings and
    // the bands.
    StoreSettings(false);
    profile_.SetEqBands(mode, ToList(bands));
    SaveProfile();
    return kDone;
}

int CVelmoraRE6533Device::ApplyCustomEqPreset() {
    if (!eqPanel_)
        return kNothingDone;
    const int k = eqPanel_->GetCustomPresetIndex();
    if (k < 0 || k >= int(presetNames_.size()))
        return kNothingDone;
    const Bands bands = CheckedBands(profile_.GetCustomEqBands(k));
    bands_ = bands;
    ShowBands(bands);
    if (const int r = SendBands(bands); r != audio::kAudioOk)
        LogRefused("equaliser", r);
    // The index is stored after the send, whatever the send returned.
    settings_.CustomEqSeletIndex = k;
    StoreSettings();
    return kDone;
}

int CVelmoraRE6533Device::SetEqBand(int band) {
    if (band < 0 || band >= kBandCount || !eqPanel_)
        return kNothingDone;
    // Moving any band switches to custom mode with no preset selected.
    if (settings_.EqType != kCustomMode) {
        settings_.EqType = kCustomMode;
        eqPanel_->ShowEqMode(kCustomMode);
        eqPanel_->SelectCustomPreset(-1);
        eqPanel_->EnableCustomEq(true);
    }
    const int value = eqPanel_->GetBandValue(band);
    const QByteArray name = audio::EqSliderName(band).toLatin1();
    // The panel value is clamped to the band range, then written to the headset only; bands_ and
    // the profile are not updated here.
    const int r = audio_.Write(name.constData(), PropertyValue::Int(ClampBand(value)));
    if (r != audio::kAudioOk) {
        LogRefused("equaliser band", r);
        return kAudioRefused;
    }
    return kDone;
}

int CVelmoraRE6533Device::SaveEqPreset() {
    if (!eqPanel_)
        return kEqPresetNothingToSave;
    // The typed name is trimmed and cut to kMaxPresetNameLength. An empty result overwrites the
    // selected preset instead of adding a new one.
    const QString name = PresetName(eqPanel_->GetPresetNameText());
    Bands bands{};
    for (int b = 0; b < kBandCount; ++b)
        bands[std::size_t(b)] = ClampBand(eqPanel_->GetBandValue(b));
    if (name.isEmpty()) {
        const int k = eqPanel_->GetCustomPresetIndex();
        if (k < 0 || k >= int(presetNames_.size()))
            return kEqPresetNothingToSave;
        bands_ = bands;
        settings_.CustomEqSeletIndex = k;
        StoreSettings(false);
        profile_.SetCustomEqBands(k, ToList(bands));
        SaveProfile();
        return kEqPresetSaved;
    }
    const int count = eqPanel_->GetCustomPresetCount();
    // Names are compared without regard to case, so Bass and bass clash.
    if (count >= kMaxCustomPresets)
        return kEqPresetListFull;
    for (int i = 0; i < count; ++i)
        if (eqPanel_->GetCustomPresetName(i).compare(name, Qt::CaseInsensitive) == 0)
            return kEqPresetNameExists;
    eqPanel_->AddCustomPresetName(name);
    presetNames_.push_back(name);
    bands_ = bands;
    // The new preset is the last entry, so its index is the count after adding minus one.
    const int k = eqPanel_->GetCustomPresetCount() - 1;
    eqPanel_->SelectCustomPreset(k);
    settings_.CustomEqSeletIndex = k;
    StoreSettings(false);
    profile_.SetCustomEqBands(k, ToList(bands));
    profile_.SetCustomEqNames(presetNames_);
    SaveProfile();
    return kEqPresetSaved;
}

int CVelmoraRE6533Device::DeleteEqPreset() {
    if (!eqPanel_)
        return kNothingDone;
    const int k = eqPanel_->GetCustomPresetIndex();
    if (k < 0 || k >= int(presetNames_.size()))
        return kNothingDone;
    // The panel entry and the profile's band row are removed first. presetNames_ is then rebuilt
    // from the panel, so all three keep the same order.
    eqPanel_->RemoveCustomPreset(k);
    // Names and band rows are paired by index: row k goes with name k.
    profile_.RemoveCustomEqBands(k);
    const int m = eqPanel_->GetCustomPresetCount();
    presetNames_.clear();
    for (int i = 0; i < m; ++i)
        presetNames_.push_back(eqPanel_->GetCustomPresetName(i));
    Bands bands{};
    // If presets remain, the first one is selected. If none remain, the equaliser falls back to
    // mode 1 and custom editing is disabled.
    if (m >= 1) {
        eqPanel_->SelectCustomPreset(0);
        settings_.CustomEqSeletIndex = 0;
        StoreSettings(false);
        bands = CheckedBands(profile_.GetCustomEqBands(0));
    } else {
        eqPanel_->ShowEqMode(1);
        settings_.EqType = 1;
        settings_.CustomEqSeletIndex = -1;
        StoreSettings(false);
        bands = CheckedBands(profile_.GetEqBands(1));
        eqPanel_->EnableCustomEq(false);
    }
    bands_ = bands;
    ShowBands(bands);
    profile_.SetCustomEqNames(presetNames_);
    SaveProfile();
    // The headset plays what the panel now shows.
    if (const int r = SendBands(bands); r != audio::kAudioOk)
        LogRefused("equaliser", r);
    return kDone;
}

}  // namespace devices
