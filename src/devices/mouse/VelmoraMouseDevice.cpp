// The mouse's model: profile, connection read, settings block, key, macro
// and shoot downloads, status and on-device changes.
#include "devices/mouse/VelmoraMouseDevice.h"

#include "devices/KeyMacros.h"
#include "devices/LightInfoState.h"
#include "devices/light/MouseLightEngine.h"
#include "platform/Debug.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"
#include "profiles/ShootFile.h"

#include <algorithm>

namespace devices {

using namespace devices::mouse;

namespace {

// The action the left-button checks compare each key's current function against; a key counts as
// keeping the left button only when its action equals this one.
constexpr profiles::KeyAction kLeftClick{0x10, 0x01, 0x00};

// Limits v to 0..high before narrowing to a byte, so a negative value becomes 0 and an oversized
// one becomes high instead of wrapping.
uint8_t Clamp8(int v, int high) {
    return uint8_t(std::clamp(v, 0, high));
}

}  // namespace

// The base gets the mouse light engine, which MouseEngine() later downcasts to, so the two must
// stay in step.
CVelmoraMouseDevice::CVelmoraMouseDevice()
    : CVelmoraUSBDevice(std::make_unique<light::MouseLightEngine>(),
                        FamilyTraits{CVelmoraUSBDevice::kClassName, hid::kMouseWired}) {
    SetLightThreadExitLine(QStringLiteral("MS灯光线程设定退出"));
    SetInputThreadExitLine(QStringLiteral("MS 设备同步线程设定退出"));
    // The profile record starts at device index 0, and its light effects are offset by the
    // built-in count, so user presets follow effects 0..11; the record is then handed to the base.
    profile_.SetDeviceIndex(0);
    profile_.SetLightEffectOffset(kBuiltInEffects);
    SetProfileRecord(&profile_);
}

CVelmoraMouseDevice::~CVelmoraMouseDevice() {
    // Threads are stopped here, while this class's members (profile, settings copy, key table)
    // still exist; the base destructor would run only after they are destroyed.
    StopThreads();
}

void* CVelmoraMouseDevice::GetInterface(const QString& name) {
    // Answers only for its own interface name; every other name goes to the base, so the base
    // names still resolve.
    if (name == QLatin1String(kInterfaceName))
        return this;
    return CVelmoraUSBDevice::GetInterface(name);
}

light::MouseLightEngine& CVelmoraMouseDevice::MouseEngine() {
    // Safe only because the constructor installed a MouseLightEngine as the engine.
    return static_cast<light::MouseLightEngine&>(Engine());
}

// --- Profile ------------------------------------------------------------------

int CVelmoraMouseDevice::LoadProfile() {
    // A record that fails to load returns 0 and leaves the keys, light, stages and system words as
    // they were.
    if (!LoadProfileRecord())
        return 0;
    // Assignments are set before MarkKeys and the key panel are refreshed, because both read
    // assignments_.
    assignments_ = profile_.GetKeyAssignments();
    MarkKeys();
    // The key panel shows this profile's function of its key, never the
    // last profile's.
    ShowSelectedKeyInPanel();
    LoadLightState();
    dpiStages_ = profile_.GetDpiStages();
    // A profile may hold more stages than the block stores; anything past five is dropped,
    // matching SetDpiStages.
    if (dpiStages_.size() > std::size_t(kDpiStageCount))
        dpiStages_.resize(std::size_t(kDpiStageCount));
    systemWords_ = profile_.GetMouseSystemSettings();
    return 1;
}

std::optional<CVelmoraUSBDevice::LightLoad> CVelmoraMouseDevice::DoLoadLightState() {
    LightLoad load;
    load.state = LightStateFromInfo(profile_.GetLightInfo());
    load.colourTable = profile_.GetLightList();
    load.steps = profile_.GetLightEffect();
    return load;
}

void CVelmoraMouseDevice::SetLightParams(const LightWords& words) {
    // lightState_ is updated from the words first, and the profile's light info is then rebuilt
    // from it; nothing is saved here.
    StoreLightWords(words);
    profile_.SetLightInfo(LightInfoFromState(lightState_));
}

void CVelmoraMouseDevice::SetSystemWords(const profiles::MouseSystemSettings& words) {
    // The device copy and the profile are both updated; the profile is not saved by this call.
    systemWords_ = words;
    profile_.SetMouseSystemSettings(words);
}

void CVelmoraMouseDevice::SetDpiStages(std::vector<profiles::DpiStage> stages) {
    if (stages.size() > std::size_t(kDpiStageCount))
        stages.resize(std::size_t(kDpiStageCount));
    dpiStages_ = std::move(stages);
    profile_.SetDpiStages(dpiStages_);
}

// --- Connection and settings ---------------------------------------------------

bool CVelmoraMouseDevice::IsKeyTableCurrent() const {
    // A table read on an earlier connection does not count: it must be non-empty and carry the
    // current connection number, so a reconnect forces a fresh read before keys are written.
    return !keyTable_.empty() && keyTableConnection_ == ConnectionNumber();
}

int CVelmoraMouseDevice::DoOnDeviceOpened() {
    // Without an exchange the result stays kNothingDone, but the profile, settings read, page
    // refresh and light thread below still run.
    int result = kNothingDone;
    if (CanExchange()) {
        MouseInformation info;
        std::vector<uint8_t> table;
        result = ReadInformationAndKeys(Channel(), &info, &table);
        if (result == kDone) {
            info_ = info;
            infoRead_ = true;
            dpiScale_ = DpiScale::FromInfo(info.fields);
            keyTable_ = std::move(table);
            // Ties the key table to this connection; IsKeyTableCurrent and the key download refuse
            // a table from any other.
            keyTableConnection_ = ConnectionNumber();
            const QString user = GetUserFolder();
            KeyMapSource source = KeyMapSource::Partial;
            // With no user folder the key-map file path is empty; the source comes back as Partial
            // when some keys could not be placed.
            keyPositions_ = ResolveKeyMap(
                keyTable_, info.fields.keyCount,
                user.isEmpty() ? QString() : user + QString::fromLatin1(kKeyMapFileName), &source);
            // Set even for a partial map, so KeyCountsOnMouse then trusts keyPositions_ and keys
            // without a position are not counted.
            keyMapKnown_ = true;
            if (source == KeyMapSource::Partial)
                platform::DebugLine(
                    QStringLiteral("mouse key map incomplete: keys not found are "
                                   "not written"));
            if (!user.isEmpty())
                SaveInformationBytes(user + QString::fromLatin1(kInformationFileName), info.raw);
            page_.SetDpiRange(dpiScale_.maxIndex, dpiScale_.MaximumDpi());
            ShowKeyAvailability();
        }
    }
    LoadProfile();
    ReadDeviceSettings();
    RefreshPage();
    StartLightThread();
    return result;
}

int CVelmoraMouseDevice::DoReadDeviceSettings() {
    int profile = 0;
    SettingsBytes bytes{};
    const char* bad = nullptr;
    const int r = ReadActiveSettings(Channel(), &profile, &bytes, &bad);
    // The out-of-range field name is logged, and the non-kDone result is returned unchanged below.
    if (r == kBadDeviceValue)
        platform::DebugLine(QStringLiteral("mouse settings: %1 out of range, nothing taken")
                                .arg(QLatin1String(bad)));
    if (r != kDone)
        return r;
    MouseSettingsBlock block = MouseSettingsBlock::Decode(bytes);
    // Presets are loaded lazily; if still empty afterwards, the current light effect is kept
    // instead of mapping the device's id.
    if (presets_.effectIds.empty())
        LoadLightPresets();
    int effect = lightState_.effect;
    if (!presets_.effectIds.empty()) {
        // Turns the device's effect id into its index in the supported list; an id absent from the
        // list rejects the whole read before any state changes.
        effect = presets_.IndexOfEffectId(block.effectId);
        if (effect < 0) {
            platform::DebugLine(
                QStringLiteral("mouse settings: effect id %1 out of range, nothing taken")
                    .arg(block.effectId));
            return kBadDeviceValue;
        }
    }
    // The previous copy is taken only after every check passed, so a rejected read leaves both
    // copies as they were.
    previousSettings_ = settings_;
    block.activeProfile = uint8_t(profile);
    // The stored copy holds the effect's list index and the reported profile in place of the
    // device's raw bytes, and byte 9 is cleared.
    block.effectId = uint8_t(effect);
    block.unused9 = 0;
    settings_ = block.Encode();
    SetActiveOnDeviceProfile(profile);

    light::LightState state = lightState_;
    state.effect = uint8_t(effect);
    state.brightness = block.brightness;
    // The block stores speed inverted: inverseSpeed 1 gives speed 5 - 1 - 1 = 3.
    state.speed = uint8_t(kSpeedCount - 1 - block.inverseSpeed);
    state.colourful = block.colourful ? 1 : 0;
    state.red = block.red;
    state.green = block.green;
    state.blue = block.blue;
    // The profile file is written only when the mouse brought a change.
    const profiles::LightInfo light = LightInfoFromState(state);
    // Saving only on a difference in light info or active DPI stage avoids rewriting the profile
    // file on every read.
    if (!(profile_.GetLightInfo() == light) ||
        profile_.GetActiveDpiStage() != block.currentDpiStage) {
        profile_.SetActiveDpiStage(block.currentDpiStage);
        profile_.SetLightInfo(light);
        SaveProfile();
    }
    // Reloads the light state from the profile record, which now holds what the mouse reported.
    LoadLightState();
    page_.SelectDpiCheck(GetCurrentDpiStage());
    return kDone;
}

int CVelmoraMouseDevice::DoWriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                                               int screenHeight) {
    // On-device profile numbers are 4 bits: 0..15 are accepted, 16 and above write nothing.
    if (value < 0 || value >= kOnDeviceProfileLimit)
        return kNothingDone;
    if (presets_.effectIds.empty())
        LoadLightPresets();
    if (presets_.effectIds.empty()) {
        platform::DebugLine(
            QStringLiteral("mouse settings: no supported effects, nothing written"));
        return kNothingDone;
    }
    MouseSettingsBlock b;
    b.activeProfile = uint8_t(value);
    int effect = lightState_.effect;
    // User presets (index 12 and above) and indexes past the supported list fall back to index 0;
    // e.g. effect 14 writes effectIds[0].
    if (effect >= kBuiltInEffects || effect >= int(presets_.effectIds.size()))
        effect = 0;
    b.effectId = Clamp8(presets_.effectIds[std::size_t(effect)], 255);
    b.brightness = Clamp8(lightState_.brightness, kBrightnessCount - 1);
    // Inverse of the read: speed 3 writes 4 - 3 = 1; speed 9 is first clamped to 4 and writes 0.
    b.inverseSpeed = uint8_t(kSpeedCount - 1 - Clamp8(lightState_.speed, kSpeedCount - 1));
    b.direction = lightState_.direction;
    b.colourful = lightState_.colourful;
    b.red = lightState_.red;
    b.green = lightState_.green;
    b.blue = lightState_.blue;
    b.reportRate =
        Clamp8(MousePointerSettings::FromWords(systemWords_).reportRate, kReportRateCount - 1);
    b.currentDpiStage = uint8_t(GetCurrentDpiStage());
    // With fewer than five stages in the list, the rest stay default: all fields zero, so
    // disabled.
    for (std::size_t i = 0; i < dpiStages_.size() && i < b.stages.size(); ++i) {
        const profiles::DpiStage& s = dpiStages_[i];
        b.stages[i] = {s.StageActive,
                       s.StageXY,
                       uint16_t(ClampDpiIndex(s.StageDPIX)),
                       uint16_t(ClampDpiIndex(s.StageDPIY)),
                       s.StageColorR,
                       s.StageColorG,
                       s.StageColorB};
    }
    b.screenFlag = Clamp8(flag, 255);
    b.screenWidth = uint16_t(std::clamp(screenWidth, 0, 0xFFFF));
    b.screenHeight = uint16_t(std::clamp(screenHeight, 0, 0xFFFF));
    // Only the first selected correction entry is used; with none selected both correction bytes
    // stay zero.
    for (const profiles::CorrectEntry& c : profile_.GetCorrectEntries())
        if (c.CorrectSelect) {
            b.correctMinSq = c.CorrectMinSq;
            b.correctPixThresh = c.CorrectPixThresh;
            break;
        }
    return WriteSettingsBlock(Channel(), profile, b.Encode());
}

int CVelmoraMouseDevice::IsLinkAlive() {
    // The conditional binds last: 1 only when the channel is open and the mouse answers as
    // present.
    return Channel().IsOpened() && IsMousePresent(Channel()) ? 1 : 0;
}

void CVelmoraMouseDevice::OnReactiveUsage(int kind) {
    if (kind == hid::kMouseWired)
        MouseEngine().TriggerReactive();
}

void CVelmoraMouseDevice::OnOnDeviceProfileChange(int profile, int stage) {
    CVelmoraUSBDevice::OnOnDeviceProfileChange(profile, stage);
    // Byte 0 of the copy follows the mouse's profile even when the stage is then ignored.
    settings_[offset::kActiveProfile] = uint8_t(profile);
    // A negative stage means no stage was reported; nothing is stored or saved.
    if (stage < 0)
        return;
    if (stage >= kDpiStageCount) {
        platform::DebugLine(QStringLiteral("mouse DPI stage %1 out of range, ignored").arg(stage));
        return;
    }
    profile_.SetActiveDpiStage(stage);
    SaveProfile();
}

// --- Keys, macros, shoot ---------------------------------------------------------

QString CVelmoraMouseDevice::MacroConfigPath() const {
    const QString user = GetUserFolder();
    // Empty when there is no user folder, which the macro readers then receive as the path.
    return user.isEmpty() ? QString() : user + MacroConfigFileName();
}

int CVelmoraMouseDevice::MacroCount() const {
    return int(ReadMacroGuids(MacroConfigPath()).size());
}

bool CVelmoraMouseDevice::KeyOnDevice(int key) const {
    if (key < 0 || key >= int(keyPositions_.size()))
        return false;
    const int position = keyPositions_[std::size_t(key)];
    // Each key takes 3 bytes; position 5 needs bytes 15..17, so the table must be at least 18
    // bytes.
    return position != kNoKeyPosition && position * 3 + 2 < int(keyTable_.size());
}

bool CVelmoraMouseDevice::KeyCountsOnMouse(int key) const {
    // Before a key map is resolved, every key index of the page counts as a mouse key.
    return keyMapKnown_ ? KeyOnDevice(key) : key >= 0 && key < kMouseKeyCount;
}

std::vector<int> CVelmoraMouseDevice::DistinctMacros(const KeyTable& keys, int macroCount) const {
    return devices::DistinctMacros(keys, keyPositions_, kNoKeyPosition, macroCount);
}

std::vector<int> CVelmoraMouseDevice::CollectMacros() {
    return DistinctMacros(assignments_, MacroCount());
}

void CVelmoraMouseDevice::RefreshMacroNames() {
    LoadLightPresets();  // the macro names
    // Without a key panel, or with unchanged names, the panel is not touched again.
    if (!keyPanel_ || presets_.macroNames == panelMacroNames_)
        return;
    panelMacroNames_ = presets_.macroNames;
    keyPanel_->SetMacroNames(panelMacroNames_);
    if (keyPanel_->IsKeyPanelShown())
        keyPanel_->ShowCurrentAction();
}

void CVelmoraMouseDevice::CheckMacroAssignments() {
    RefreshMacroNames();
    // Only when a key referred to a macro that no longer exists are the profile saved and the
    // marks, info list and panel refreshed.
    if (!ResetMissingMacros(assignments_, int(presets_.macroNames.size())))
        return;
    profile_.SetKeyAssignments(assignments_);
    SaveProfile();
    MarkKeys();
    RebuildKeyInfoList();
    ShowSelectedKeyInPanel();
}

bool CVelmoraMouseDevice::StoreSelectedKeyAction(const profiles::KeyAction& action) {
    const int key = GetSelectedKey();
    if (key < 0 || key >= int(assignments_.size()))
        return false;
    // The profile is saved before marks and the key info list are rebuilt, so both reflect the
    // stored action.
    assignments_[std::size_t(key)].current = action;
    profile_.SetKeyAssignments(assignments_);
    SaveProfile();
    MarkKeys();
    RebuildKeyInfoList();
    return true;
}

void CVelmoraMouseDevice::ShowSelectedKeyInPanel() {
    if (!keyPanel_)
        return;
    const int key = GetSelectedKey();
    if (key >= 0 && key < int(assignments_.size()))
        keyPanel_->SetKeyEntry(assignments_[std::size_t(key)]);
    else
        keyPanel_->ShowKeyPanel(false);
}

bool CVelmoraMouseDevice::KeysKeepLeftClick(const KeyTable& keys) const {
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (KeyCountsOnMouse(int(k)) && keys[k].current == kLeftClick)
            return true;
    return false;
}

bool CVelmoraMouseDevice::IsOnlyLeftClick(int keyIndex) const {
    // The key must itself hold the left click; then any other counted key with the left click
    // makes this false.
    if (keyIndex < 0 || keyIndex >= int(assignments_.size()) ||
        !(assignments_[std::size_t(keyIndex)].current == kLeftClick))
        return false;
    for (std::size_t k = 0; k < assignments_.size(); ++k)
        if (int(k) != keyIndex && KeyCountsOnMouse(int(k)) && assignments_[k].current == kLeftClick)
            return false;
    return true;
}

std::vector<uint8_t> CVelmoraMouseDevice::BuildKeyImage(const KeyTable& keys,
                                                        int macroCount) const {
    const std::vector<int> macros = DistinctMacros(keys, macroCount);
    // Starts from the table last read or written, so bytes of keys without a position keep the
    // device's values.
    std::vector<uint8_t> image = keyTable_;
    PutKeyActions(image, keys, keyPositions_, kNoKeyPosition, macroCount, macros);
    return image;
}

bool CVelmoraMouseDevice::KeysMatchDevice() const {
    // False whenever the table is not current, even if the bytes would match.
    return IsKeyTableCurrent() && BuildKeyImage(assignments_, MacroCount()) == keyTable_;
}

int CVelmoraMouseDevice::DoDownloadKeyAssignments(int profile, const KeyTable& keys) {
    if (!IsKeyTableCurrent()) {
        platform::DebugLine(QStringLiteral("mouse keys: key table not read on this connection"));
        return kNothingDone;
    }
    if (!KeysKeepLeftClick(keys)) {
        platform::DebugLine(
            QStringLiteral("mouse keys: no key keeps the left button, not written"));
        return kNoLeftClick;
    }
    MouseInformation info;
    // Information is read again so a key count that changed since the table was read is caught:
    // each key takes 3 bytes of the table.
    int r = ReadInformation(Channel(), &info);
    if (r != kDone)
        return r;
    if (std::size_t(info.fields.keyCount) * 3 != keyTable_.size()) {
        platform::DebugLine(QStringLiteral("mouse keys: key count changed"));
        return kBadDeviceValue;
    }
    std::vector<uint8_t> image = BuildKeyImage(keys, MacroCount());
    r = WriteKeyTable(Channel(), profile, image);
    if (r == kDone)
        keyTable_ = std::move(image);
    return r;
}

int CVelmoraMouseDevice::DownloadCurrentKeys(int profile) {
    return DownloadKeyAssignments(profile, assignments_);
}

int CVelmoraMouseDevice::DoDownloadMacros(const std::vector<int>& macroIndexes) {
    MouseInformation info;
    // Any failure to read the information is reported as kTransferFailed; the information supplies
    // the macro memory size the records must fit.
    if (ReadInformation(Channel(), &info) != kDone)
        return kTransferFailed;
    return DownloadMacroRecords(
        Channel(),
        ReadMacroRecords(GetUserFolder(), ReadMacroGuids(MacroConfigPath()), macroIndexes),
        info.MacroMemoryBytes());
}

int CVelmoraMouseDevice::DownloadShootData() {
    // Needs an exchange and a user folder; without either nothing is read or written.
    if (!CanExchange())
        return kNothingDone;
    const QString user = GetUserFolder();
    if (user.isEmpty())
        return kNothingDone;
    profiles::ShootFiles files;
    files.SetShootFolder(user);
    files.SetShootDefaultFolder(GetDefaultDataFolder());
    files.InitShootFiles();  // a missing gun starts as its template
    std::vector<EventList> guns;
    // One event list per gun, in gun order; an image that cannot be built writes nothing and
    // returns kNothingDone.
    for (int gun = 0; gun < profiles::ShootFiles::kGunCount; ++gun)
        guns.push_back(files.GunEvents(gun));
    const auto image = BuildEventImage(guns);
    if (!image)
        return kNothingDone;
    const int r = WriteShootImage(Channel(), *image);
    if (r != kDone)
        platform::DebugLine(QStringLiteral("mouse shoot data not written (%1)").arg(r));
    return r;
}

}  // namespace devices
