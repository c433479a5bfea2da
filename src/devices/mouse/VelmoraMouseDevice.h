// CVelmoraMouseDevice: the mouse family. The device model (profile record,
// information block, key table and key map, settings copy, DPI stages,
// system words) on top of the device base; the bytes live in MouseProtocol,
// the block layout in MouseSettingsBlock, the control names in MousePage.
#pragma once

#include "devices/VelmoraUSBDevice.h"
#include "devices/mouse/DpiScale.h"
#include "devices/mouse/MouseKeyMap.h"
#include "devices/mouse/MousePage.h"
#include "devices/mouse/MousePointerSettings.h"
#include "devices/mouse/MouseProtocol.h"
#include "profiles/CMouseProfiledata.h"

#include <vector>

namespace light {
class MouseLightEngine;
}

namespace devices {

class CVelmoraMouseDevice : public CVelmoraUSBDevice {
public:
    // The mouse keeps the base class string "VelmoraUSBDevice".
    static constexpr char kInterfaceName[] = "VelmoraMouseDevice";
    // Preview effects 0..11 are the built-in ones; a user preset k is
    // effect index 12 + k.
    static constexpr int kBuiltInEffects = 12;

    CVelmoraMouseDevice();
    ~CVelmoraMouseDevice() override;

    void* GetInterface(const QString& name) override;

    // --- Family contract (the mouse's behaviour) ---------------------------
    void BuildPage() override;
    void RefreshPage() override;
    void ShowFunctionTab(int pageType) override;
    void SelectKey(int keyIndex) override;
    void OnLightTimer() override;
    int IsLinkAlive() override;
    int LoadProfile() override;
    void SetLightParams(const LightWords& words) override;
    void CheckMacroAssignments() override;
    std::vector<int> CollectMacros() override;
    int DownloadCurrentKeys(int profile) override;

    // --- Mouse operations for the main window and the panels ---------------
    // Builds and writes the shoot image of the four guns (each at most its
    // 30 bullets); result codes, the access always ended.
    int DownloadShootData();

    // Keys.
    // The key panel and the shoot panel of the page (null when missing).
    IKeyPanel* KeyPanel() const { return keyPanel_; }
    IShootPanel* ShootPanel() const { return shootPanel_; }
    // Stores `action` as the selected key's current function: key table,
    // profile "KeyList" (saved), key marks and key information list. False
    // (nothing stored) without a selected key that has a "KeyList" entry.
    bool StoreSelectedKeyAction(const profiles::KeyAction& action);
    // The key is the only key of the mouse with the left button (keys the
    // mouse does not have do not count).
    bool IsOnlyLeftClick(int keyIndex) const;
    // Some key of the mouse keeps the left button in `keys`.
    bool KeysKeepLeftClick(const KeyTable& keys) const;
    bool KeysKeepLeftClick() const { return KeysKeepLeftClick(assignments_); }
    // The current keys are what the mouse holds (as last read or written
    // on this connection).
    bool KeysMatchDevice() const;
    // Gives the key panel the macro names of the macro list (and shows its
    // key again when they changed).
    void RefreshMacroNames();

    // DPI stages. A stage is 0..4.
    // Stores the stage as the profile's current one and selects its check;
    // a disabled stage is refused (the check of the stage in use stays).
    void SelectDpiStage(int stage);
    int GetCurrentDpiStage() const;
    // Shows the stage enabled or disabled and stores it in the stage list
    // (and the profile). The stage in use and the last enabled stage are
    // never disabled.
    void SetDpiStageEnabled(int stage, bool enabled);
    bool IsDpiStageEnabled(int stage) const;
    // Shows the index (limited to the slider range) and its DPI.
    void SetDpiValue(int stage, int index);
    // The stage's slider value; -1 without a slider.
    int GetDpiValue(int stage) const;
    // The index the stage's edit text stands for (clamped); -1 while the
    // mouse's DPI scale is not known.
    int GetDpiEditValue(int stage) const;
    void SetDpiColor(int stage, uint32_t argb);
    uint32_t GetDpiColor(int stage) const;
    // Replaces the stage list (at most five stages are kept) and stores it in
    // the profile.
    void SetDpiStages(std::vector<profiles::DpiStage> stages);
    const std::vector<profiles::DpiStage>& GetDpiStages() const { return dpiStages_; }
    // Shows `index` on the stage and stores it as the stage's DPI index (X,
    // and Y unless the stage keeps them apart), the list growing to the
    // stage (never past five). Returns the index stored, -1 for a bad stage
    // or index.
    int StoreDpiIndex(int stage, int index);
    // The same from what the stage's edit holds; -1 (nothing stored) while
    // the DPI scale is not known.
    int StoreDpiEditText(int stage);
    // The stage colour into the list (and the page).
    void StoreDpiColor(int stage, uint8_t red, uint8_t green, uint8_t blue);
    const mouse::DpiScale& GetDpiScale() const { return dpiScale_; }
    // The scale is known from a connection or the stored information.
    bool HasDpiScale() const { return dpiScale_.maxIndex > 0; }

    // System words (pointer options and report rate) in the device and the
    // profile.
    void SetSystemWords(const profiles::MouseSystemSettings& words);
    profiles::MouseSystemSettings GetSystemWords() const { return systemWords_; }
    void SetReportRateOption(int index);
    int GetPointerSpeed() const { return page_.PointerSpeed(); }
    bool GetPointerPrecision() const { return page_.PointerPrecision(); }
    bool GetScrollsPage() const { return page_.ScrollsPage(); }
    int GetScrollSpeed() const { return page_.ScrollSpeed(); }
    int GetDoubleClickTime() const { return page_.DoubleClickTime(); }
    int GetDoubleClickMaximum() const { return page_.DoubleClickMaximum(); }
    void SetScrollOptions(bool page, int speed) { page_.SetScrollOptions(page, speed); }
    void ShowOptionPage(int index) { page_.ShowOptionPage(index); }

    // State, for the main window and tests.
    profiles::CMouseProfiledata& Profile() { return profile_; }
    const mouse::MouseInformation& GetInformation() const { return info_; }
    bool HasInformation() const { return infoRead_; }
    const std::vector<uint8_t>& GetDeviceKeyTable() const { return keyTable_; }
    bool IsKeyTableCurrent() const;
    const mouse::KeyPositions& GetKeyPositions() const { return keyPositions_; }
    const KeyTable& GetKeyAssignments() const { return assignments_; }
    const mouse::SettingsBytes& GetSettingsCopy() const { return settings_; }
    const mouse::SettingsBytes& GetPreviousSettingsCopy() const { return previousSettings_; }
    const mouse::MousePage& Page() const { return page_; }
    light::MouseLightEngine& MouseEngine();
    ui::CControlUI* GetPreviewControl() const override;
    // The logo's tool tip as last composed.
    QString GetLogoToolTip() const { return logoToolTip_; }

protected:
    std::optional<LightLoad> DoLoadLightState() override;
    int DoOnDeviceOpened() override;
    int DoReadDeviceSettings() override;
    int DoWriteDeviceSettings(int profile, int value, int flag, int screenWidth,
                              int screenHeight) override;
    int DoDownloadKeyAssignments(int profile, const KeyTable& keys) override;
    int DoDownloadMacros(const std::vector<int>& macroIndexes) override;
    void OnReactiveUsage(int kind) override;
    void OnOnDeviceProfileChange(int profile, int stage) override;

private:
    // Walks one select panel: key buttons, both light lists, the logo.
    void BindSelectPanel(ui::CContainerUI* panel);
    void BindMousePanels();
    // Marks every key button "changed" (its assignment differs from its
    // default) and "selected".
    void MarkKeys();
    // Keys the mouse does not have are shown disabled.
    void ShowKeyAvailability();
    void UpdateDpiClickability();
    void UpdateLogoToolTip();
    void RebuildKeyInfoList();
    QString MacroConfigPath() const;
    int MacroCount() const;
    // Distinct macro indexes of `keys` (below `macroCount`), in key order.
    std::vector<int> DistinctMacros(const KeyTable& keys, int macroCount) const;
    // The key table image `keys` gives: the device table with each key of
    // the mouse at its position, macro indexes as macro slots.
    std::vector<uint8_t> BuildKeyImage(const KeyTable& keys, int macroCount) const;
    bool KeyOnDevice(int key) const;
    // A key of the mouse: on the device when the key map is known, else any
    // key of the page.
    bool KeyCountsOnMouse(int key) const;
    // Shows the selected key's function in the key panel, or hides it.
    void ShowSelectedKeyInPanel();
    int ClampDpiIndex(int index) const;

    profiles::CMouseProfiledata profile_;
    mouse::MousePage page_;
    mouse::MouseInformation info_;
    bool infoRead_ = false;
    mouse::DpiScale dpiScale_;
    std::vector<uint8_t> keyTable_;
    uint64_t keyTableConnection_ = 0;  // connection the key table was read on
    mouse::KeyPositions keyPositions_ =
        mouse::KeyPositions(mouse::kMouseKeyCount, mouse::kNoKeyPosition);
    bool keyMapKnown_ = false;
    KeyTable assignments_;
    std::vector<profiles::DpiStage> dpiStages_;
    profiles::MouseSystemSettings systemWords_;
    mouse::SettingsBytes settings_{};
    mouse::SettingsBytes previousSettings_{};

    // Page parts beyond the base.
    std::vector<controls::CDeviceKeyButtonUI*> secondLights_;
    ui::CControlUI* secondLightContainer_ = nullptr;
    controls::CDeviceKeyButtonUI* logo_ = nullptr;
    IKeyPanel* keyPanel_ = nullptr;
    IMacroPanel* macroPanel_ = nullptr;
    IShootPanel* shootPanel_ = nullptr;
    std::vector<QString> panelMacroNames_;  // what the key panel was given
    QString logoToolTip_;
};

}  // namespace devices
