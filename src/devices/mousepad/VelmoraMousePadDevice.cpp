// The mousepad's model: profile, connection read, settings block, status
// and its sync request.
#include "devices/mousepad/VelmoraMousePadDevice.h"

#include "devices/LightInfoState.h"
#include "devices/light/PairLightEngine.h"
#include "devices/SettingsAccess.h"
#include "devices/mousepad/MousepadProtocol.h"
#include "platform/Debug.h"

#include <algorithm>

namespace devices {

using namespace devices::mousepad;

CVelmoraMousePadDevice::CVelmoraMousePadDevice()
    : CVelmoraUSBDevice(
          std::make_unique<light::PairLightEngine>(light::PairLightEngine::Family::Mousepad),
          FamilyTraits{kClassName, hid::kMousepad, false, "brixel_macro.config"}) {
    // The profile record gets device index 0 and is handed to the base by address.
    profile_.SetDeviceIndex(0);
    SetProfileRecord(&profile_);
}

CVelmoraMousePadDevice::~CVelmoraMousePadDevice() {
    // Threads are stopped in this destructor, while this object's members still exist; the base
    // destructor runs only after they are destroyed.
    StopThreads();
}

// --- Profile --------------------------------------------------------------------

int CVelmoraMousePadDevice::LoadProfile() {
    // The light state is loaded only when the profile record loads; otherwise the result is 0.
    if (!LoadProfileRecord())
        return 0;
    LoadLightState();
    return 1;
}

void CVelmoraMousePadDevice::SetLightParams(const LightWords& words) {
    StoreLightWords(words);
    profile_.SetLightInfo(LightInfoFromState(lightState_));
}

std::optional<CVelmoraUSBDevice::LightLoad> CVelmoraMousePadDevice::DoLoadLightState() {
    LightLoad load;
    load.state = LightStateFromInfo(profile_.GetLightInfo());
    load.colourTable = profile_.GetLightList();
    load.steps = profile_.GetLightEffect();
    const light::LightState& s = load.state;
    // Bytes 1..8 of the settings copy take the light state's values as they stand. Byte 0 and
    // bytes 9..20 keep what the last read gave.
    settings_[offset::kEffect] = s.effect;
    settings_[offset::kBrightness] = s.brightness;
    settings_[offset::kSpeed] = s.speed;
    settings_[offset::kDirection] = s.direction;
    settings_[offset::kColourful] = s.colourful;
    settings_[offset::kRed] = s.red;
    settings_[offset::kGreen] = s.green;
    settings_[offset::kBlue] = s.blue;
    return load;
}

// --- Connection and settings ------------------------------------------------------

bool CVelmoraMousePadDevice::IsSettingsCopyCurrent() const {
    // settingsConnection_ starts at kNoConnection and changes only on a successful read, so this
    // is false until a read on the current connection succeeds.
    return settingsConnection_ == ConnectionNumber();
}

int CVelmoraMousePadDevice::DoOnDeviceOpened() {
    // The result is that of the information read, or kNothingDone when no exchange is possible.
    // The profile load, settings read, page refresh and light thread start run whatever it is.
    int result = kNothingDone;
    if (CanExchange()) {
        std::array<uint8_t, hid::kDeviceInfoLength> info{};
        result = ReadInformation(Channel(), &info);
        if (result == kDone) {
            info_ = info;
            infoRead_ = true;
        }
    }
    LoadProfile();
    // The block is read before anything is written: its last twelve bytes
    // are known only from the mousepad.
    ReadDeviceSettings();
    RefreshPage();
    StartLightThread();
    return result;
}

int CVelmoraMousePadDevice::DoReadDeviceSettings() {
    int profile = 0;
    SettingsBytes bytes{};
    const char* bad = nullptr;
    const int r = ReadActiveSettings(Channel(), &profile, &bytes, &bad);
    if (r == kBadDeviceValue)
        platform::DebugLine(QStringLiteral("mousepad settings: %1 out of range, nothing taken")
                                .arg(QLatin1String(bad)));
    if (r != kDone)
        return r;
    // The presets turn the effect id that was read into its list index.
    if (presets_.effectIds.empty())
        LoadLightPresets();
    // The old copy is kept as the previous one only when the new read succeeded.
    previousSettings_ = settings_;
    settings_ = bytes;
    // Byte 0 takes the profile that ReadActiveSettings reported, not byte 0 of the block that was
    // read.
    settings_[offset::kActiveProfile] = uint8_t(profile);
    // An id the list does not have stays as read.
    const int index = presets_.IndexOfEffectId(bytes[offset::kEffect]);
    if (index >= 0)
        settings_[offset::kEffect] = uint8_t(index);
    // The range check in ReadActiveSettings keeps the read speed byte below 5, so read 4 gives
    // index 0 and read 0 gives index 4, with no wrap.
    settings_[offset::kSpeed] = uint8_t(kSpeedCount - 1 - bytes[offset::kSpeed]);
    // Set last, so that a failed read leaves the copy marked by an older connection.
    settingsConnection_ = ConnectionNumber();
    SetActiveOnDeviceProfile(profile);
    return kDone;
}

int CVelmoraMousePadDevice::DoWriteDeviceSettings(int profile, int, int, int, int) {
    // This guard keeps writes from sending bytes 9..20 that were never read on this connection.
    if (!IsSettingsCopyCurrent()) {
        platform::DebugLine(
            QStringLiteral("mousepad settings: not read on this connection, nothing written"));
        return kNothingDone;
    }
    if (presets_.effectIds.empty())
        LoadLightPresets();
    if (presets_.effectIds.empty()) {
        platform::DebugLine(
            QStringLiteral("mousepad settings: no supported effects, nothing written"));
        return kNothingDone;
    }
    // Decodes the copy, then turns its index forms back into what the mousepad holds.
    MousepadSettingsBlock b = MousepadSettingsBlock::Decode(settings_);
    // An effect index past the supported list plays the list's first effect.
    std::size_t effect = settings_[offset::kEffect];
    // For example, index 7 with 5 supported effects writes effectIds[0].
    if (effect >= presets_.effectIds.size())
        effect = 0;
    b.effectId = uint8_t(std::clamp(presets_.effectIds[effect], 0, 255));
    // Brightness is capped at 4, so a stored 9 is written as 4.
    b.brightness = uint8_t(std::min<int>(b.brightness, kBrightnessCount - 1));
    // Speed index 1 is written as 3, and an index above 4 is capped to 4 and written as 0.
    b.inverseSpeed =
        uint8_t(kSpeedCount - 1 - std::min<int>(settings_[offset::kSpeed], kSpeedCount - 1));
    // Direction comes from the live light state, not from byte 4 of the copy.
    b.direction = lightState_.direction;
    return WriteSettingsBlock(Channel(), profile, b.Encode());
}

int CVelmoraMousePadDevice::DoPollDeviceStatus() {
    std::array<uint8_t, kStatusLength> status{};
    const int r = ReadStatus(Channel(), &status);
    if (r != kDone)
        return r;
    // Byte 3 of the status is overwritten with the channel's wireless flag before the power panel
    // sees it.
    status[3] = Channel().IsWireless() ? 1 : 0;
    if (IPowerPanel* panel = GetPowerPanel())
        panel->SetPowerState(status.data(), status.size());
    return kDone;
}

void CVelmoraMousePadDevice::OnInputUsage(int, uint16_t usage) {
    // Every other usage is ignored.
    if (usage != kUsageSyncRequest)
        return;
    platform::DebugLine(QStringLiteral("接收到自动添加设备的同步信息要求"));
    RequestSettingsRead(kSyncRequestReadDelayMs);
}

}  // namespace devices
