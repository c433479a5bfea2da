// CVelmoraUSBDevice: one device model's page and the base of the four device
// families. The object is a horizontal layout the page skin fills, the owner
// of the device's command channel, input threads and light thread, and the
// holder of its runtime state (light state, light frame, per-light colour
// table, preset lists). The operations of the family contract
// (DeviceContract.h) have their base behaviour here.
//
// Threads: the light thread renders into the engine's frame; the input
// threads only post usages to the device's message window, so everything
// below runs on the UI thread except the frame reads and writes
// (GetLightColor/SetLightColor are safe from any thread).
#pragma once

#include "devices/DeviceContract.h"
#include "devices/DeviceListEntry.h"
#include "devices/InputThread.h"
#include "devices/LightPresets.h"
#include "devices/MainWndDevice.h"
#include "devices/PanelInterfaces.h"
#include "devices/light/LightEngine.h"
#include "devices/light/LightThread.h"
#include "hid/CommandChannel.h"
#include "hid/DeviceIdentity.h"
#include "platform/Messages.h"
#include "profiles/CBasicProfiledata.h"
#include "ui/UIContainer.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QTimer;

namespace controls {
class CDeviceKeyButtonUI;
}
namespace profiles {
class CBasicProfiledata;
}
namespace ui {
class CTabLayoutUI;
}

namespace devices {

// What tells the families apart in the base: their class string, the device
// type their constructor presets, whether their channel gets a connection
// type (the mousepad and headset keep the construction chunk size) and the
// name of their macro list file in the user folder.
struct FamilyTraits {
    const char* className = "VelmoraUSBDevice";
    int deviceType = 0;
    bool setsConnectionType = true;
    const char* macroConfigFile = "macro.config";
};

class CVelmoraUSBDevice : public ui::CHorizontalLayoutUI,
                          public ui::INotifyUI,
                          public IDeviceContract,
                          public IMainWndDevice {
public:
    static constexpr char kClassName[] = "VelmoraUSBDevice";
    static constexpr char kInterfaceName[] = "VelmoraUSBDevice";

    CVelmoraUSBDevice();
    ~CVelmoraUSBDevice() override;

    // UI library. The class string is the family's; GetInterface answers
    // kInterfaceName and the class string with this device.
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    // A notification whose sender lies inside this page: debug line, then
    // OnPageNotify. Others are ignored.
    void Notify(ui::TNotifyUI& msg) override;

    // --- Configuration, in the order the main window sets it ---------------
    void SetPageXmlPath(const QString& path) { pageXmlPath_ = path; }
    QString GetPageXmlPath() const { return pageXmlPath_; }
    void SetMainWindow(platform::WindowHandle window) { mainWindow_ = window; }
    platform::WindowHandle GetMainWindow() const { return mainWindow_; }
    // Resizes the key-button table to that many empty entries.
    void SetKeyCount(int count);
    int GetKeyCount() const { return int(keyButtons_.size()); }
    // Resizes and clears the light controls, the frame and the colour table
    // (also when the count is unchanged).
    void SetLightCount(int count);
    int GetLightCount() const { return int(lightControls_.size()); }
    void SetModelIndex(int index) { modelIndex_ = index; }
    int GetModelIndex() const { return modelIndex_; }
    // Forwarded to the power panel when one is bound.
    void SetHasPowerPanel(int flag);
    int GetHasPowerPanel() const { return hasPowerPanel_; }
    void SetLogoLightIndex(int index) { logoLightIndex_ = index; }
    int GetLogoLightIndex() const { return logoLightIndex_; }
    // Stem of the profile file in use (no ".Json").
    void SetProfileName(const QString& name) { profileName_ = name; }
    QString GetProfileName() const { return profileName_; }
    void SetModelFileStem(const QString& stem) { modelFileStem_ = stem; }
    QString GetModelFileStem() const { return modelFileStem_; }
    void SetDeviceFolderName(const QString& name) { deviceFolderName_ = name; }
    QString GetDeviceFolderName() const { return deviceFolderName_; }
    // Copies the row; its DeviceType and InterfaceRole become the device's.
    void SetIdentity(const hid::DeviceIdentity& identity);
    const hid::DeviceIdentity& GetIdentity() const { return identity_; }
    int GetDeviceType() const { return deviceType_; }
    // The device type with receivers reduced to their family (6 -> 2, 9 -> 1).
    int GetFamilyType() const;
    int GetInterfaceRole() const { return interfaceRole_; }
    // Binds the power panel (shown or hidden by the has-power-panel flag).
    void SetPowerPanel(IPowerPanel* panel);
    IPowerPanel* GetPowerPanel() const { return powerPanel_; }
    void SetDeviceListEntry(IDeviceListEntry* entry) { entry_ = entry; }
    IDeviceListEntry* GetDeviceListEntry() const { return entry_; }

    // Flags of the main window (IMainWndDevice).
    void SetEnabledFlag(int flag) override;  // device type 1 also resumes the lighting
    void SetPreviewFlag(int flag) override { previewFlag_ = flag; }
    void SetWindowHiddenFlag(int flag) override { windowHidden_ = flag; }
    int GetEnabledFlag() const { return enabledFlag_; }
    int GetPreviewFlag() const { return previewFlag_; }
    int GetWindowHiddenFlag() const { return windowHidden_; }
    // Whether the page can be seen now: the window shown, not minimised nor
    // in the tray, and this page the shown one (UI thread).
    bool IsPageSeen() const;
    // Asks WantsFrames() and hands the answer to the light thread, which
    // renders nothing while nobody uses its frames. The entry's light timer
    // calls it on every tick and slows down to a cheap check while false.
    bool UpdateFramesWanted();
    bool AreFramesWanted() const { return framesWanted_.load(); }
    // Whether the light tick sends the frames to the device now (the
    // keyboard's streamed effects, the headset's LEDs); otherwise the
    // frames are only a preview.
    virtual bool SendsFrames() const { return false; }
    // Only models with a power panel can suspend their status polling.
    void SetStatusPollingSuspended(int flag);
    int IsStatusPollingSuspended() const { return pollingSuspended_; }

    // --- Folders ----------------------------------------------------------------
    // User data root + device folder name + "/", created when missing.
    QString GetUserFolder() const;
    // Instance folder + "DefaultData/".
    QString GetDefaultDataFolder() const;
    // GetDefaultDataFolder + device folder name + ".Json".
    QString GetDefaultProfilePath() const;

    // --- Channel --------------------------------------------------------------
    hid::CommandChannel& Channel() { return channel_; }
    // Opens the wired or the receiver interface on `path`, sets the
    // connection type (families that keep the wired chunk size do not) and
    // the opened flag. A new connection: what was read on the previous one
    // (key table) is no longer trusted. 1 or 0 (the channel then stays
    // closed).
    int OpenConnection(const QString& path, bool receiver);
    // Clears the opened flag and closes both interfaces.
    void CloseConnection();
    // Counts the connections opened so far.
    uint64_t ConnectionNumber() const { return connectionNumber_; }
    // Channel open and, behind a receiver, the device answering.
    bool CanExchange();

    // --- Input interfaces and threads ----------------------------------------
    // Detaches the same kind, opens `path` for reading (the reports
    // `filter` passes) and starts its input thread; 1 or 0.
    int AttachInputInterface(const QString& path, int kind,
                             hid::ReportFilter filter = hid::ReportFilter::All());
    // Stops the kind's thread (request, close, join) and closes it.
    void DetachInputInterface(int kind);
    bool IsInputAttached(int kind) const;
    // Usages the input threads posted so far (all kinds).
    uint64_t InputUsageCount() const;
    // Stops the light thread and every input thread, each within
    // kThreadStopLimitMs. False when one has not ended in time (it is
    // reported and joined later).
    bool StopThreads();
    bool IsLightThreadRunning() const { return lightThread_.IsRunning(); }
    uint64_t LightRenderCount() const { return lightThread_.RenderCount(); }

    // --- Page -------------------------------------------------------------------
    ui::CControlUI* GetSelectPanel() const { return selectPanel_; }
    controls::CDeviceKeyButtonUI* GetKeyButton(int index) const;
    controls::CDeviceKeyButtonUI* GetLightControl(int index) const;
    // The control the device-list entry repaints for the preview.
    virtual ui::CControlUI* GetPreviewControl() const { return selectPanel_; }
    IProfilePanel* GetProfilePanel() const { return profilePanel_; }
    ILightPanel* GetLightPanel() const { return lightPanel_; }
    const LightPresetLists& GetPresetLists() const { return presets_; }
    int GetSelectedKey() const { return selectedKey_; }
    int GetSelectedFnKey() const { return selectedFnKey_; }
    const std::map<int, QString>& GetKeyCodeMap() const { return keyCodeMap_; }
    // A control of this page by name; null when absent.
    ui::CControlUI* FindPageControl(const QString& name) const;

    // --- Light ------------------------------------------------------------------
    light::LightEngine& Engine() { return *engine_; }
    light::LightState GetLightState() const { return lightState_; }
    // Copy of the per-light colour table (under the colour lock).
    std::vector<profiles::LightListEntry> GetColourTable() const;
    // Step position of the light preview (Part of the engine).
    static uint8_t StepPosition(uint8_t direction, uint8_t count, uint8_t position, uint8_t step) {
        return light::LightEngine::StepPosition(direction, count, position, step);
    }
    // The device bytes of the last light tick (3 per LED), kept unsent.
    const std::vector<uint8_t>& DeviceLightBytes() const { return deviceBytes_; }

    // --- Family contract ----------------------------------------------------
    void InitPage() override;
    void BuildPage() override;
    void RefreshPage() override {}
    void ShowFunctionTab(int pageType) override;
    int GetFunctionTab() const override { return functionTab_; }
    void SelectKey(int keyIndex) override { selectedKey_ = keyIndex; }
    void SelectFnKey(int keyIndex) override { selectedFnKey_ = keyIndex; }

    int LoadLightState() final;
    int RenderBreathing() override { return engine_->RenderBreathing(); }
    int RenderBreathingCycle() override { return engine_->RenderBreathingCycle(); }
    int RenderSteady() override { return engine_->RenderSteady(); }
    int RenderSpectrum() override { return engine_->RenderSpectrum(); }
    int RenderFlash() override { return engine_->RenderFlash(); }
    int RenderFlashCycle() override { return engine_->RenderFlashCycle(); }
    int RenderOff() override { return engine_->RenderOff(); }
    int RenderEffectA() override { return engine_->RenderEffectA(); }
    int RenderEffectB() override { return engine_->RenderEffectB(); }
    int RenderEffectC() override { return engine_->RenderEffectC(); }
    void OnLightTimer() override;
    void SetLightColor(int lightIndex, uint32_t word) override;
    uint32_t GetLightColor(int lightIndex) const override;
    void LoadLightPresets() override;
    void FadeKeyLevel(uint8_t keyIndex, uint8_t ladder) override;
    void SeedWaveLevels() override { engine_->SeedWaveLevels(); }
    void RotateWavePattern(uint8_t direction) override { engine_->RotateWavePattern(direction); }
    void ResetLightAnimation() override { engine_->ResetLightAnimation(); }
    void SetLightParams(const LightWords& words) override;
    LightWords GetLightParams() const override;
    void SetMusicColor(const MusicWords& words) override;
    MusicWords GetMusicColor() override;
    void SetAudioSpectrum(const int32_t*, int) override {}
    void SetAudioPeaks(const int32_t*, int) override {}

    int OnDeviceOpened() final;
    int ReadDeviceSettings() final;
    void OnReservedTimer1003() override {}
    void OnReservedTimer1004() override {}
    int PollDeviceStatus() final;
    int IsLinkAlive() override { return 1; }
    int WriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                            int screenHeight) final;

    int LoadProfile() override { return 0; }
    void ReloadProfile() override;
    void EnsureProfileFile() override;
    QString GetProfilePath() const override;
    int SaveProfile() override;
    void SetPresetSetIndex(int index) override;
    int GetPresetSetIndex() const override { return presetSetIndex_; }

    void CheckMacroAssignments() override {}
    std::vector<int> CollectMacros() override { return {}; }
    int DownloadKeyAssignments(int profile, const KeyTable& keys) final;
    int DownloadCurrentKeys(int) override { return 0; }
    int DownloadCurrentFnKeys(int) override { return 0; }
    int DownloadFnKeyAssignments(int, const KeyTable&) override { return 0; }
    int DownloadMacros(const std::vector<int>& macroIndexes) final;
    void SetKeyCodeMap(std::map<int, QString> names) override { keyCodeMap_ = std::move(names); }

protected:
    // Families give their engine (light count and tick rules) and traits.
    CVelmoraUSBDevice(std::unique_ptr<light::LightEngine> engine, const FamilyTraits& traits);

    // A family with a profile record hands it over once (construction): the
    // base then keeps its paths, saves it and stores the preset-set index in
    // it. The record must live as long as the device.
    void SetProfileRecord(profiles::CBasicProfiledata* record) { profileRecord_ = record; }
    // The first steps of every family's LoadProfile: EnsureProfileFile, the
    // profile file into the record, the light config beside it. False when
    // there is no profile file to read.
    bool LoadProfileRecord();
    // Marks every key button "changed" (its assignment differs from its
    // default) and the selected one.
    void MarkKeyButtons(const KeyTable& keys, int selectedKey);

    // --- Hooks of the final entry points ------------------------------------
    // What LoadLightState applies: the light state, the per-light colour
    // table and the step list. nullopt: the family has none (result 0).
    struct LightLoad {
        light::LightState state;
        std::vector<profiles::LightListEntry> colourTable;
        std::vector<profiles::LedEffectStep> steps;
    };
    virtual std::optional<LightLoad> DoLoadLightState() { return std::nullopt; }
    virtual int DoOnDeviceOpened() { return kNothingDone; }
    // Called only when CanExchange().
    virtual int DoReadDeviceSettings() { return kNothingDone; }
    // Base: the six status bytes with byte 3 = 1 behind the receiver, to the
    // power panel (mouse and keyboard).
    virtual int DoPollDeviceStatus();
    virtual int DoWriteDeviceSettings(int, int, int, int, int) { return kNothingDone; }
    virtual int DoDownloadKeyAssignments(int, const KeyTable&) { return kNothingDone; }
    virtual int DoDownloadMacros(const std::vector<int>&) { return 0; }
    // What LoadLightState hands the engine once the light state is set; the
    // keyboard's engine runs on effect ids rather than effect indexes.
    virtual void ApplyEngineState(const light::LightState& state) {
        engine_->LoadLightState(state);
    }
    // What the light thread may do now: closed channel or nobody using the
    // frames (no renders, a look every 100 ms), an exchange in progress (no
    // renders), or open.
    virtual light::LightThread::Gate LightGate();
    // Whether rendered frames are used now (UI thread): the page is seen or
    // the frames go to the device.
    virtual bool WantsFrames() const { return IsPageSeen() || SendsFrames(); }

    // --- Input usages (UI thread) -------------------------------------------
    // The rules of an input usage: 0x0401/0x0402 ask for a settings read,
    // 0x0403 OnReactiveUsage, 0x10pp/0x11sp OnOnDeviceProfileChange and
    // RefreshPage.
    virtual void OnInputUsage(int kind, uint16_t usage);
    virtual void OnReactiveUsage(int /*kind*/) {}
    // `stage` is -1 for a profile change alone; base: stores the profile.
    virtual void OnOnDeviceProfileChange(int profile, int stage);
    int GetActiveOnDeviceProfile() const { return activeOnDeviceProfile_; }
    void SetActiveOnDeviceProfile(int profile) { activeOnDeviceProfile_ = profile; }
    // Timer 1002 of the entry after `delayMs`; without an entry a timer of
    // the device's own.
    void RequestSettingsRead(unsigned delayMs = kReadSettingsDelayMs);

    // --- Page binding helpers -----------------------------------------------
    virtual void OnPageNotify(ui::TNotifyUI&) {}
    // Binds one "DeviceKeyButton": name "key_" + n, user data "light_" + n.
    // Returns false when the button matched neither.
    bool BindKeyButton(controls::CDeviceKeyButtonUI* button);
    // Makes a light control show white at full level.
    static void PrepareLightControl(controls::CDeviceKeyButtonUI* button);
    // Shows one frame word on a light control; repaints only on a change.
    static void ShowFrameWord(controls::CDeviceKeyButtonUI* button, uint32_t word);
    void SetLightControl(int index, controls::CDeviceKeyButtonUI* button);
    void SetSelectPanel(ui::CControlUI* panel) { selectPanel_ = panel; }
    // Makes `panel` the select panel and binds its key buttons by name
    // ("key_" n) and user data ("light_" n); nullptr leaves none.
    void BindSelectPanel(ui::CContainerUI* panel);
    // The feature panels of the page found by name (null when absent).
    void BindProfilePanel();
    void BindLightPanel();
    // The macro panel ("MacroControlItem": user folder, first load) and the
    // key panel ("KeySetControlItem": its controls, the key family, hidden,
    // the main window, the macro names); null where the page has none.
    struct KeyPanels {
        IMacroPanel* macro = nullptr;
        IKeyPanel* key = nullptr;
    };
    KeyPanels BindKeyPanels(int keyFamily);
    template <class Interface>
    Interface* FindPanel(const char* controlName, const char* interfaceName) const {
        ui::CControlUI* c = FindPageControl(QString::fromLatin1(controlName));
        return c ? static_cast<Interface*>(c->GetInterface(QString::fromLatin1(interfaceName)))
                 : nullptr;
    }
    void ClearPageTables();

    // --- Threads --------------------------------------------------------------
    // Starts the light thread once (a running thread is kept).
    bool StartLightThread();
    void SetLightThreadExitLine(const QString& line) { lightExitLine_ = line; }
    void SetInputThreadExitLine(const QString& line) { inputExitLine_ = line; }
    // The user folder's macro list file.
    QString MacroConfigFileName() const { return QString::fromLatin1(traits_.macroConfigFile); }

    // The light words in lightState_ (the fourth word as 16 bits).
    void StoreLightWords(const LightWords& words);
    // Profile selected without a profile panel: the device's profile list.
    QString SelectedProfileFromList();

    light::LightState lightState_;
    LightPresetLists presets_;
    MusicWords musicWords_{};

private:
    void OnWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    void ReapLingeringThreads();
    void StopLightThread();

    // Configuration.
    FamilyTraits traits_;
    QString pageXmlPath_;
    platform::WindowHandle mainWindow_;
    int modelIndex_ = -1;
    int hasPowerPanel_ = 0;
    int logoLightIndex_ = -1;
    QString profileName_;
    QString modelFileStem_;
    QString deviceFolderName_;
    hid::DeviceIdentity identity_;
    int deviceType_ = 0;
    int interfaceRole_ = 0;
    int presetSetIndex_ = 0;
    profiles::CBasicProfiledata* profileRecord_ = nullptr;
    IPowerPanel* powerPanel_ = nullptr;
    IDeviceListEntry* entry_ = nullptr;
    int enabledFlag_ = 1;
    int previewFlag_ = 1;
    int windowHidden_ = 0;
    int pollingSuspended_ = 0;

    // Page.
    ui::CControlUI* selectPanel_ = nullptr;
    std::vector<controls::CDeviceKeyButtonUI*> keyButtons_;
    std::vector<controls::CDeviceKeyButtonUI*> lightControls_;
    IProfilePanel* profilePanel_ = nullptr;
    ILightPanel* lightPanel_ = nullptr;
    ui::CTabLayoutUI* functionSwitch_ = nullptr;
    ui::CTabLayoutUI* keyFunctionSwitch_ = nullptr;
    int functionTab_ = kTabLighting;
    int selectedKey_ = -1;
    int selectedFnKey_ = -1;
    std::map<int, QString> keyCodeMap_;

    // Light.
    std::unique_ptr<light::LightEngine> engine_;
    light::LightThread lightThread_;
    QString lightExitLine_;
    mutable std::mutex colourLock_;  // guards colourTable_
    std::vector<profiles::LightListEntry> colourTable_;
    mutable std::mutex listLock_;  // guards lightSteps_
    std::vector<light::LightStep> lightSteps_;
    std::vector<uint8_t> ledOfLight_;       // light -> LED position
    std::vector<uint8_t> deviceBytes_;      // 3 per LED, rebuilt each tick
    std::atomic<bool> framesWanted_{true};  // written by the UI thread

    // Channel and input.
    hid::CommandChannel channel_;
    uint64_t connectionNumber_ = 0;
    int activeOnDeviceProfile_ = 0;
    std::map<int, std::unique_ptr<InputThread>> inputs_;
    std::vector<std::unique_ptr<InputThread>> lingering_;
    QString inputExitLine_;
    std::unique_ptr<platform::MessageWindow> window_;
    std::unique_ptr<QTimer> settingsReadTimer_;
};

}  // namespace devices
