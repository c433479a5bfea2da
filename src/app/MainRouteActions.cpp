/*
 * Carries out the main window's route actions by forwarding them to the window, the device list
 * and the active device. The profile and key route objects call back into it for messages, file
 * choices and the active device. A group of pattern helpers holds the shared sequences: saving the
 * profile and writing the settings with the screen size, editing the light words, and editing the
 * mouse's system words. The mouse actions resolve the active mouse through the device's interface
 * and end in one of those helpers. It also picks the desktop's own keyboard or mouse settings
 * program from XDG_CURRENT_DESKTOP.
 */
#include "app/MainRouteActions.h"

#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainWnd.h"
#include "devices/PanelInterfaces.h"
#include "devices/light/LightState.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "panels/LightEdits.h"
#include "platform/Debug.h"
#include "ui/UIContainer.h"
#include "ui/UIResourceManager.h"
#include "ui/UIWindow.h"

#include <array>

namespace app {

namespace {

// One desktop's settings program and the arguments that open its keyboard or mouse page.
struct ToolRow {
    const char* desktop;  // a word of XDG_CURRENT_DESKTOP
    const char* program;
    const char* keyboardArgument;  // null: none
    const char* mouseArgument;
    const char* keyboardProgram;  // a program of its own for the keyboard, or null
};

// The desktops' own settings programs, in the order they are tried when
// the desktop is none of these.
constexpr std::array<ToolRow, 6> kTools{{
    {"GNOME", "gnome-control-center", "keyboard", "mouse", nullptr},
    {"KDE", "systemsettings", "kcm_keyboard", "kcm_mouse", nullptr},
    {"XFCE", "xfce4-mouse-settings", nullptr, nullptr, "xfce4-keyboard-settings"},
    {"X-Cinnamon", "cinnamon-settings", "keyboard", "mouse", nullptr},
    {"MATE", "mate-mouse-properties", nullptr, nullptr, "mate-keyboard-properties"},
    {"LXQt", "lxqt-config-input", nullptr, nullptr, "lxqt-config-input"},
}};

// `which` 0 means keyboard and any other value means mouse. A row with its own keyboard program
// runs that program with no argument for the keyboard; XFCE, for example, gives
// xfce4-keyboard-settings for 0 and xfce4-mouse-settings for 1.
DesktopSettingsTool ToolOf(const ToolRow& row, int which) {
    DesktopSettingsTool tool;
    const bool keyboard = which == 0;
    tool.program =
        QString::fromLatin1(keyboard && row.keyboardProgram ? row.keyboardProgram : row.program);
    const char* argument = keyboard ? row.keyboardArgument : row.mouseArgument;
    if (argument)
        tool.arguments << QString::fromLatin1(argument);
    return tool;
}

}  // namespace

DesktopSettingsTool FindDesktopSettingsTool(int which, const QString& currentDesktop,
                                            const std::function<bool(const QString&)>& exists) {
    // XDG_CURRENT_DESKTOP may list several names separated by colons; for example, "ubuntu:GNOME"
    // matches no row for "ubuntu" and then matches the GNOME row.
    const QStringList desktops = currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        for (const ToolRow& row : kTools)
            if (desktop.compare(QLatin1String(row.desktop), Qt::CaseInsensitive) == 0) {
                const DesktopSettingsTool tool = ToolOf(row, which);
                // A matching row whose program is not installed is passed over, and later names
                // get their turn.
                if (exists(tool.program))
                    return tool;
            }
    // When no listed desktop yields an installed program, the rows are tried in table order
    // whatever the desktop; an empty tool means none exists.
    for (const ToolRow& row : kTools) {
        const DesktopSettingsTool tool = ToolOf(row, which);
        if (exists(tool.program))
            return tool;
    }
    return {};
}

// A null dialog is replaced by Qt's own, so fileDialog_ is never null when profiles_ is handed
// *fileDialog_.
MainRouteActions::MainRouteActions(CMainWnd& window, DeviceList& devices,
                                   std::shared_ptr<panels::IFileDialog> fileDialog)
    : window_(window),
      devices_(devices),
      fileDialog_(fileDialog ? std::move(fileDialog) : std::make_shared<panels::QtFileDialog>()),
      profiles_(*this, *fileDialog_),
      keys_(*this),
      keyboard_(window, devices) {}

// --- Hosts of the profile and key rows ----------------------------------------------

devices::CVelmoraUSBDevice* MainRouteActions::ActiveDevice() const {
    return devices_.FindActiveDevice();
}

int MainRouteActions::ShowMessage(const QString& text, bool textIsId, int buttons) {
    return window_.ShowMessage(QStringLiteral("msg_title"), text, buttons, textIsId);
}

QSize MainRouteActions::ScreenSizeInDevicePixels() const {
    return window_.ScreenSizeInDevicePixels();
}

QWidget* MainRouteActions::DialogOwner() const {
    return &window_;
}

void MainRouteActions::StartSwitchTimer() {
    window_.StartProfileSwitchTimer();
}

void MainRouteActions::ResetMusicLight() {
    window_.ResetMusicLight();
}

void MainRouteActions::SetEditState(int state) {
    window_.SetEditState(state);
}

void MainRouteActions::KeysStartOver() {
    keys_.ProfileReset();
}

void MainRouteActions::ShowMessageText(const QString& textId, int count) {
    // A negative count shows textId as a text id; otherwise the looked-up text is formatted with
    // the count and passed as literal text.
    if (count < 0) {
        window_.ShowMessage(QStringLiteral("msg_title"), textId, 0);
        return;
    }
    const QString text = ui::CResourceManager::GetInstance()->GetText(textId);
    window_.ShowMessage(QStringLiteral("msg_title"), FormatCountText(text, count), 0, false);
}

QString MainRouteActions::ChooseFile(bool save, const QString& filter) {
    if (save)
        return fileDialog_->GetSaveFileName(&window_, QString(), filter, QString(),
                                            QStringLiteral("shoot"));
    return fileDialog_->GetOpenFileName(&window_, QString(), filter);
}

void MainRouteActions::SwitchInputHook(bool on) {
    // Handled by the window's own message handler as WM_HOOK_SWITCH, with wParam 1 for on and 0
    // for off.
    window_.HandleMessage(WM_HOOK_SWITCH, on ? 1 : 0, 0);
}

void MainRouteActions::ShowKeyFunctionPage(int page) {
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    if (!device)
        return;
    // Pending key edits are committed before the page changes.
    keys_.CommitPendingEdits();
    if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(
            device->FindPageControl(QStringLiteral("device_key_function_switch"))))
        pages->SelectItem(page);
}

void MainRouteActions::ChooseLightColour() {
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    if (!device || !panels::LightPanelOf(*device))
        return;
    const light::LightState state = light::LightState::FromWords(device->GetLightParams());
    // The colourful choice is offered where the panel offers it.
    ui::CControlUI* colourful = device->FindPageControl(QStringLiteral("deng_7color_check"));
    // The dialog opens on the device's current light colour, and the colourful option is offered
    // only while its check control is shown.
    const std::optional<ColourChoice> choice =
        window_.ChooseLightColour(qRgb(state.red, state.green, state.blue), state.colourful != 0,
                                  colourful && colourful->IsVisible());
    if (choice)
        panels::ColourChosen(*device, uint32_t(choice->colour) | 0xFF000000u, choice->colourful);
}

// --- Title bar and window ---------------------------------------------------------

void MainRouteActions::CloseToTray() {
    window_.CloseToTray();
}

void MainRouteActions::SystemCommand(int command) {
    window_.HandleMessage(ui::WM_SYSCOMMAND, ui::WPARAM(command), 0);
}

void MainRouteActions::OpenSkinWindow() {
    window_.ShowSkinWindow();
}

void MainRouteActions::OpenSettingsWindow(bool centred) {
    window_.ShowSettingsWindow(centred);
}

void MainRouteActions::HideMainWindow() {
    // Hidden to the tray; without one the window would be out of reach.
    if (window_.HidesToTray())
        window_.hide();
    else
        window_.ExitProgram();
}

void MainRouteActions::ToggleLightControl() {
    window_.ToggleLightControl();
}

void MainRouteActions::OpenDesktopSettings(int which) {
    // Only 0 (keyboard) and 1 (mouse) are handled; other values do nothing.
    if (which != 0 && which != 1)
        return;
    const DesktopSettingsTool tool = FindDesktopSettingsTool(
        which, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        [](const QString& program) { return CMainWnd::ProgramExists(program); });
    // A missing program and a failed start both end in the same message telling that no settings
    // program was found.
    if (tool.program.isEmpty() || !window_.StartProgram(tool.program, tool.arguments)) {
        platform::DebugLine(QStringLiteral("no desktop settings program for %1")
                                .arg(which ? QStringLiteral("mouse") : QStringLiteral("keyboard")));
        window_.ShowMessage(QStringLiteral("msg_title"),
                            which ? QStringLiteral("message_no_mouse_settings")
                                  : QStringLiteral("message_no_keyboard_settings"),
                            0);
    }
}

void MainRouteActions::StartSynchronisedLighting() {
    devices_.StartSynchronisedLighting();
}

void MainRouteActions::SelectAdjacentEntry(int direction) {
    devices_.SelectAdjacentEntry(direction);
}

void MainRouteActions::OnDeviceSelect(ui::CControlUI* sender, bool selected) {
    // A deselection does nothing, and only the newly selected entry is acted on.
    if (!selected)
        return;
    keys_.CommitPendingEdits();
    // The sender may be a child control of an entry, so the walk goes up the parents until one
    // answers to the device entry interface; when none does, nothing happens.
    for (ui::CControlUI* c = sender; c; c = c->GetParent())
        if (auto* entry = static_cast<CDeviceOptionUI*>(
                c->GetInterface(QString::fromLatin1(CDeviceOptionUI::kClassName)))) {
            devices_.OnEntrySelected(entry);
            return;
        }
}

void MainRouteActions::ShowFunctionTab(int tab) {
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    if (!device)
        return;
    keys_.CommitPendingEdits();
    // The device's page switches first, and then the profile panel selects the same tab.
    device->ShowFunctionTab(tab);
    PanelForward<devices::IProfilePanel>(
        "DeviceProfileItem", devices::kProfilePanelInterface,
        [tab](devices::IProfilePanel& p) { p.SelectFunctionTab(tab); });
}

// --- Patterns --------------------------------------------------------------------------

void MainRouteActions::SaveAndWrite(devices::CVelmoraUSBDevice* device) {
    // The profile is saved before the settings are written, and the write gets the screen size in
    // device pixels.
    device->SaveProfile();
    const QSize screen = window_.ScreenSizeInDevicePixels();
    device->WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
}

bool MainRouteActions::LightEdit(const std::function<void(devices::LightWords&)>& edit) {
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    if (!device)
        return false;
    // Synchronised lighting is switched off first, so the device keeps the edited light settings
    // rather than the synchronised ones.
    device->Channel().SetSyncLighting(false);
    devices::LightWords words = device->GetLightParams();
    // The edit works on a copy of the light words. The panel shows the result before the device
    // stores, saves, reloads its light state and writes it.
    edit(words);
    if (devices::ILightPanel* panel = device->GetLightPanel())
        panel->ShowLightParams(words);
    device->SetLightParams(words);
    device->SaveProfile();
    device->LoadLightState();
    const QSize screen = window_.ScreenSizeInDevicePixels();
    device->WriteDeviceSettings(0, 0, 1, screen.width(), screen.height());
    return true;
}

bool MainRouteActions::SystemWordEdit(
    const std::function<void(devices::mouse::MousePointerSettings&)>& edit, bool writeDevice) {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    if (!mouse)
        return false;
    // The words are decoded, edited and encoded back. With writeDevice the settings also go to the
    // device; otherwise only the profile is saved.
    auto settings = devices::mouse::MousePointerSettings::FromWords(mouse->GetSystemWords());
    edit(settings);
    mouse->SetSystemWords(settings.ToWords());
    if (writeDevice)
        SaveAndWrite(mouse);
    else
        mouse->SaveProfile();
    return true;
}

void* MainRouteActions::FindActivePanel(const char* controlName, const char* interfaceName) const {
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    ui::CControlUI* c =
        device ? device->FindPageControl(QString::fromLatin1(controlName)) : nullptr;
    // Null when there is no active device, the page lacks the control, or the control lacks the
    // interface.
    return c ? c->GetInterface(QString::fromLatin1(interfaceName)) : nullptr;
}

devices::CVelmoraUSBDevice* MainRouteActions::ActiveKeyDevice() const {
    return devices_.FindActiveDevice();
}

devices::CVelmoraMouseDevice* MainRouteActions::ActiveMouse() const {
    // A mouse behind its receiver has a mouse page too.
    devices::CVelmoraUSBDevice* device = devices_.FindActiveDevice();
    if (!device)
        return nullptr;
    return static_cast<devices::CVelmoraMouseDevice*>(
        device->GetInterface(QString::fromLatin1(devices::CVelmoraMouseDevice::kInterfaceName)));
}

// --- Mouse ---------------------------------------------------------------------------------

void MainRouteActions::SetDpiStageEnabled(int stage, bool enabled) {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse()) {
        mouse->SetDpiStageEnabled(stage, enabled);
        SaveAndWrite(mouse);
    }
}

void MainRouteActions::SelectDpiStage(int stage) {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    if (!mouse)
        return;
    mouse->SelectDpiStage(stage);
    // Every stage shows its value again (the current one with its own
    // look) and the list holds all five.
    for (int s = 0; s < devices::mouse::kDpiStageCount; ++s)
        mouse->StoreDpiIndex(s, mouse->GetDpiValue(s));
    SaveAndWrite(mouse);
}

void MainRouteActions::ApplyDpiSlider(int stage) {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse())
        if (mouse->StoreDpiIndex(stage, mouse->GetDpiValue(stage)) >= 0)
            SaveAndWrite(mouse);
}

void MainRouteActions::ApplyDpiEdit(int stage) {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse())
        if (mouse->StoreDpiEditText(stage) >= 0)
            SaveAndWrite(mouse);
}

void MainRouteActions::ChooseDpiStageColour(int stage) {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    // Stages outside 0 to kDpiStageCount-1 are ignored before the dialog opens.
    if (!mouse || stage < 0 || stage >= devices::mouse::kDpiStageCount)
        return;
    const std::optional<QRgb> colour = window_.ChooseColour(QRgb(mouse->GetDpiColor(stage)));
    // Cancelling the colour dialog leaves the stage's colour unchanged.
    if (!colour)
        return;
    mouse->StoreDpiColor(stage, uint8_t(qRed(*colour)), uint8_t(qGreen(*colour)),
                         uint8_t(qBlue(*colour)));
    SaveAndWrite(mouse);
}

void MainRouteActions::SetReportRate(int index) {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    if (!mouse)
        return;
    // An out-of-range index falls back to 0; for example, -1 or kReportRateCount both select the
    // first rate.
    if (index < 0 || index >= devices::mouse::kReportRateCount)
        index = 0;
    mouse->SetReportRateOption(index);
    // The report rate is the only system-word edit here that is also written to the device; the
    // other setters below only save the profile.
    SystemWordEdit([index](auto& s) { s.reportRate = index; }, true);
}

void MainRouteActions::ShowMouseOptionPage(int index) {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse())
        mouse->ShowOptionPage(index);
}

void MainRouteActions::SetPointerPrecision(bool on) {
    SystemWordEdit([on](auto& s) { s.pointerPrecision = on ? 1 : 0; }, false);
}

void MainRouteActions::SetScrollsPage(bool on) {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    if (!mouse)
        return;
    // The current scroll speed is kept, so turning page scrolling on or off does not change the
    // line count.
    const int lines = mouse->GetScrollSpeed();
    mouse->SetScrollOptions(on, lines);
    SystemWordEdit(
        [on, lines](auto& s) {
            s.scrollPage = on ? 1 : 0;
            s.wheelLines = lines;
        },
        false);
}

void MainRouteActions::SetPointerSpeed() {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse()) {
        // The speed is read from the mouse's page and copied into the system words.
        const int speed = mouse->GetPointerSpeed();
        SystemWordEdit([speed](auto& s) { s.pointerSpeed = speed; }, false);
    }
}

void MainRouteActions::SetScrollLines() {
    devices::CVelmoraMouseDevice* mouse = ActiveMouse();
    if (!mouse)
        return;
    // Scrolling by lines again: the page-scroll choice is cleared.
    const int lines = mouse->GetScrollSpeed();
    mouse->SetScrollOptions(false, lines);
    SystemWordEdit(
        [lines](auto& s) {
            s.wheelLines = lines;
            s.scrollPage = 0;
        },
        false);
}

void MainRouteActions::SetDoubleClickTime() {
    if (devices::CVelmoraMouseDevice* mouse = ActiveMouse()) {
        // The double-click time is read from the mouse's page and saved to the profile only.
        const int time = mouse->GetDoubleClickTime();
        SystemWordEdit([time](auto& s) { s.doubleClickTime = time; }, false);
    }
}

}  // namespace app
