// The operations the routing rows call, over the main window and its device
// list, with the common patterns of the receiving operations written once:
// the light edit, the system word edit and the panel forward.
#pragma once

#include "app/KeyRoutes.h"
#include "app/KeyboardRoutes.h"
#include "app/MainRoutes.h"
#include "app/ProfileActions.h"
#include "devices/DeviceContract.h"
#include "devices/mouse/MousePointerSettings.h"
#include "panels/FileDialog.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace devices {
class CVelmoraUSBDevice;
class CVelmoraMouseDevice;
class ILightPanel;
}  // namespace devices

namespace app {

class CMainWnd;
class DeviceList;

// The program that opens the desktop's keyboard (0) or mouse (1)
// settings, chosen for the desktop named by XDG_CURRENT_DESKTOP among the
// programs `exists` finds; an empty program when none is there.
struct DesktopSettingsTool {
    QString program;
    QStringList arguments;
};
DesktopSettingsTool FindDesktopSettingsTool(int which, const QString& currentDesktop,
                                            const std::function<bool(const QString&)>& exists);

class MainRouteActions : public RouteActions, public ProfileActions::Host, public KeyRouteHost {
public:
    // `fileDialog`: where files are chosen; null for Qt's dialogs.
    MainRouteActions(CMainWnd& window, DeviceList& devices,
                     std::shared_ptr<panels::IFileDialog> fileDialog = nullptr);

    // The profile panel's rows and the key and shoot panels' rows.
    ProfileActions& Profiles() { return profiles_; }
    KeyRoutes& Keys() { return keys_; }
    // A captured key for the key panel of the page in use (mouse or
    // keyboard; only the active page's own panel takes it).
    void CaptureKey(devices::IKeyPanel& panel, int linuxCode) {
        keys_.CaptureKey(panel, linuxCode);
    }

    // --- ProfileActions::Host -------------------------------------------------
    devices::CVelmoraUSBDevice* ActiveDevice() const override;
    int ShowMessage(const QString& text, bool textIsId, int buttons) override;
    QSize ScreenSizeInDevicePixels() const override;
    QWidget* DialogOwner() const override;
    void StartSwitchTimer() override;
    void ResetMusicLight() override;
    void SetEditState(int state) override;
    void KeysStartOver() override;

    // --- KeyRouteHost -----------------------------------------------------------
    devices::CVelmoraUSBDevice* ActiveKeyDevice() const override;
    void ShowMessageText(const QString& textId, int count = -1) override;
    QString ChooseFile(bool save, const QString& filter) override;
    void SwitchInputHook(bool on) override;

    // Page n of the active page's "device_key_function_switch" (1 the key
    // panel, 2 the shoot panel); pending edits are stored first.
    void ShowKeyFunctionPage(int page);
    // "deng_colordp_btn": the palette dialog for the light colour; the
    // colour is applied only when the person chose one.
    void ChooseLightColour();

    KeyboardRoutes* Keyboard() override { return &keyboard_; }
    // The active device when it is a mouse; null otherwise.
    devices::CVelmoraMouseDevice* ActiveMouse() const;

    void CloseToTray() override;
    void SystemCommand(int command) override;
    void OpenSkinWindow() override;
    void OpenSettingsWindow(bool centred) override;
    void HideMainWindow() override;
    void ToggleLightControl() override;
    void OpenDesktopSettings(int which) override;
    void ChooseDpiStageColour(int stage) override;
    void StartSynchronisedLighting() override;
    void SelectAdjacentEntry(int direction) override;

    void SetDpiStageEnabled(int stage, bool enabled) override;
    void SelectDpiStage(int stage) override;
    void SetReportRate(int index) override;
    void ShowMouseOptionPage(int index) override;
    void SetPointerPrecision(bool on) override;
    void SetScrollsPage(bool on) override;
    void OnDeviceSelect(ui::CControlUI* sender, bool selected) override;
    void ShowFunctionTab(int tab) override;

    void ApplyDpiSlider(int stage) override;
    void SetPointerSpeed() override;
    void SetScrollLines() override;
    void SetDoubleClickTime() override;

    void ApplyDpiEdit(int stage) override;

    // --- The common patterns ------------------------------------------------------
    // Light edit: the active device leaves synchronised lighting, its light
    // words take the edit, the light panel shows them, and they are stored,
    // saved, reloaded and written. False without an active device.
    bool LightEdit(const std::function<void(devices::LightWords&)>& edit);
    // System word edit of the active mouse: the edit reaches the system
    // words, which are stored and saved; `writeDevice` also writes the
    // settings block. False when the active device is not a mouse.
    bool SystemWordEdit(const std::function<void(devices::mouse::MousePointerSettings&)>& edit,
                        bool writeDevice);
    // Panel forward: the panel of the active device's page found by its
    // control name and interface, given to `call`. False when there is none.
    template <class Panel>
    bool PanelForward(const char* controlName, const char* interfaceName,
                      const std::function<void(Panel&)>& call) {
        void* panel = FindActivePanel(controlName, interfaceName);
        if (!panel)
            return false;
        call(*static_cast<Panel*>(panel));
        return true;
    }

private:
    void* FindActivePanel(const char* controlName, const char* interfaceName) const;
    // SaveProfile, then the settings block for on-device profile 0.
    void SaveAndWrite(devices::CVelmoraUSBDevice* device);

    CMainWnd& window_;
    DeviceList& devices_;
    std::shared_ptr<panels::IFileDialog> fileDialog_;
    ProfileActions profiles_;
    KeyRoutes keys_;
    KeyboardRoutes keyboard_;
};

}  // namespace app
