// The family contract: every operation the main window and the panels call
// on a device, in slot order, grouped, each with its base behaviour and its
// result. CVelmoraUSBDevice implements all of them; a family overrides what
// its own device does differently.
//
// Entry points marked "hook DoX" are final in CVelmoraUSBDevice: the entry
// point takes the locks, checks that the channel may be used and writes the
// debug line, then calls the protected hook DoX, which is what a family
// overrides. The other operations are overridden directly.
//
// Result codes: 1 done, 0 nothing done (channel closed, device absent
// behind its receiver, nothing to do), the negative codes of the command
// set (hid/Commands.h: -1 write failed, -101 no answer behind the receiver,
// -102/-103 answer status 0xFF/0xFE, -201 key table of a profile other than
// 0) and kBadDeviceValue when a device answered a value out of range.
#pragma once

#include "profiles/ProfileRecords.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace devices {

inline constexpr int kDone = 1;
inline constexpr int kNothingDone = 0;
inline constexpr int kTransferFailed = -1;
// A device answered a value outside its range: nothing of the read is used.
inline constexpr int kBadDeviceValue = -301;
// A mouse key table in which no key of the mouse keeps the left button is
// never written.
inline constexpr int kNoLeftClick = -302;

// Input usages of the secondary (consumer-control) interfaces.
inline constexpr uint16_t kUsageSyncRequest = 0x0401;
inline constexpr uint16_t kUsageSyncRequestAlt = 0x0402;
inline constexpr uint16_t kUsageReactive = 0x0403;
inline constexpr uint8_t kUsageProfileChange = 0x10;  // high byte of 0x10pp
inline constexpr uint8_t kUsageDpiChange = 0x11;      // high byte of 0x11sp

// Timers of the device-list entry that drive a device.
inline constexpr unsigned kTimerLight = 1000;
inline constexpr unsigned kTimerOpen = 1001;
inline constexpr unsigned kTimerReadSettings = 1002;
inline constexpr unsigned kTimerReserved1003 = 1003;
inline constexpr unsigned kTimerReserved1004 = 1004;
inline constexpr unsigned kTimerStatus = 1005;
inline constexpr unsigned kTimerLink = 1007;
// Delay from an on-device change request to the settings read.
inline constexpr unsigned kReadSettingsDelayMs = 50;

// Time a device thread is given to end after its stop request.
inline constexpr int kThreadStopLimitMs = 1000;

// Function tabs of a page (the page types of ShowFunctionTab).
enum FunctionTab : int {
    kTabLighting = 1,
    kTabKeys = 2,
    kTabMacro = 3,
    kTabSystem = 4,
    kTabCursor = 5,
    kTabHeadsetVoice = 6,
    kTabVoiceChanger = 7,
    kTabVirtualSurround = 8,
};

// Four light words: effect | brightness << 8 | speed << 16 | direction << 24;
// colourful | R << 8 | G << 16 | B << 24; zone sub-mode << 24; custom group
// | previous effect << 8 (only 16 bits of the fourth word are kept).
using LightWords = std::array<uint32_t, 4>;
// Music light: mode and colours as the light panel keeps them.
using MusicWords = std::array<uint32_t, 3>;
using KeyTable = std::vector<profiles::KeyAssignmentEntry>;

class IDeviceContract {
public:
    virtual ~IDeviceContract() = default;

    // --- Identity and configuration, page ------------------------------
    // 1  Binds the page to the skin controls (families: BuildPage). An empty
    //    page path empties the key, light and control tables.
    virtual void InitPage() = 0;
    // 53 The family's page binding; base: the walk of InitPage.
    virtual void BuildPage() = 0;
    // 21 Refreshes every control of the page from the device state; base:
    //    nothing.
    virtual void RefreshPage() = 0;
    // 39 Stores the page type and selects the function and key tabs.
    virtual void ShowFunctionTab(int pageType) = 0;
    // 40 The last page type given to ShowFunctionTab.
    virtual int GetFunctionTab() const = 0;
    // 49 Stores the selected key; families mark it on the page.
    virtual void SelectKey(int keyIndex) = 0;
    // 50 Stores the selected key of the second layer.
    virtual void SelectFnKey(int keyIndex) = 0;

    // --- Light --------------------------------------------------------------
    // 2  (hook DoLoadLightState) Takes the profile's light settings into the
    //    light state, the colour table and the step list under their locks;
    //    1 done, 0 when the family has none (base).
    virtual int LoadLightState() = 0;
    // 3-9 Write one preview frame; return the light count.
    virtual int RenderBreathing() = 0;
    virtual int RenderBreathingCycle() = 0;
    virtual int RenderSteady() = 0;
    virtual int RenderSpectrum() = 0;
    virtual int RenderFlash() = 0;
    virtual int RenderFlashCycle() = 0;
    virtual int RenderOff() = 0;
    // 55-57 The family's own preview renderers: those of the family's light
    //    engine (a plain engine: RenderOff).
    virtual int RenderEffectA() = 0;
    virtual int RenderEffectB() = 0;
    virtual int RenderEffectC() = 0;
    // 10 When enabled, copies the frame into the light controls; sends
    //    nothing in the base.
    virtual void OnLightTimer() = 0;
    // 11, 12 One frame word; out-of-range indexes are ignored / read 0.
    virtual void SetLightColor(int lightIndex, uint32_t word) = 0;
    virtual uint32_t GetLightColor(int lightIndex) const = 0;
    // 33 Reads the macro names, the preset lists of the preset set and the
    //    user presets; a missing file or member leaves its list empty.
    virtual void LoadLightPresets() = 0;
    // 35-38 Key levels and the wave pattern of the preview.
    virtual void FadeKeyLevel(uint8_t keyIndex, uint8_t ladder) = 0;
    virtual void SeedWaveLevels() = 0;
    virtual void RotateWavePattern(uint8_t direction) = 0;
    virtual void ResetLightAnimation() = 0;
    // 46, 54 The four light words; families also store them in the profile.
    virtual void SetLightParams(const LightWords& words) = 0;
    virtual LightWords GetLightParams() const = 0;
    // 47, 48 Music light settings, kept and handed to the light panel.
    virtual void SetMusicColor(const MusicWords& words) = 0;
    virtual MusicWords GetMusicColor() = 0;
    // 51, 52 Audio levels for the music styles; base: nothing.
    virtual void SetAudioSpectrum(const int32_t* data, int count) = 0;
    virtual void SetAudioPeaks(const int32_t* data, int count) = 0;

    // --- Device I/O -----------------------------------------------------------
    // 13 (hook DoOnDeviceOpened) First full read after the channel opened;
    //    starts the light thread. 1 done, 0 channel closed or device absent,
    //    else the failing code.
    virtual int OnDeviceOpened() = 0;
    // 14 (hook DoReadDeviceSettings) Reads the active on-device profile and
    //    its settings block; an out-of-range value fails the whole read
    //    (kBadDeviceValue) and changes nothing.
    virtual int ReadDeviceSettings() = 0;
    // 15, 16 Reserved operations of timers 1003 and 1004: nothing.
    virtual void OnReservedTimer1003() = 0;
    virtual void OnReservedTimer1004() = 0;
    // 17 (hook DoPollDeviceStatus) Battery, charging and link status to the
    //    power panel; nothing while polling is suspended.
    virtual int PollDeviceStatus() = 0;
    // 18 1 while the device answers: base 1; mouse and keyboard: channel
    //    open and, behind the receiver, the link query answered.
    virtual int IsLinkAlive() = 0;
    // 32 (hook DoWriteDeviceSettings) Builds the settings block from the
    //    profile and writes it for on-device profile `profile`; `value` is
    //    stored as the active profile number, `flag` and the screen size (in
    //    device pixels, as given) go into the block. Base: 0.
    virtual int WriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                                    int screenHeight) = 0;
    // 20 (reserved, never called) is not declared.

    // --- Profile ----------------------------------------------------------------
    // 19 EnsureProfileFile, read the profile, copy its settings into the
    //    device. 1 done, 0 when the family has no profile (base).
    virtual int LoadProfile() = 0;
    // 25 Re-reads the profile file, SaveProfile, RefreshPage (nothing
    //    without a profile record).
    virtual void ReloadProfile() = 0;
    // 41 Hands the profile and model file paths to the profile record (the
    //    family's, given to the base; nothing without one).
    virtual void EnsureProfileFile() = 0;
    // 42 The profile record's file; "" without a record.
    virtual QString GetProfilePath() const = 0;
    // 43 Writes the working profile into its file; 1 written, 0 not.
    virtual int SaveProfile() = 0;
    // 44, 45 The preset-set index (families also store it in the profile).
    virtual void SetPresetSetIndex(int index) = 0;
    virtual int GetPresetSetIndex() const = 0;

    // --- Keys and macros ----------------------------------------------------------
    // 24 Resets key assignments whose macro no longer exists.
    virtual void CheckMacroAssignments() = 0;
    // 26 The distinct macro indexes of the key assignments in key order;
    //    macro slot k of the macro image is element k. Base: empty.
    virtual std::vector<int> CollectMacros() = 0;
    // 27 (hook DoDownloadKeyAssignments) Writes a key table for on-device
    //    profile `profile`; 0 when the key table was not read on this
    //    connection. Base: 0.
    virtual int DownloadKeyAssignments(int profile, const KeyTable& keys) = 0;
    // 28 DownloadKeyAssignments with the current key table; base 0.
    virtual int DownloadCurrentKeys(int profile) = 0;
    // 29, 30 Second key layer (keyboard); base 0.
    virtual int DownloadCurrentFnKeys(int profile) = 0;
    virtual int DownloadFnKeyAssignments(int profile, const KeyTable& keys) = 0;
    // 31 (hook DoDownloadMacros) Writes the macros of `macroIndexes`: 0 done
    //    (also for an empty list), -1 transfer failed or device absent, n > 0
    //    the image does not fit the macro memory (n = excess bytes / 4 + 1)
    //    and nothing was sent.
    virtual int DownloadMacros(const std::vector<int>& macroIndexes) = 0;
    // 34 Replaces the key-name map.
    virtual void SetKeyCodeMap(std::map<int, QString> names) = 0;
};

}  // namespace devices
