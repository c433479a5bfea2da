// CMainWnd: the program's only top-level window. It shows the main skin,
// owns the tray icon, the identity list and the worker table, and is the one
// receiver of the window messages of other threads, other programs and the
// UI library (the catalogue in HandleCustomMessage).
#pragma once

#include "app/CopyDataBuffers.h"
#include "app/DeviceList.h"
#include "app/MainLanguage.h"
#include "app/MainMessages.h"
#include "app/NotifyRouter.h"
#include "app/WorkerTable.h"
#include "appearance/SetWnd.h"
#include "appearance/SkinFrame.h"
#include "devices/MainWndDevice.h"
#include "hid/DeviceIdentity.h"
#include "ui/UIMenu.h"
#include "ui/UIResourceManager.h"
#include "ui/UITrayIcon.h"
#include "ui/UIWindow.h"
#include "update/UpdateModel.h"

#include <json/value.h>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace platform {
class Bus;
}
namespace panels {
class IFileDialog;
}

namespace devices {
class IDeviceContract;
}

namespace app {

class MacroRoutes;
class HeadsetRouteHost;
class KeyCapture;
class MainRouteActions;
class MusicLight;
class PowerMonitor;

using devices::IMainWndDevice;

enum class DeviceFamily { Mousepad, Mouse, Keyboard, Headset };
enum class SecondaryWindow { Settings = 0, About = 1, Palette = 2, Music = 3 };

// A data record handed to WM_COPYDATA (lParam points to it while the
// message is sent).
struct CopyDataRecord {
    std::uint32_t dwData = 0;
    const QByteArray* payload = nullptr;
};

// The registered message ids, registered once per process.
struct RegisteredMessages {
    std::uint32_t gamingDevice = 0;
    std::uint32_t ebf15 = 0, ebf16 = 0, ebf17 = 0, ebf18 = 0, ebe19 = 0;
    std::array<std::uint32_t, 4> game{};
    std::array<std::uint32_t, std::size(kHookMessageNames)> hook{};
};
const RegisteredMessages& Registered();
std::uint32_t RegisterGamingDeviceMessage();
void RegisterGuidMessages();

// A colour chosen in the palette dialog.
struct ColourChoice {
    QRgb colour = 0;
    bool colourful = false;
};

class CMainWnd : public ui::WindowImplBase,
                 public ui::IQueryControlText,
                 private DeviceListHost,
                 private appearance::SkinReceiver {
public:
    struct Options {
        bool startDiscovery = true;  // slot 0 polls for devices
        bool startLightSync = true;  // slot 8 draws synchronised lighting
        bool startAudioHelper = true;  // the capture helper and its watchdog (slot 1)
        bool watchPower = true;      // subscribe to logind
        // Start hidden in the tray: neither the first discovery pass nor a
        // device arrival shows the window until the user opens it. Without
        // a tray the start is a normal one.
        bool startInTray = false;
        int forcedDpi = 0;             // 0: from the work area
        QString language;              // empty: the stored choice
        std::function<void()> quit;    // the quit message; default quits the application
        platform::Bus* bus = nullptr;  // broadcasts and incoming registered messages
        // A colour picked for a DPI stage (starting from `current`); empty:
        // the palette window when this build has one. nullopt: cancelled.
        std::function<std::optional<QRgb>(QRgb current)> chooseColour;
        // The light colour picked in the palette (starting from `current`
        // and its colourful flag; `colourfulAllowed` offers that flag);
        // empty: the palette dialog. nullopt: no colour chosen.
        std::function<std::optional<ColourChoice>(QRgb current, bool colourful,
                                                  bool colourfulAllowed)>
            chooseLightColour;
        // A message box (title id, text id or literal text, 0 OK / 1 OK and
        // Cancel) -> 1 confirmed; empty: the skinned message box.
        std::function<int(const QString&, const QString&, int)> messageBox;
        // Where files are chosen (profiles, recoil patterns); null: Qt's
        // file dialogs.
        std::shared_ptr<panels::IFileDialog> fileDialog;
        // Starts a program detached; empty: QProcess::startDetached.
        std::function<bool(const QString&, const QStringList&)> startProgram;
        // Adjusts the settings window's options before it opens (tests:
        // the update service, message boxes, package opener).
        std::function<void(appearance::SetWndOptions&)> settingsWindow;
        // The skin picker's file dialog and message; empty: the real ones.
        appearance::SkinFrameHooks skinHooks;
    };

    CMainWnd();
    explicit CMainWnd(Options options);
    ~CMainWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MAIN"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::CControlUI* CreateControl(const QString& className) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                    bool& handled) override;
    ui::LRESULT HandleMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    QString QueryControlText(const QString&, const QString&) override { return QString(); }

    // Operations used by other parts of the program.
    void ShowSettingsWindow(bool centred);
    // The skin picker under "skinbtn".
    void ShowSkinWindow();
    void ShowAboutWindow();
    void ShowMusicWindow();
    void CloseSecondaryWindows() override;
    void SetDevicesEnabled(int flag);
    void SetDevicesPreview(int flag);
    void SetDevicesHidden(int flag);
    void ApplyWindowDpi();
    // Posts WM_DPICHANGED with the window's DPI to every open dialog.
    void TellSecondaryWindowsDpi();
    void BringForward();
    // The skin picker's choice: a colour for "root" (no picture), or a
    // picture (relative to the skin folder or a full path) with no colour.
    void ApplySkinBackground(bool isColour, ui::DWORD colour, const QString& picture);
    // The main window's end (WM_DESTROY): stops the workers and quits.
    void DestroyWindow();
    int CountConnectedEntries() const;
    // The device of the connected, selected entry; null when none.
    devices::CVelmoraUSBDevice* FindActiveDevice() const;
    DeviceList& Devices() { return *devices_; }
    const NotifyRouter& Router() const { return router_; }
    MainRouteActions& Routes() { return *routeActions_; }
    MacroRoutes& MacroRouting() { return *macroRoutes_; }
    // The close button: secondary windows closed, window hidden (to the
    // tray), every mouse and keyboard page window-hidden.
    void CloseToTray();
    // "control_light_status": the light-control flag toggled and announced.
    void ToggleLightControl();
    // The screen size the settings block carries, in device pixels.
    QSize ScreenSizeInDevicePixels() const { return screenSize_; }
    // A colour for a DPI stage (see Options::chooseColour): the palette
    // dialog without its colourful choice; a colour only when one was chosen.
    std::optional<QRgb> ChooseColour(QRgb current);
    // The light colour (see Options::chooseLightColour).
    std::optional<ColourChoice> ChooseLightColour(QRgb current, bool colourful,
                                                  bool colourfulAllowed);
    // A message box with a title id and a text id (or, with `textIsId`
    // false, the text itself); 1 confirmed.
    int ShowMessage(const QString& titleId, const QString& text, int buttons, bool textIsId = true);
    // The profile combo's delayed switch (timer 1055), re-armed by every
    // selection so the last one within its time wins.
    void StartProfileSwitchTimer();
    // The music light's settings from the default "AudioFile.json" again.
    void ResetMusicLight();
    // Starts a program detached; false when it could not start.
    bool StartProgram(const QString& program, const QStringList& arguments);
    static bool ProgramExists(const QString& program);
    // The edit state: 0 while a recording runs or key edits are not yet on
    // the device, 1 otherwise (the start).
    int EditState() const { return editState_; }
    void SetEditState(int state);
    // Delivers a data record as WM_COPYDATA; true when it was accepted.
    bool DeliverCopyData(std::uint32_t kind, const QByteArray& payload);

    // State.
    int WindowDpi() const { return dpi_; }
    int LightControlFlag() const { return lightControl_; }
    int PowerFlag() const { return power_; }
    int FirmwareCurrentFlag() const { return firmwareCurrent_; }
    int PreviewFlag() const { return preview_; }
    bool WindowInitDone() const { return windowInitDone_; }
    bool Destroyed() const { return destroyed_; }
    bool HasTimer(unsigned id) const;
    const WorkerTable& Workers() const { return workers_; }
    hid::IdentityList& Identities() { return identities_; }
    const CopyDataBuffers& Buffers() const { return buffers_; }
    PowerMonitor* Power() const { return power_monitor_.get(); }
    ui::CMenuWnd* TrayMenu() const { return menu_.data(); }
    const ui::CTrayIcon* TrayIcon() const { return tray_.get(); }
    MusicLight& Music() { return *music_; }
    // The first page of the keyboard page list; null when none.
    devices::IDeviceContract* FirstKeyboardPage() const;
    int LanguageIndex() const { return language_.CurrentIndex(); }

    // Device pages and secondary windows register here as they are created.
    void AddDevice(DeviceFamily family, IMainWndDevice* device);
    void SetSecondaryWindow(SecondaryWindow kind, ui::CWindowWnd* window);
    ui::CWindowWnd* GetSecondaryWindow(SecondaryWindow kind) const;
    // Where the close button, a desktop close request and "nodevice_ok_btn"
    // send the window: to the tray when the desktop has one; without one
    // they end the program (as the tray menu's "exit"), since a hidden
    // window would be out of reach. Also sets the close button's tool tip.
    void SetHideToTray(bool hideToTray);
    bool HidesToTray() const { return hideToTray_; }
    // True while a start in the tray keeps the window hidden.
    bool StaysInTray() const { return stayInTray_; }
    // The end of the program as the tray menu's "exit" gives it (also Ctrl+Q).
    void ExitProgram();
    // Shows the device strip's arrows only while two or more entries show.
    void UpdateDeviceStrip();

protected:
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // DeviceListHost.
    ui::CPaintManagerUI& HostPaintManager() override { return m_pm; }
    ui::IDialogBuilderCallback* HostBuilderCallback() override { return this; }
    platform::WindowHandle HostWindow() override { return GetHWND(); }
    void HostRegisterDevice(int familyType, IMainWndDevice* device) override;
    void HostCloseSettingsWindow() override;
    void HostEndEditsOfLostDevice() override;
    QSize HostScreenSize() const override { return screenSize_; }
    void HostEntriesChanged() override { UpdateDeviceStrip(); }
    // SkinReceiver: the skin picker's choice.
    void ReceiveSkin(const appearance::SkinChangedParam& param) override;

    void OnWindowInit();
    void OnWindowSize(ui::TNotifyUI& msg);
    void OnClick(ui::TNotifyUI& msg) override;
    void OnTimer(unsigned id);
    void StartTimer(unsigned id, unsigned ms);
    void KillTimer(unsigned id);
    void OnTrayNotify(ui::LPARAM mouseMessage);
    void OpenTrayMenu();
    void OnMenuCommand(const QString& name);
    void OnGameEvent(ui::WPARAM wParam, ui::LPARAM lParam);
    // Timer 1066: the effect saved by the game event comes back.
    void RestoreGameLighting();
    void OnLightControl(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnModelQuery();
    bool OnCopyData(const CopyDataRecord* record);
    void OnFirmwareOutdated(ui::WPARAM wParam, ui::LPARAM lParam);
    bool StartFirmwareUpdater();
    void SetLightControlText(int flag);
    void ShowNoDeviceLink(bool visible);
    void StartWorkers();
    void StartMusicLight();
    void OpenMusicWindow();
    void BroadcastLightControl(int flag);
    void ConnectScreens();
    void CenterOnWorkArea();
    void PostQuit();

    Options options_;
    std::array<ui::CControlUI*, 9> titleButtons_{};
    std::unique_ptr<ui::CTrayIcon> tray_;
    QPointer<ui::CMenuWnd> menu_;
    std::vector<IMainWndDevice*> mousepads_, mice_, keyboards_, headsets_;
    hid::IdentityList identities_;
    std::array<QPointer<ui::CWindowWnd>, 4> secondary_;
    std::unique_ptr<DeviceList> devices_;
    NotifyRouter router_;
    std::unique_ptr<MainRouteActions> routeActions_;
    std::unique_ptr<MacroRoutes> macroRoutes_;
    std::unique_ptr<HeadsetRouteHost> headsetRouteHost_;
    std::unique_ptr<KeyCapture> keyCapture_;
    // Declared before the workers, so that it is destroyed after the
    // watchdog has stopped.
    std::unique_ptr<MusicLight> music_;
    WorkerTable workers_;
    QHash<unsigned, QTimer*> timers_;
    std::unique_ptr<PowerMonitor> power_monitor_;
    MainLanguage language_;
    std::array<update::UpdateCandidate, update::kUpdateModelRows> updateCandidates_ =
        update::InitialUpdateCandidates();
    CopyDataBuffers buffers_;

    int dpi_ = 96;
    int displayChanged_ = 0;
    int windowActive_ = 0;
    int preview_ = 0;
    int lightControl_ = 1;
    std::uint8_t power_ = 1;
    int firmwareCurrent_ = 0;
    QSize screenSize_;
    std::uint8_t editState_ = 1;
    bool windowInitDone_ = false;
    bool destroyed_ = false;
    bool hideToTray_ = true;
    bool stayInTray_ = false;
};

}  // namespace app
