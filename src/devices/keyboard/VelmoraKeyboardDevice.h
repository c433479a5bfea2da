// CVelmoraKeyboardDevice: the keyboard family. The device model (profile
// record, information block, key and LED tables with their maps, settings
// copy, key layers, system words, custom colours) on top of the device base;
// the bytes live in KeyboardProtocol, the block layout in
// KeyboardSettingsBlock, the control names in KeyboardPage, and the light
// data leave through KeyboardLightWriter on a worker of their own.
//
// Files: VelmoraKeyboardDevice.cpp (profile, connection, settings, status,
// input usages), KeyboardKeys.cpp (key layers and macros),
// KeyboardLight.cpp (light state, preview, streaming, custom colours,
// music), KeyboardDevicePage.cpp (binding, refresh, option controls).
#pragma once

#include "devices/VelmoraUSBDevice.h"
#include "devices/keyboard/KeyboardKeyMap.h"
#include "devices/keyboard/KeyboardLightWriter.h"
#include "devices/keyboard/KeyboardPage.h"
#include "devices/keyboard/KeyboardProtocol.h"
#include "profiles/CKeyboardProfiledata.h"

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace light {
class KeyboardLightEngine;
}

namespace devices {

// The message a keyboard with outdated firmware posts to the main window
// (wParam product id, lParam HID version number).
inline constexpr uint32_t kMessageFirmwareOutdated = 3333;

class CVelmoraKeyboardDevice : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraKeyboardDevice";
    // Effect indexes 0..30 are the built-in effects; a user preset k is
    // effect index 31 + k.
    static constexpr int kBuiltInEffects = 31;
    // Effects whose frames the program streams to the keyboard.
    static constexpr uint8_t kEffectMusic = 29;
    static constexpr uint8_t kEffectExternal = 30;
    static constexpr uint8_t kEffectCustom = 19;
    // Firmware below this version asks for an upgrade (wired keyboard only).
    static constexpr uint16_t kCurrentFirmware = 0x0105;
    // A streamed frame is sent again after this long even when unchanged,
    // so a chunk the channel dropped is mended.
    static constexpr std::chrono::milliseconds kStreamRefresh{250};

    CVelmoraKeyboardDevice();
    ~CVelmoraKeyboardDevice() override;

    // --- Family contract ---------------------------------------------------
    void BuildPage() override;
    void RefreshPage() override;
    void ShowFunctionTab(int pageType) override;
    void SelectKey(int keyIndex) override;
    void SelectFnKey(int keyIndex) override;
    void OnLightTimer() override;
    int IsLinkAlive() override;
    int LoadProfile() override;
    void SetLightParams(const LightWords& words) override;
    void SetMusicColor(const MusicWords& words) override;
    MusicWords GetMusicColor() override;
    void SetAudioSpectrum(const int32_t* data, int count) override;
    void SetAudioPeaks(const int32_t* data, int count) override;
    void CheckMacroAssignments() override;
    std::vector<int> CollectMacros() override;
    int DownloadCurrentKeys(int profile) override;
    int DownloadCurrentFnKeys(int profile) override;
    int DownloadFnKeyAssignments(int profile, const KeyTable& keys) override;

    // --- Keyboard operations (light) ----------------------------------------
    light::KeyboardLightEngine& KeyboardEngine();
    // The UI key whose device position is `position` gets the key trigger
    // of the current effect (state 1 down, 2 up); a position no mapped key
    // has (255 included) triggers nothing.
    void OnKeyEvent(int position, int state);
    void TriggerKey(int keyIndex, int state);
    // Every light the fixed colour (1) or black (0); in the custom mode the
    // colours are also stored in the selected slot, saved and written.
    void FillFixedColor(int flag);
    // Custom mode only: the key takes the fixed colour; stored in the
    // selected slot, saved and written. 1 done, 0 not in the custom mode.
    int SetKeyColor(int keyIndex);
    // The same for several keys at once (a drag selection), written once.
    int SetKeyColors(const std::vector<int>& keyIndexes);
    // Tells the light panel, stores the slot in the profile and the device,
    // saves. A slot outside 0..kCustomColorSlots-1 is refused (0).
    int SelectCustomSlot(int slot);
    int GetCustomSlot() const;
    // The profile's colours of the slot into the frame (LoadCustomColors
    // also tells the light panel the slot), then WriteCustomColors.
    int LoadCustomColors();
    int ApplyCustomColors();
    // The profile's colours of the slot, unscaled, to the keyboard in every
    // effect (after a profile reset).
    int WriteScaledCustomColors();
    // Custom mode only: the frame colours of the slot to the keyboard.
    int WriteCustomColors();
    // The slot's colours from the keyboard into the frame and the profile.
    int ReadCustomColors();
    // Effects 29 and 30: the frame is streamed to the keyboard.
    bool IsStreaming() const;
    bool SendsFrames() const override { return IsStreaming(); }
    // The shortest time between two copies of the frame into the page: the
    // window paints at most 30 frames a second, and with light ticks of
    // 10 ms this gives about that many.
    static constexpr std::chrono::milliseconds kPreviewCopyPeriod{30};
    // Page updates made by the light timer (new frames shown).
    uint64_t PreviewUpdates() const { return previewUpdates_; }
    // Waits until the light writer has sent what it was given (tests).
    bool WaitLightWrites(std::chrono::milliseconds timeout) { return writer_.WaitIdle(timeout); }
    const keyboard::KeyboardLightWriter& LightWriter() const { return writer_; }

    // --- Keyboard operations (system options) ------------------------------
    // The three words in the device and the profile.
    void SetSystemWords(const profiles::KeyboardSystemSettings& words);
    profiles::KeyboardSystemSettings GetSystemWords() const { return systemWords_; }
    // Option controls of the system tab (shown only; the routes store).
    void SetReportRateOption(int index);
    int GetReportRateOption() const { return page_.SelectedReportRate(); }
    void SetWinLock(int on) { page_.SetWinLock(on != 0); }
    int GetWinLock() const { return page_.WinLock() ? 1 : 0; }
    void SetWFlag(int on) { page_.SetWFlag(on != 0); }
    int GetWFlag() const { return page_.WFlag() ? 1 : 0; }
    void SetRolloverFlag(int on) { page_.SetRollover(on != 0); }
    int GetRolloverFlag() const { return page_.Rollover() ? 1 : 0; }
    void SetRepeatRate(int rate) { page_.SetRepeatRate(rate); }
    int GetRepeatRate() const { return page_.RepeatRate(); }
    // Index 0..3 (others become 0) with its label; returns the index shown.
    int SetRepeatDelay(int index) { return page_.SelectRepeatDelay(index); }
    void ClearRepeatTest() { page_.ClearRepeatTest(); }
    void SetRepeatTestTip();
    // Texts that depend on the language (repeat delay label, repeat tip,
    // key information list).
    void RefreshLanguage();
    // The "changed" and "selected" marks of the key buttons again (after a
    // profile reset).
    void RefreshKeyMarks() { MarkKeys(); }

    // --- Keys ----------------------------------------------------------------
    // The key panel of the page (null before the page is bound).
    IKeyPanel* KeyPanel() const { return keyPanel_; }
    // The selected first-layer key takes `action`; stored in the profile,
    // saved, marks and key list refreshed. False without a selected key.
    bool StoreSelectedKeyAction(const profiles::KeyAction& action);
    // The first layer as the keyboard holds it equals the assignments.
    bool KeysMatchDevice() const;
    // The second key layer and its layer-locked keys (no route edits them).
    void SetFnKeyAssignments(KeyTable keys) { fnAssignments_ = std::move(keys); }
    const KeyTable& GetFnKeyAssignments() const { return fnAssignments_; }
    void SetLayerLockedKeys(std::vector<int> keys) { layerLocked_ = std::move(keys); }

    // --- State, for the main window and tests ------------------------------
    profiles::CKeyboardProfiledata& Profile() { return profile_; }
    const keyboard::KeyboardInformation& GetInformation() const { return info_; }
    bool HasInformation() const { return infoRead_; }
    const std::vector<uint8_t>& GetDeviceKeyTable() const { return keyTable_; }
    const std::vector<uint8_t>& GetDeviceLedTable() const { return ledTable_; }
    bool IsKeyTableCurrent() const;
    // The maps of the last connection (a new connection replaces them).
    std::shared_ptr<const keyboard::KeyboardMaps> Maps() const { return maps_; }
    const KeyTable& GetKeyAssignments() const { return assignments_; }
    const keyboard::SettingsBytes& GetSettingsCopy() const { return settings_; }
    bool HasSettingsOfThisConnection() const;
    const keyboard::KeyboardPage& Page() const { return page_; }
    ui::CControlUI* GetPreviewControl() const override;

protected:
    std::optional<LightLoad> DoLoadLightState() override;
    void ApplyEngineState(const light::LightState& state) override;
    light::LightThread::Gate LightGate() override;
    bool WantsFrames() const override;
    int DoOnDeviceOpened() override;
    int DoReadDeviceSettings() override;
    int DoWriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                              int screenHeight) override;
    int DoDownloadKeyAssignments(int profile, const KeyTable& keys) override;
    int DoDownloadMacros(const std::vector<int>& macroIndexes) override;
    void OnInputUsage(int kind, uint16_t usage) override;

private:
    // Connection.
    void TakeConnectionTables(keyboard::ConnectionTables tables);
    // Reads the active profile's block and takes it into the settings copy,
    // the light state, the system words and the profile.
    int ReadAndTakeSettings();
    bool FirmwareAsksForUpgrade();
    void StartLightWriter();
    // Effect index <-> effect id of the supported list.
    int EffectIdOfIndex(int effectIndex);
    // The effect id the engine runs now.
    uint8_t EngineEffect() const;
    // Custom colours.
    int CurrentSlot() const;
    // The slot the light panel has selected, else the device's.
    int PaintSlot() const;
    std::vector<light::Rgb> ProfileSlotColours(int slot);
    void StoreFrameColours(int slot);
    int OfferSlotImage(int slot, const std::vector<light::Rgb>& colourOfLight);
    void ComposeAndStream(bool force);
    // Page.
    void BindKeyboardPanels();
    void MarkKeys();
    void ShowKeyAvailability();
    void RebuildKeyInfoList();
    QString MacroConfigPath() const;

    profiles::CKeyboardProfiledata profile_;
    keyboard::KeyboardPage page_;
    keyboard::KeyboardInformation info_;
    bool infoRead_ = false;
    std::vector<uint8_t> keyTable_;
    std::vector<uint8_t> ledTable_;
    uint64_t keyTableConnection_ = 0;  // connection the tables were read on
    std::shared_ptr<const keyboard::KeyboardMaps> maps_ =
        std::make_shared<const keyboard::KeyboardMaps>();
    bool mapsKnown_ = false;
    KeyTable assignments_;
    KeyTable fnAssignments_;
    std::vector<int> layerLocked_;
    keyboard::SettingsBytes settings_{};
    uint64_t settingsConnection_ = 0;  // connection whose settings were read
    profiles::KeyboardSystemSettings systemWords_;
    bool profileChangedOnDevice_ = false;  // usage 0x0402 seen
    uint64_t firmwareAskedConnection_ = 0;

    // Light.
    keyboard::KeyboardLightWriter writer_;
    std::atomic<int> streamLength_{0};  // key count x 3 of the connection
    std::array<uint8_t, keyboard::kStreamBufferSize> streamBuffer_{};
    std::vector<uint8_t> lastStreamed_;
    std::chrono::steady_clock::time_point lastStreamTime_{};
    uint64_t shownGeneration_ = ~uint64_t(0);  // ~0: show the next tick's frame at once
    std::chrono::steady_clock::time_point lastPreviewCopy_{};
    uint64_t previewUpdates_ = 0;

    // Page parts beyond the base.
    IKeyPanel* keyPanel_ = nullptr;
    IMacroPanel* macroPanel_ = nullptr;
};

}  // namespace devices
