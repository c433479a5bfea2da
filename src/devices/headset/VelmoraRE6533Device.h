// CVelmoraRE6533Device: the headset family. Lighting and the settings block
// go over the command channel like the other families (bytes in
// HeadsetProtocol, the block in HeadsetSettingsBlock); the light frame is
// streamed to the headset's LEDs by HeadsetLedStreamer; the audio settings
// (microphone, monitoring, equaliser, voice changer) go through the audio
// library (HeadsetAudio) and are kept in the profile. The page binding and
// the audio panels are in HeadsetDevicePage.cpp, the audio operations in
// HeadsetAudioOps.cpp.
//
// The settings copy is the block as last read, with the effect index (not
// the id) in byte 1 and the speed index (not 4 - speed) in byte 3; the
// light state fills bytes 1..8 whenever it is loaded. Bytes 9..20 are known
// only after a read, so nothing is written on a connection before its first
// successful read.
//
// Audio operations run on the UI thread and return 1 done, 0 nothing done
// (no panel, a value out of range, nothing to send) or kAudioRefused when
// the library refused the write that mattered.
#pragma once

#include "devices/VelmoraUSBDevice.h"
#include "devices/headset/HeadsetAudio.h"
#include "devices/headset/HeadsetLedStreamer.h"
#include "devices/headset/HeadsetPanels.h"
#include "devices/headset/HeadsetSettingsBlock.h"
#include "profiles/CRe6533Profiledata.h"

#include <limits>
#include <vector>

namespace light {
class PairLightEngine;
}

namespace devices {

class CVelmoraRE6533Device : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraRE6533Device";
    // Delay from the headset's sync request (usage 0x0401) to the read.
    static constexpr unsigned kSyncRequestReadDelayMs = 500;
    // The library refused a write the operation depends on.
    static constexpr int kAudioRefused = -401;
    // Posted to the main window when the audio library does not start
    // (wParam: the library's result); the window shows kAudioStartFailedText.
    static constexpr uint32_t kMessageAudioStartFailed = 0x7F21;
    static constexpr char kAudioStartFailedText[] = "message_audio_start_failed";

    CVelmoraRE6533Device();
    ~CVelmoraRE6533Device() override;

    // --- Family contract ------------------------------------------------
    // BuildPage, then the audio start-up.
    void InitPage() override;
    void BuildPage() override;
    // The light panel, then both audio panels from the device's settings.
    void RefreshPage() override;
    // The preview, then the frame to the LEDs (changed, or a second old).
    void OnLightTimer() override;
    // The headset's LEDs show the rendered frames.
    bool SendsFrames() const override { return true; }
    int LoadProfile() override;
    void SetLightParams(const LightWords& words) override;

    // --- Audio ------------------------------------------------------------
    // The library (once per page): ConfLibInit; on failure the audio
    // controls stay disabled and the main window is told. Then the
    // endpoints and what the headset holds. 1, or kAudioRefused.
    int StartAudio();
    // Reads what the headset holds into the device's settings (values that
    // do not read keep theirs) and shows it on the panels. 1, 0 without
    // endpoints.
    int ReadAudioState();
    // Sends the device's settings to the headset: microphone and
    // monitoring mute and level, voice changer and voice, and the
    // equaliser with the mode's bands. 1, 0 without endpoints.
    int ApplyAudioSettings();

    // Panel reactions. The levels come from the panel's sliders, the
    // switches from the option's new state.
    int SetMicLevel();
    int SetMonitorLevel();
    int ToggleMicMute(bool micOn);
    int ToggleMonitorMute(bool monitorOn);
    int ToggleVoiceChanger();
    int SelectVoice(int voice);
    int SelectEqPreset(int mode);
    int ApplyCustomEqPreset();
    int SetEqBand(int band);
    // Results of SaveEqPreset.
    static constexpr int kEqPresetSaved = 1;
    static constexpr int kEqPresetNameExists = 0;
    static constexpr int kEqPresetNothingToSave = -1;  // no name, no preset selected
    static constexpr int kEqPresetListFull = -2;       // already kMaxCustomPresets
    int SaveEqPreset();
    int DeleteEqPreset();

    // --- State, for the main window and tests -------------------------------
    profiles::CRe6533Profiledata& Profile() { return profile_; }
    const profiles::HeadsetSystemSettings& GetHeadsetSettings() const { return settings_; }
    const headset::Bands& GetBands() const { return bands_; }
    const std::vector<QString>& GetPresetNames() const { return presetNames_; }
    bool IsMicMuted() const { return micMuted_; }
    bool IsMonitorMuted() const { return monitorMuted_; }
    headset::HeadsetAudio& Audio() { return audio_; }
    bool AudioStartFailed() const { return audioStartFailed_; }
    const headset::AudioAvailability& GetAvailability() const { return availability_; }
    headset::IVoicePanel* GetVoicePanel() const { return voicePanel_; }
    headset::IEqualiserPanel* GetEqualiserPanel() const { return eqPanel_; }
    const headset::SettingsBytes& GetSettingsCopy() const { return settingsCopy_; }
    const headset::SettingsBytes& GetPreviousSettingsCopy() const { return previousCopy_; }
    // A settings read succeeded on the current connection.
    bool IsSettingsCopyCurrent() const { return copyConnection_ == ConnectionNumber(); }
    headset::HeadsetLedStreamer& LedStreamer() { return streamer_; }

protected:
    std::optional<LightLoad> DoLoadLightState() override;
    int DoOnDeviceOpened() override;
    int DoReadDeviceSettings() override;
    int DoWriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                              int screenHeight) override;
    // Only 0x0401 counts: the settings are read 500 ms later.
    void OnInputUsage(int kind, uint16_t usage) override;

private:
    static constexpr uint64_t kNoConnection = std::numeric_limits<uint64_t>::max();

    // Audio notices: the card came or went, a value changed elsewhere, the
    // features changed.
    void OnAudioChange(const audio::AudioChange& change);
    void OnPropertyChangedElsewhere(const audio::AudioChange& change);
    // Endpoints looked up again; when they changed and the headset is
    // connected, the settings go to it and the panels show what it holds.
    void RefreshEndpoints(bool apply);
    void ShowAvailability();
    // The eight settings into the profile; with `save` the file too.
    void StoreSettings(bool save = true);
    // Enable_EQ_GFX = 1 and the ten bands; the first failing result or 0.
    int SendBands(const headset::Bands& bands);
    // The bands of the device's equaliser mode (a custom preset's, flat
    // when none is selected).
    headset::Bands BandsOfMode();
    void ShowAudioPanels();
    void ShowBands(const headset::Bands& bands);
    void BindAudioPanels();
    bool StartLedStreamer();

    profiles::CRe6533Profiledata profile_;
    bool profileLoaded_ = false;

    // Settings block.
    headset::SettingsBytes settingsCopy_{};
    headset::SettingsBytes previousCopy_{};
    uint64_t copyConnection_ = kNoConnection;

    // Audio.
    headset::HeadsetAudio audio_;
    bool audioStartFailed_ = false;
    bool audioStartReported_ = false;
    headset::AudioAvailability availability_;
    profiles::HeadsetSystemSettings settings_;
    headset::Bands bands_{};
    std::vector<QString> presetNames_;
    bool micMuted_ = false;
    bool monitorMuted_ = true;
    std::optional<double> micDecibels_;
    std::optional<double> monitorDecibels_;

    // Page.
    headset::IVoicePanel* voicePanel_ = nullptr;
    headset::IEqualiserPanel* eqPanel_ = nullptr;

    headset::HeadsetLedStreamer streamer_;
};

}  // namespace devices
