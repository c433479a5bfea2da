// The keyboard's model: profile, connection read, settings block, status
// and on-device changes.
#include "devices/keyboard/VelmoraKeyboardDevice.h"

#include "controls/DeviceKeyButtonUI.h"
#include "devices/LightInfoState.h"
#include "devices/keyboard/KeyboardMusic.h"
#include "devices/light/KeyboardLightEngine.h"
#include "hid/DeviceIdentity.h"
#include "platform/Debug.h"
#include "profiles/ProfileList.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <utility>

namespace devices {

using namespace devices::keyboard;

namespace {

// Collection kinds of the keyboard's input interfaces.
constexpr int kKindCable = hid::kKeyboardWired;

constexpr uint16_t kVendorKeyboard = 0x320F;
constexpr uint16_t kProductKeyboard = 0x50C2;

// Keeps only the lowest byte of a packed word; the system words carry one-byte flags in their low
// bits, so for example 0x00010001 gives 0x01.
uint8_t Low8(uint32_t halfWord) {
    return uint8_t(halfWord & 0xFF);
}

}  // namespace

// Gives the base a keyboard light engine and this family's traits, sets the two thread exit log
// lines, and points the base at the profile record. Device index 0 and an effect offset of
// kBuiltInEffects place user presets after the 31 built-in effects.
CVelmoraKeyboardDevice::CVelmoraKeyboardDevice()
    : CVelmoraUSBDevice(std::make_unique<light::KeyboardLightEngine>(),
                        FamilyTraits{kClassName, hid::kKeyboardWired, true, "macro.config"}) {
    SetLightThreadExitLine(QStringLiteral("KB灯光线程设定退出"));
    SetInputThreadExitLine(QStringLiteral("KB 设备同步线程设定退出"));
    profile_.SetDeviceIndex(0);
    profile_.SetLightEffectOffset(kBuiltInEffects);
    SetProfileRecord(&profile_);
}

// Detaches from the paint manager when one exists, then stops the light writer within
// kThreadStopLimitMs, and only then stops the base's threads.
CVelmoraKeyboardDevice::~CVelmoraKeyboardDevice() {
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->RemoveNotifier(this);
    writer_.Stop(std::chrono::milliseconds(kThreadStopLimitMs));
    StopThreads();
}

// The cast relies on the engine being the KeyboardLightEngine that the constructor hands to the
// base.
light::KeyboardLightEngine& CVelmoraKeyboardDevice::KeyboardEngine() {
    return static_cast<light::KeyboardLightEngine&>(Engine());
}

// --- Profile ------------------------------------------------------------------

int CVelmoraKeyboardDevice::LoadProfile() {
    // A failed record load returns 0 and leaves every cached value as it was. Otherwise the key
    // assignments, music words, the engine's music settings, the light state, the system words and
    // the key marks are refreshed in that order, and 1 is returned.
    if (!LoadProfileRecord())
        return 0;
    assignments_ = profile_.GetKeyAssignments();
    const profiles::AudioLightInfo music = profile_.GetAudioLightInfo();
    musicWords_ = ToMusicWords(music);
    // ToMusicSettings plays any AudioMode above 6 as style 0.
    KeyboardEngine().SetMusicSettings(ToMusicSettings(music));
    LoadLightState();
    systemWords_ = profile_.GetKeyboardSystemSettings();
    MarkKeys();
    return 1;
}

// The profile's light info is rebuilt from lightState_ after StoreLightWords, so the profile
// follows the newly stored words.
void CVelmoraKeyboardDevice::SetLightParams(const LightWords& words) {
    StoreLightWords(words);
    profile_.SetLightInfo(LightInfoFromState(lightState_));
}

void CVelmoraKeyboardDevice::SetSystemWords(const profiles::KeyboardSystemSettings& words) {
    systemWords_ = words;
    profile_.SetKeyboardSystemSettings(words);
}

// --- Connection and settings ---------------------------------------------------

bool CVelmoraKeyboardDevice::IsKeyTableCurrent() const {
    // A table counts as current only if it is non-empty and was read under the connection number
    // now in use. A table from an earlier connection number does not count.
    return !keyTable_.empty() && keyTableConnection_ == ConnectionNumber();
}

bool CVelmoraKeyboardDevice::HasSettingsOfThisConnection() const {
    // settingsConnection_ starts at 0, so before any successful read this is false even when
    // ConnectionNumber() is 0.
    return settingsConnection_ != 0 && settingsConnection_ == ConnectionNumber();
}

// Stores the information block and both tables under the current connection number. It then
// resolves key positions, using the user folder's key-map file only when a user folder exists, and
// builds the maps. Finally it hands the key positions to the engine, sets the stream length from
// the layer length and updates the page's key availability.
void CVelmoraKeyboardDevice::TakeConnectionTables(ConnectionTables tables) {
    info_ = tables.info;
    infoRead_ = true;
    keyTable_ = std::move(tables.keyTable);
    ledTable_ = std::move(tables.ledTable);
    keyTableConnection_ = ConnectionNumber();
    const QString user = GetUserFolder();
    KeyMapSource source = KeyMapSource::Partial;
    const KeyPositions positions = ResolveKeyMap(
        KeyboardKeyRules(), keyTable_, info_.KeyCount(),
        user.isEmpty() ? QString() : user + QString::fromLatin1(kKeyMapFileName), &source);
    if (source == KeyMapSource::Partial)
        platform::DebugLine(
            QStringLiteral("keyboard key map incomplete: keys not found are not written"));
    // A new map replaces the old one whole; whoever still holds the old one
    // finishes with it.
    maps_ = std::make_shared<const KeyboardMaps>(BuildMaps(positions, ledTable_));
    mapsKnown_ = true;
    KeyboardEngine().SetKeyPositionMap(maps_->keyPosition);
    streamLength_ = int(info_.LayerLength());
    ShowKeyAvailability();
}

// The question is asked only for this vendor and product pair, only below kCurrentFirmware, and
// only on a connection where it has not been asked yet. For example, version 0x0104 asks and
// 0x0105 does not.
bool CVelmoraKeyboardDevice::FirmwareAsksForUpgrade() {
    const hid::HidAttributes a = Channel().ActiveInterface().Attributes();
    return a.vendorId == kVendorKeyboard && a.productId == kProductKeyboard &&
           a.versionNumber < kCurrentFirmware && firmwareAskedConnection_ != ConnectionNumber();
}

// Table reads and the firmware check run only when CanExchange() holds. Loading the profile,
// reading settings, refreshing the page and starting both light workers happen either way. If the
// table read fails, the earlier tables stay, and its result (else kNothingDone) is returned.
int CVelmoraKeyboardDevice::DoOnDeviceOpened() {
    int result = kNothingDone;
    bool askUpgrade = false;
    if (CanExchange()) {
        ConnectionTables tables;
        result = ReadConnectionTables(Channel(), &tables);
        if (result == kDone)
            TakeConnectionTables(std::move(tables));
        askUpgrade = FirmwareAsksForUpgrade();
    }
    LoadProfile();
    ReadDeviceSettings();
    RefreshPage();
    StartLightThread();
    StartLightWriter();
    // The question about the firmware runs its own message loop: it is asked
    // once the connection's reads are done and every access has ended, and
    // only once per connection.
    if (askUpgrade) {
        // This is recorded before posting, so FirmwareAsksForUpgrade returns false for the rest of
        // this connection.
        firmwareAskedConnection_ = ConnectionNumber();
        const hid::HidAttributes a = Channel().ActiveInterface().Attributes();
        platform::Post(GetMainWindow(), kMessageFirmwareOutdated, platform::WParam(a.productId),
                       platform::LParam(a.versionNumber));
    }
    return result;
}

// The presets are loaded lazily, and -1 is returned if the list is still empty. An index outside
// the built-in range or past the list falls back to index 0. For example, user preset index 35
// yields effectIds[0].
int CVelmoraKeyboardDevice::EffectIdOfIndex(int effectIndex) {
    if (presets_.effectIds.empty())
        LoadLightPresets();
    if (presets_.effectIds.empty())
        return -1;
    if (effectIndex < 0 || effectIndex >= kBuiltInEffects ||
        effectIndex >= int(presets_.effectIds.size()))
        effectIndex = 0;
    return presets_.effectIds[std::size_t(effectIndex)];
}

int CVelmoraKeyboardDevice::DoReadDeviceSettings() {
    // A profile chosen on the keyboard itself: the profile list, the profile
    // and the page are taken afresh, whatever the read below brings.
    const bool reload = std::exchange(profileChangedOnDevice_, false);
    if (reload) {
        if (IProfilePanel* panel = GetProfilePanel()) {
            panel->InitProfileList();
            const QString selected = panel->GetCurrentProfileUUID();
            if (!selected.isEmpty())
                SetProfileName(selected);
        }
        LoadProfile();
        for (int k = 0; k < GetKeyCount(); ++k)
            if (controls::CDeviceKeyButtonUI* button = GetKeyButton(k))
                button->Invalidate();
    }
    // The block is read after any reload, so it is merged over the freshly loaded profile. The
    // page is refreshed afterwards, and only on the reload path.
    const int r = ReadAndTakeSettings();
    if (reload)
        RefreshPage();
    return r;
}

// Nothing is taken unless the read returns kDone and the effect id is known. Only then are the
// settings copy, its connection number and the active profile set. After that, the block is merged
// into copies of lightState_ and the system words, and the light state is reloaded.
int CVelmoraKeyboardDevice::ReadAndTakeSettings() {
    int profile = 0;
    SettingsBytes bytes{};
    const char* bad = nullptr;
    const int r = ReadActiveSettings(Channel(), &profile, &bytes, &bad);
    if (r == kBadDeviceValue)
        platform::DebugLine(QStringLiteral("keyboard settings: %1 out of range, nothing taken")
                                .arg(QLatin1String(bad)));
    if (r != kDone)
        return r;
    const KeyboardSettingsBlock block = KeyboardSettingsBlock::Decode(bytes);
    if (presets_.effectIds.empty())
        LoadLightPresets();
    int effect = lightState_.effect;  // 0xFE: the program's effect stays
    if (block.effectId != kHostDrivenEffect) {
        // A negative index means the id is not in the supported list. The return below leaves
        // settings_ and the active profile untouched.
        effect = presets_.IndexOfEffectId(block.effectId);
        if (effect < 0) {
            platform::DebugLine(
                QStringLiteral("keyboard settings: effect id %1 out of range, nothing taken")
                    .arg(block.effectId));
            return kBadDeviceValue;
        }
    }
    // The copy's active-profile byte is overwritten with the profile number that the read
    // reported.
    bytes[offset::kActiveProfile] = uint8_t(profile);
    settings_ = bytes;
    settingsConnection_ = ConnectionNumber();
    SetActiveOnDeviceProfile(profile);

    light::LightState state = lightState_;
    state.effect = uint8_t(effect);
    state.brightness = block.brightness;
    // The block stores speed inverted: device value v becomes kSpeedCount-1-v, so device value 0
    // is the program's highest speed value.
    state.speed = uint8_t(kSpeedCount - 1 - block.inverseSpeed);
    state.direction = block.direction;
    state.colourful = block.colourful ? 1 : 0;
    state.red = block.red;
    state.green = block.green;
    state.blue = block.blue;
    state.zzccMode = block.zoneMode;
    state.customGroup = block.customSlot;
    profiles::KeyboardSystemSettings words = systemWords_;
    // Only word2's low 16 bits take the rollover flag. The high half, which DoWriteDeviceSettings
    // reads as the report rate, stays. word3 is rebuilt whole, with winLock from bit 16 and wFlag
    // in the low bits.
    words.word2 = (words.word2 & 0xFFFF0000u) | block.rollover;
    words.word3 = uint32_t(block.winLock) << 16 | block.wFlag;
    // The profile file is written only when the keyboard brought a change.
    const profiles::LightInfo light = LightInfoFromState(state);
    if (!(profile_.GetLightInfo() == light) || !(words == systemWords_) ||
        profile_.GetCustomColorGroup() != block.customSlot) {
        profile_.SetLightInfo(light);
        profile_.SetCustomColorGroup(block.customSlot);
        SetSystemWords(words);
        SaveProfile();
    }
    LoadLightState();
    // Custom colours are read back only while the engine runs effect 19. A failed read is logged
    // but does not change the kDone result.
    if (EngineEffect() == kEffectCustom) {
        const int colours = ReadCustomColors();
        if (colours != kDone)
            platform::DebugLine(
                QStringLiteral("keyboard custom colours not read (%1)").arg(colours));
    }
    return kDone;
}

// The block is built by decoding settings_ and changing fields, so it is refused unless settings
// were read on this connection. `value` becomes the block's active profile and must lie below
// kOnDeviceProfileLimit.
int CVelmoraKeyboardDevice::DoWriteDeviceSettings(int profile, int value, int, int, int) {
    if (!HasSettingsOfThisConnection()) {
        platform::DebugLine(
            QStringLiteral("keyboard settings: not read on this connection, nothing written"));
        return kNothingDone;
    }
    if (value < 0 || value >= kOnDeviceProfileLimit)
        return kNothingDone;
    int effectId = EffectIdOfIndex(lightState_.effect);
    if (effectId < 0 || effectId > 0xFF) {
        platform::DebugLine(
            QStringLiteral("keyboard settings: no supported effects, nothing written"));
        return kNothingDone;
    }
    // Streamed effects are written as kHostDrivenEffect. When read back, ReadAndTakeSettings keeps
    // the program's own effect for this marker.
    if (effectId == kEffectMusic || effectId == kEffectExternal)
        effectId = kHostDrivenEffect;
    KeyboardSettingsBlock b = KeyboardSettingsBlock::Decode(settings_);
    b.activeProfile = uint8_t(value);
    b.effectId = uint8_t(effectId);
    // Brightness and speed are clamped to their ranges, and speed is inverted the same way as on
    // read.
    b.brightness = uint8_t(std::min<int>(lightState_.brightness, kBrightnessCount - 1));
    b.inverseSpeed = uint8_t(kSpeedCount - 1 - std::min<int>(lightState_.speed, kSpeedCount - 1));
    b.direction = lightState_.direction;
    b.colourful = lightState_.colourful;
    b.red = lightState_.red;
    b.green = lightState_.green;
    b.blue = lightState_.blue;
    b.zero16 = 0;
    b.zoneMode = lightState_.zzccMode;
    b.wFlag = Low8(systemWords_.word3);
    b.rollover = Low8(systemWords_.word2);
    b.winLock = Low8(systemWords_.word3 >> 16);
    const int rate = int(systemWords_.word2 >> 16);
    // A report rate of kReportRateCount or above is written as 0.
    b.reportRate = uint8_t(rate < kReportRateCount ? rate : 0);
    b.customSlot = uint8_t(CurrentSlot());
    const SettingsBytes bytes = b.Encode();
    const int r = WriteSettingsBlock(Channel(), profile, bytes);
    // settings_ is updated only when the written profile is the active one, so it stays a copy of
    // the active profile's block.
    if (r == kDone && profile == GetActiveOnDeviceProfile()) {
        settings_ = bytes;
        settings_[offset::kActiveProfile] = uint8_t(GetActiveOnDeviceProfile());
    }
    return r;
}

int CVelmoraKeyboardDevice::IsLinkAlive() {
    // The link query is sent only while the channel is open, because the && short-circuits.
    return Channel().IsOpened() && hid::QueryLink(Channel()) ? 1 : 0;
}

// --- On-device changes -----------------------------------------------------------

void CVelmoraKeyboardDevice::OnInputUsage(int kind, uint16_t usage) {
    // The high byte picks the kind of usage. 0x05 and 0x06 are key down and key up, passed on as
    // states 1 and 2, with the low byte as the device position.
    const uint8_t high = uint8_t(usage >> 8);
    // The reactive usage counts as a sync request only from the wired interface kind.
    if (usage == kUsageSyncRequest || (usage == kUsageReactive && kind == kKindCable)) {
        platform::DebugLine(QStringLiteral("接收到自动添加设备的同步信息要求"));
        RequestSettingsRead();
        return;
    }
    if (usage == kUsageSyncRequestAlt) {
        // This flag makes the next DoReadDeviceSettings reload the profile list, the profile and
        // the page.
        profileChangedOnDevice_ = true;
        RequestSettingsRead();
        return;
    }
    // Key presses come from the cable and from the receiver alike.
    if (high == 0x05 || high == 0x06) {
        OnKeyEvent(usage & 0xFF, high == 0x05 ? 1 : 2);
        return;
    }
    // Only the profile usages change the active profile; any other value is
    // no profile number.
    if ((high != kUsageProfileChange && high != kUsageDpiChange) || !Channel().IsOpened())
        return;
    // The low nibble is the profile number. A DPI usage also stores bits 4..7 in byte 17 of the
    // copy, so low byte 0x23 gives profile 3 and value 2.
    SetActiveOnDeviceProfile(usage & 0x0F);
    settings_[offset::kActiveProfile] = uint8_t(usage & 0x0F);
    if (high == kUsageDpiChange)
        settings_[offset::kDeviceValue17] = uint8_t((usage >> 4) & 0x0F);
    RefreshPage();
}

}  // namespace devices
