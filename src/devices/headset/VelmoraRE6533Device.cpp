// The headset's model: profile, connection, settings block, the light frame
// to its LEDs, input usages.
#include "devices/headset/VelmoraRE6533Device.h"

#include "devices/LightInfoState.h"
#include "devices/headset/HeadsetProtocol.h"
#include "devices/light/PairLightEngine.h"
#include "platform/Debug.h"

#include <algorithm>

namespace devices {

using namespace devices::headset;

// The base class gets a pointer to profile_, a member of this object.
CVelmoraRE6533Device::CVelmoraRE6533Device()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Headset),
          FamilyTraits{kClassName, hid::kHeadset, false, "brixel_macro.config"}) {
    profile_.SetDeviceIndex(0);
    SetProfileRecord(&profile_);
}

CVelmoraRE6533Device::~CVelmoraRE6533Device() {
    // The streamer's worker calls into the channel, so it is stopped first, within
    // kThreadStopLimitMs, before the other threads stop and the audio library is detached.
    streamer_.Stop(std::chrono::milliseconds(kThreadStopLimitMs));
    StopThreads();
    audio_.Detach();
}

// --- Profile ------------------------------------------------------------------

int CVelmoraRE6533Device::LoadProfile() {
    // When the record does not load, the settings, names and bands keep their values.
    if (!LoadProfileRecord())
        return 0;
    LoadLightState();
    presetNames_ = profile_.GetCustomEqNames();
    // The names are loaded first because the check needs their count: with 2 names, a stored
    // custom preset index of 5 becomes -1.
    settings_ = CheckedSettings(profile_.GetHeadsetSettings(), int(presetNames_.size()));
    // A select value of 0 means muted.
    micMuted_ = settings_.MicInSelect == 0;
    monitorMuted_ = settings_.MicMoniterSelect == 0;
    // Computed after the check, since it reads the checked mode and custom preset index.
    bands_ = BandsOfMode();
    profileLoaded_ = true;
    // The headset gets the profile's audio settings and the page shows
    // what it then holds.
    if (audio_.HasEndpoints()) {
        ApplyAudioSettings();
        ReadAudioState();
    }
    return 1;
}

void CVelmoraRE6533Device::SetLightParams(const LightWords& words) {
    StoreLightWords(words);
    profile_.SetLightInfo(LightInfoFromState(lightState_));
}

std::optional<CVelmoraUSBDevice::LightLoad> CVelmoraRE6533Device::DoLoadLightState() {
    LightLoad load;
    load.state = LightStateFromInfo(profile_.GetLightInfo());
    load.colourTable = profile_.GetLightList();
    load.steps = profile_.GetLightEffect();
    const light::LightState& s = load.state;
    // These fields of the light state overwrite their bytes in the copy, so a later write sends
    // the loaded lighting while the bytes read from the headset stay.
    settingsCopy_[offset::kEffect] = s.effect;
    settingsCopy_[offset::kBrightness] = s.brightness;
    settingsCopy_[offset::kSpeed] = s.speed;
    settingsCopy_[offset::kColourful] = s.colourful;
    settingsCopy_[offset::kRed] = s.red;
    settingsCopy_[offset::kGreen] = s.green;
    settingsCopy_[offset::kBlue] = s.blue;
    return load;
}

// --- Connection and settings ------------------------------------------------------

int CVelmoraRE6533Device::DoOnDeviceOpened() {
    // The headset's buttons share the command collection: its input
    // interface is the command path, reading everything but the answers.
    if (Channel().IsOpened())
        AttachInputInterface(Channel().WiredInterface().DevicePath(), hid::kHeadset,
                             hid::ReportFilter::InputEvents());
    // A failed audio start-up is tried again on each open.
    if (audioStartFailed_)
        StartAudio();
    // Endpoints are looked up before LoadProfile, whose audio step runs only when HasEndpoints is
    // true.
    RefreshEndpoints(false);
    LoadProfile();
    // The block is read before anything is written: its last twelve bytes
    // are known only from the headset.
    const int result = ReadDeviceSettings();
    RefreshPage();
    StartLightThread();
    // Reset forgets the last frame taken, so the first frame on this connection is sent even if
    // its colours match the last one. Start does nothing if the worker already runs.
    streamer_.Reset();
    StartLedStreamer();
    return result;
}

int CVelmoraRE6533Device::DoReadDeviceSettings() {
    int profile = 0;
    SettingsBytes bytes{};
    const char* bad = nullptr;
    const int r = ReadActiveSettings(Channel(), &profile, &bytes, &bad);
    if (r == kBadDeviceValue)
        platform::DebugLine(QStringLiteral("headset settings: %1 out of range, nothing taken")
                                .arg(QLatin1String(bad)));
    // On failure the copy and copyConnection_ are left as they were, so a write on this connection
    // is still refused.
    if (r != kDone)
        return r;
    // The preset list is needed to turn the read effect id into an index.
    if (presets_.effectIds.empty())
        LoadLightPresets();
    previousCopy_ = settingsCopy_;
    settingsCopy_ = bytes;
    // An id the list does not have stays as read; the write then uses the
    // list's first effect.
    const int index = presets_.IndexOfEffectId(bytes[offset::kEffect]);
    if (index >= 0)
        settingsCopy_[offset::kEffect] = uint8_t(index);
    // The headset stores speed inverted. With 5 speeds a read of 1 becomes index 3.
    settingsCopy_[offset::kSpeed] = uint8_t(kSpeedCount - 1 - bytes[offset::kSpeed]);
    // Marks the copy as read on this connection, which is the test IsSettingsCopyCurrent makes
    // before a write.
    copyConnection_ = ConnectionNumber();
    SetActiveOnDeviceProfile(profile);
    return kDone;
}

int CVelmoraRE6533Device::DoWriteDeviceSettings(int profile, int, int, int, int) {
    if (!IsSettingsCopyCurrent()) {
        platform::DebugLine(
            QStringLiteral("headset settings: not read on this connection, nothing written"));
        return kNothingDone;
    }
    if (presets_.effectIds.empty())
        LoadLightPresets();
    if (presets_.effectIds.empty()) {
        platform::DebugLine(
            QStringLiteral("headset settings: no supported effects, nothing written"));
        return kNothingDone;
    }
    HeadsetSettingsBlock b = HeadsetSettingsBlock::Decode(settingsCopy_);
    // An index past the list's end sends the list's first effect.
    std::size_t effect = settingsCopy_[offset::kEffect];
    if (effect >= presets_.effectIds.size())
        effect = 0;
    // Ids are limited to 0..255 to fit the byte.
    b.effectId = uint8_t(std::clamp(presets_.effectIds[effect], 0, 255));
    b.brightness = uint8_t(std::min<int>(b.brightness, kBrightnessCount - 1));
    // Converted back to the headset's order: index 3 becomes 1. The index is limited to 0..4
    // first.
    b.inverseSpeed =
        uint8_t(kSpeedCount - 1 - std::min<int>(settingsCopy_[offset::kSpeed], kSpeedCount - 1));
    // The direction comes from the light state, not from the copy.
    b.direction = lightState_.direction;
    return WriteSettingsBlock(Channel(), profile, b.Encode());
}

void CVelmoraRE6533Device::OnInputUsage(int, uint16_t usage) {
    // Every usage other than the sync request is ignored.
    if (usage != kUsageSyncRequest)
        return;
    platform::DebugLine(QStringLiteral("接收到自动添加设备的同步信息要求"));
    RequestSettingsRead(kSyncRequestReadDelayMs);
}

// --- LEDs ---------------------------------------------------------------------------

bool CVelmoraRE6533Device::StartLedStreamer() {
    // The callbacks hold this channel pointer and run on the streamer's worker thread.
    hid::CommandChannel* channel = &Channel();
    return streamer_.Start(
        [channel](const LedReport& report) {
            // A report counts as sent only when SetOutputReport returns 1, so any other result
            // drops the rest of the frame.
            return channel->WiredInterface().SetOutputReport(report.data(), report.size()) == 1;
        },
        // Commands go first: a frame is not sent while an exchange runs.
        [channel] { return channel->IsOpened() && !channel->IsBusy(); });
}

void CVelmoraRE6533Device::OnLightTimer() {
    // The base tick runs first, then the rendered frame is offered. Offer itself drops unchanged
    // colours younger than a second.
    CVelmoraUSBDevice::OnLightTimer();
    if (!GetEnabledFlag() || !Channel().IsOpened())
        return;
    streamer_.Offer(ColoursOfFrame(Engine().Frame()));
}

}  // namespace devices
