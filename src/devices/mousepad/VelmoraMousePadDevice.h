// CVelmoraMousePadDevice: the mousepad family, lighting only. The device
// model (profile record, information block, settings copy) on top of the
// device base; the bytes live in MousepadProtocol, the block layout in
// MousepadSettingsBlock, the page binding in MousepadDevicePage.cpp. Its
// channel keeps the wired construction chunk size (no connection type is
// ever set) and its light engine is the pair engine of the mousepad.
//
// The settings copy is the block as last read, with the effect index (not
// the id) in byte 1 and the speed index (not 4 - speed) in byte 3; the
// light state fills bytes 1..8 whenever it is loaded. Bytes 9..20 are
// known only after a read, so nothing is written on a connection before
// its first successful read.
#pragma once

#include "devices/VelmoraUSBDevice.h"
#include "devices/mousepad/MousepadSettingsBlock.h"
#include "hid/Commands.h"
#include "profiles/CBasicProfiledata.h"

#include <array>
#include <cstdint>
#include <limits>

namespace light {
class PairLightEngine;
}

namespace devices {

class CVelmoraMousePadDevice : public CVelmoraUSBDevice {
public:
    static constexpr char kClassName[] = "VelmoraMousePadDevice";
    // Delay from the mousepad's sync request (usage 0x0401) to the read.
    static constexpr unsigned kSyncRequestReadDelayMs = 500;

    CVelmoraMousePadDevice();
    ~CVelmoraMousePadDevice() override;

    // --- Family contract ------------------------------------------------
    void BuildPage() override;
    void RefreshPage() override;
    int LoadProfile() override;
    void SetLightParams(const LightWords& words) override;

    // --- State, for the main window and tests -------------------------------
    profiles::CBasicProfiledata& Profile() { return profile_; }
    const mousepad::SettingsBytes& GetSettingsCopy() const { return settings_; }
    const mousepad::SettingsBytes& GetPreviousSettingsCopy() const { return previousSettings_; }
    // A settings read succeeded on the current connection.
    bool IsSettingsCopyCurrent() const;
    bool HasInformation() const { return infoRead_; }
    const std::array<uint8_t, hid::kDeviceInfoLength>& GetInformation() const { return info_; }

protected:
    std::optional<LightLoad> DoLoadLightState() override;
    int DoOnDeviceOpened() override;
    int DoReadDeviceSettings() override;
    int DoPollDeviceStatus() override;
    int DoWriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                              int screenHeight) override;
    // Only 0x0401 counts: the settings are read 500 ms later.
    void OnInputUsage(int kind, uint16_t usage) override;

private:
    static constexpr uint64_t kNoConnection = std::numeric_limits<uint64_t>::max();

    profiles::CBasicProfiledata profile_;
    std::array<uint8_t, hid::kDeviceInfoLength> info_{};
    bool infoRead_ = false;
    mousepad::SettingsBytes settings_{};
    mousepad::SettingsBytes previousSettings_{};
    uint64_t settingsConnection_ = kNoConnection;  // connection of the last read
};

}  // namespace devices
