/*
 * Implements the main window. The constructor registers the window messages, builds the device
 * list and route actions, fills one router with the main, macro, headset, settings, panel and
 * music rows, and installs key capture. InitWindow prepares the language table, title buttons,
 * icon, tray, Ctrl+Q, power monitor, bus and skin; OnWindowInit then runs once to apply the
 * language, create the start pages and start workers and timers. Notify routes every type but
 * "click" itself, while clicks reach the router through the base's OnClick. Timers are QTimers
 * keyed by id that feed HandleMessage(WM_TIMER), and OnTimer stops each one before acting.
 */
#include "app/MainWnd.h"

#include "app/ControlRegistry.h"
#include "app/DeviceOptionUI.h"
#include "app/HeadsetRoutes.h"
#include "app/KeyCapture.h"
#include "app/MacroRoutes.h"
#include "app/MainRouteActions.h"
#include "app/MainRoutes.h"
#include "app/ModelTable.h"
#include "app/MusicLight.h"
#include "app/MusicRoutes.h"
#include "app/PanelRoutes.h"
#include "app/PowerMonitor.h"
#include "app/SettingsRoutes.h"
#include "app/SettingsWindow.h"
#include "app/TrayMenu.h"
#include "app/WindowPlacement.h"
#include "appearance/AboutWnd.h"
#include "appearance/ColorSelectWnd.h"
#include "appearance/MsgWnd.h"
#include "devices/VelmoraUSBDevice.h"
#include "hid/DiscoveryThread.h"
#include "hid/HidInterface.h"
#include "panels/KeySetControlUI.h"
#include "platform/Bus.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/JsonFile.h"
#include "profiles/UserFiles.h"
#include "ui/UIButton.h"
#include "ui/UIContainer.h"
#include "ui/UIControl.h"
#include "ui/UIManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>

namespace app {

namespace {
// Indexed like titleButtons_: entry 0 is the close button (its tooltip is set in SetHideToTray)
// and entry 4 anchors the skin window.
constexpr const char* kTitleButtonNames[] = {"closebtn", "maxbtn",       "restorebtn",
                                             "minbtn",   "skinbtn",      "gamemodebtn",
                                             "cloudbtn", "smarteyesbtn", "setbtn"};
// Holds zeros until registered; read through Registered().
RegisteredMessages g_registered;
}  // namespace

const RegisteredMessages& Registered() {
    return g_registered;
}

std::uint32_t RegisterGamingDeviceMessage() {
    g_registered.gamingDevice = platform::RegisterWindowMessage(QString::fromUtf8(kGamingDevice));
    return g_registered.gamingDevice;
}

void RegisterGuidMessages() {
    g_registered.ebf15 = platform::RegisterWindowMessage(QString::fromLatin1(kMsgEBF15));
    g_registered.ebf16 = platform::RegisterWindowMessage(QString::fromLatin1(kMsgEBF16));
    g_registered.ebf17 = platform::RegisterWindowMessage(QString::fromLatin1(kMsgEBF17));
    g_registered.ebf18 = platform::RegisterWindowMessage(QString::fromLatin1(kMsgEBF18));
    g_registered.ebe19 = platform::RegisterWindowMessage(QString::fromLatin1(kMsgEBE19));
}

namespace {
// The hook and game messages belong to this unit; registering is idempotent.
void RegisterOwnMessages() {
    // The gaming-device and first GUID ids are registered only while still zero, but the game and
    // hook arrays are registered again on every call.
    if (!g_registered.gamingDevice)
        RegisterGamingDeviceMessage();
    if (!g_registered.ebf15)
        RegisterGuidMessages();
    for (std::size_t i = 0; i < g_registered.game.size(); ++i)
        g_registered.game[i] =
            platform::RegisterWindowMessage(QString::fromLatin1(kGameEventNames[i]));
    for (std::size_t i = 0; i < g_registered.hook.size(); ++i)
        g_registered.hook[i] =
            platform::RegisterWindowMessage(QString::fromLatin1(kHookMessageNames[i]));
}
}  // namespace

CMainWnd::CMainWnd() : CMainWnd(Options{}) {}

CMainWnd::CMainWnd(Options options) : options_(std::move(options)) {
    // Registered first in the constructor, before any route is added.
    RegisterOwnMessages();
    // An injected quit takes precedence; otherwise the Qt event loop is asked to end.
    if (!options_.quit)
        options_.quit = [] { QCoreApplication::quit(); };
    // The device list must exist before the route actions, which keep a reference to it.
    devices_ = std::make_unique<DeviceList>(static_cast<DeviceListHost&>(*this), identities_);
    routeActions_ = std::make_unique<MainRouteActions>(*this, *devices_, options_.fileDialog);
    AddMainRoutes(router_, *routeActions_);
    macroRoutes_ = std::make_unique<MacroRoutes>(*this);
    AddMacroRoutes(router_, *macroRoutes_);
    headsetRouteHost_ = MakeHeadsetRouteHost(*this);
    AddHeadsetRoutes(router_, *headsetRouteHost_);
    AddSettingsRoutes(router_, *routeActions_);
    AddPanelRoutes(router_, *routeActions_);
    // The lambda uses routeActions_, which the lines above have already created.
    keyCapture_ =
        std::make_unique<KeyCapture>([this](panels::CKeySetControlUI& panel, int linuxCode) {
            routeActions_->CaptureKey(panel, linuxCode);
        });
    // macroRoutes_ must already exist here: the hook, the window handle and the recording check
    // all come from it.
    keyCapture_->SetHook(
        &macroRoutes_->Hook(), [this] { return GetHWND(); },
        [this] { return macroRoutes_->IsRecording(); });
    keyCapture_->Install();
    AddMusicRoutes(router_, *this);
}

// Removing the skin receiver first stops skin changes from reaching a window being torn down. The
// text query interface that InitWindow set is cleared last.
CMainWnd::~CMainWnd() {
    appearance::SkinObserver::Instance().RemoveReceiver(this);
    if (!destroyed_)
        DestroyWindow();
    if (menu_)
        delete menu_.data();
    for (QTimer* t : std::as_const(timers_))
        delete t;
    timers_.clear();
    if (ui::CResourceManager::GetInstance())
        ui::CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
}

void CMainWnd::InitWindow() {
    platform::DebugLine(QStringLiteral("InitWindow"));
    auto* rm = ui::CResourceManager::GetInstance();
    rm->SetTextQueryInterface(this);
    // The base table first, so every id has a text before the chosen
    // language is applied at window start.
    if (QFileInfo::exists(ui::CPaintManagerUI::GetResourcePath() + QStringLiteral("lan_cn.xml")))
        rm->LoadLanguage(QStringLiteral("lan_cn.xml"));
    // Missing buttons stay null; SetHideToTray checks entry 0 before using it.
    for (std::size_t i = 0; i < titleButtons_.size(); ++i)
        titleButtons_[i] = m_pm.FindControl(QString::fromLatin1(kTitleButtonNames[i]));
    const QString iconPath =
        ui::CPaintManagerUI::GetResourcePath() + QStringLiteral("main/app_icon.png");
    QIcon icon(iconPath);
    icon.addFile(ui::CPaintManagerUI::GetResourcePath() + QStringLiteral("main/app_icon@2x.png"));
    setWindowIcon(icon);
    setWindowTitle(QString::fromUtf8(platform::kProductName));
    // The tray icon is always created, but hiding to tray depends on whether the system tray is
    // available.
    tray_ = std::make_unique<ui::CTrayIcon>();
    tray_->CreateTrayIcon(GetHWND(), iconPath, QString::fromUtf8(platform::kProductName),
                          WM_TRAY_NOTIFY);
    SetHideToTray(ui::CTrayIcon::IsSystemTrayAvailable());
    // Ctrl+Q ends the program, with or without a tray.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    QObject::connect(quit, &QShortcut::activated, this, [this] { ExitProgram(); });
    // A PowerMonitor exists either way; only with watchPower does it connect to the system bus.
    if (options_.watchPower) {
        power_monitor_ = std::make_unique<PowerMonitor>(GetHWND());
        power_monitor_->ConnectSystemBus();
    } else {
        power_monitor_ = std::make_unique<PowerMonitor>(GetHWND());
    }
    if (options_.bus) {
        options_.bus->SetTarget(GetHWND());
        // The QPointer makes a payload that arrives after the window is gone return false instead
        // of calling into it.
        QPointer<CMainWnd> self(this);
        options_.bus->SetCopyDataHandler([self](quint32 kind, const QByteArray& payload) {
            return self && self->DeliverCopyData(kind, payload);
        });
    }
    ConnectScreens();
    // The skin picker's choices reach the window; the kept picture shows
    // from the start.
    appearance::SkinObserver::Instance().AddReceiver(this);
    // Start shows the stored picture, not a colour.
    ApplySkinBackground(
        false, 0,
        appearance::StartBackgroundPicture(appearance::SkinSettingsPath(), platform::SkinFolder()));
}

ui::CControlUI* CMainWnd::CreateControl(const QString& className) {
    return CreateMainControl(className, &m_pm, this);
}

void CMainWnd::OnWindowInit() {
    // Runs only once, however many WINDOWINIT notifications arrive.
    if (windowInitDone_)
        return;
    windowInitDone_ = true;
    // 1. The messages other programs may deliver.
    if (options_.bus) {
        for (const char* name : {kGamingDevice, kMsgEBF15, kMsgEBF16, kMsgEBF17, kMsgEBF18})
            options_.bus->AcceptMessage(QString::fromUtf8(name));
        for (const char* name : kGameEventNames)
            options_.bus->AcceptMessage(QString::fromLatin1(name));
    }
    // 2. Tell other programs that this one drives the lights.
    BroadcastLightControl(1);
    // 3. Language: the stored choice, else the desktop's; --language for
    // this run. Nothing is stored until the user picks a language.
    int index = StartLanguageIndex();
    // An unknown --language name keeps the start index and only logs the name.
    if (!options_.language.isEmpty()) {
        const int wanted = FindLanguageIndex(options_.language);
        if (wanted >= 0)
            index = wanted;
        else
            platform::DebugLine(QStringLiteral("unknown language %1").arg(options_.language));
    }
    // When Apply reports false, only the font table for that index's face is set.
    if (!language_.Apply(m_pm, index, false))
        ApplyMainFontTable(m_pm, FaceForLanguageIndex(index));
    // 4. The identity list already holds the supported-device table.
    // 5. The pages of the wired mouse and the wired keyboard.
    devices_->CreateStartPages();
    // 6. Screen size, in the device pixels the mouse counts in.
    if (QScreen* s = QGuiApplication::primaryScreen())
        screenSize_ = (QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize();
    SetLightControlText(lightControl_);
    // The no-device link shows only while zero entries are connected.
    ShowNoDeviceLink(CountConnectedEntries() == 0);
    UpdateDeviceStrip();
    // 7. Hidden until the first discovery pass (or, started in the tray,
    // until the user opens it).
    hide();
    // The window stays in the tray only when asked and a tray exists; the pages are then marked
    // window-hidden.
    stayInTray_ = options_.startInTray && hideToTray_;
    if (stayInTray_)
        SetDevicesHidden(1);
    // 8. Workers.
    StartWorkers();
    // 10. DPI and size shortly after start.
    StartTimer(kTimerApplyDpi, kTimerApplyDpiMs);
    // 11. Music light: styles, capture helper and its watchdog.
    StartMusicLight();
}

// The worker lambdas hold raw pointers to identities_ and the device list's sync state and
// targets, so those must outlive the workers.
void CMainWnd::StartWorkers() {
    if (options_.startDiscovery) {
        const platform::WindowHandle target = GetHWND();
        hid::IdentityList* list = &identities_;
        workers_.Start(kSlotDiscovery, [target, list](const platform::StopEvent& stop) {
            hid::DiscoveryThread::RunLoop(stop, target, *list);
        });
    }
    if (options_.startLightSync) {
        const SharedSyncState* state = &devices_->SyncState();
        const SyncTargets* targets = &devices_->SyncDevices();
        workers_.Start(kSlotLightSync, [state, targets](const platform::StopEvent& stop) {
            RunLightSyncThread(stop, *state, *targets);
        });
    }
}

void CMainWnd::StartMusicLight() {
    MusicLight::Hooks hooks;
    // True when any identity row is attached and is a wired or receiver keyboard.
    hooks.keyboardAttached = [this] {
        for (const hid::DeviceIdentity& row : identities_.Snapshot())
            if (row.Attached == 1 &&
                (row.DeviceType == hid::kKeyboardWired || row.DeviceType == hid::kKeyboardReceiver))
                return true;
        return false;
    };
    hooks.firstKeyboardPage = [this] { return FirstKeyboardPage(); };
    // The message is skipped once the window is destroyed.
    hooks.showOpenFailed = [this] {
        if (!destroyed_)
            ShowMessage(QStringLiteral("msg_title"), QStringLiteral("music_record_open_failed"), 0);
    };
    music_ = std::make_unique<MusicLight>(std::move(hooks));
    music_->Start(workers_, kSlotAudioWatchdog, options_.startAudioHelper);
}

// Null when there is no keyboard page or the first one is not a device contract.
devices::IDeviceContract* CMainWnd::FirstKeyboardPage() const {
    return keyboards_.empty() ? nullptr : dynamic_cast<devices::IDeviceContract*>(keyboards_[0]);
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    const QString type = msg.sType;
    // Timer notifications are not logged.
    if (type != QLatin1String(ui::DUI_MSGTYPE_TIMER)) {
        platform::DebugLine(type);
        platform::DebugLine(msg.pSender ? msg.pSender->GetName() : QString());
    }
    if (type == QLatin1String(ui::DUI_MSGTYPE_WINDOWINIT)) {
        OnWindowInit();
    } else if (type == QLatin1String(ui::DUI_MSGTYPE_WINDOWSIZE)) {
        OnWindowSize(msg);
    } else if (type == QLatin1String("click_wpremove") || type == QLatin1String("click_wpedit")) {
        // These two types return before the base, so they are neither routed nor handled there.
        return;
    } else if (type != QLatin1String(ui::DUI_MSGTYPE_CLICK) && msg.pSender) {
        router_.Route(type, msg.pSender, msg.pSender->GetName(), msg.wParam, msg.lParam);
    }
    // Every type reaches the base, "click" included: it calls OnClick.
    ui::WindowImplBase::Notify(msg);
}

void CMainWnd::OnWindowSize(ui::TNotifyUI& msg) {
    // Only the root's size notification, with a display change pending, reapplies the DPI; the
    // flag is cleared before applying.
    if (!msg.pSender || msg.pSender != m_pm.GetRoot() || !displayChanged_)
        return;
    displayChanged_ = 0;
    ApplyWindowDpi();
}

void CMainWnd::OnClick(ui::TNotifyUI& msg) {
    // The base's click handling: the "click" table (the window's caption
    // buttons are rows of it too).
    if (msg.pSender)
        router_.Route(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK), msg.pSender,
                      msg.pSender->GetName(), msg.wParam, msg.lParam);
}

void CMainWnd::CloseToTray() {
    // Without a tray a hidden window would be out of reach: the program ends.
    if (!hideToTray_) {
        ExitProgram();
        return;
    }
    CloseSecondaryWindows();
    hide();
    SetDevicesHidden(1);
}

void CMainWnd::ToggleLightControl() {
    // Flips between 0 and 1, then tells other programs, updates the switch text and passes the
    // flag to the device pages.
    lightControl_ = lightControl_ ? 0 : 1;
    BroadcastLightControl(lightControl_);
    SetLightControlText(lightControl_);
    SetDevicesEnabled(lightControl_);
}

void CMainWnd::BroadcastLightControl(int flag) {
    // Broadcasts EBF16 with 1 and the flag; nothing is sent without a bus.
    if (options_.bus)
        options_.bus->Broadcast(QString::fromLatin1(kMsgEBF16), 1, flag);
}

void CMainWnd::SetLightControlText(int flag) {
    if (ui::CControlUI* c = m_pm.FindControl(QStringLiteral("control_light_status"))) {
        // The texts are language ids, so the switch reads in every language.
        c->SetTextId(flag ? QStringLiteral("控制灯光") : QStringLiteral("不控制灯光"));
        if (auto* option = static_cast<ui::COptionUI*>(c->GetInterface(QStringLiteral("Option"))))
            option->Selected(flag != 0, false);
    }
}

void CMainWnd::ShowNoDeviceLink(bool visible) {
    if (ui::CControlUI* c = m_pm.FindControl(QStringLiteral("No_device_Link")))
        c->SetVisible(visible);
}

int CMainWnd::CountConnectedEntries() const {
    return devices_->CountConnectedEntries();
}

devices::CVelmoraUSBDevice* CMainWnd::FindActiveDevice() const {
    return devices_->FindActiveDevice();
}

void CMainWnd::HostRegisterDevice(int familyType, IMainWndDevice* device) {
    // Only the wired keyboard type maps to keyboards. Every type other than wired mouse or
    // mousepad, a keyboard receiver included, is registered as a headset.
    switch (familyType) {
        case hid::kKeyboardWired:
            AddDevice(DeviceFamily::Keyboard, device);
            break;
        case hid::kMouseWired:
            AddDevice(DeviceFamily::Mouse, device);
            break;
        case hid::kMousepad:
            AddDevice(DeviceFamily::Mousepad, device);
            break;
        default:
            AddDevice(DeviceFamily::Headset, device);
            break;
    }
}

void CMainWnd::HostCloseSettingsWindow() {
    if (ui::CWindowWnd* w = GetSecondaryWindow(SecondaryWindow::Settings))
        w->SendMessage(ui::WM_CLOSE, 0, 0);
}

void CMainWnd::SetEditState(int state) {
    // Any nonzero state is stored as 1.
    editState_ = state ? 1 : 0;
}

void CMainWnd::HostEndEditsOfLostDevice() {
    // Nothing is being edited: nothing to end.
    if (editState_ != 0)
        return;
    // The recording stops (the macro being edited is kept) and the input
    // hook goes; key assignments saved but not yet downloaded stay in the
    // profile and reach the device with its next key download.
    HandleMessage(WM_HOOK_SWITCH, 0, 0);
    platform::DebugLine(QStringLiteral("device lost while editing: recording stopped"));
    editState_ = 1;
    if (ui::CControlUI* list = m_pm.FindControl(QString::fromLatin1(kEntryLayoutName)))
        list->SetEnabled(true);
}

std::optional<QRgb> CMainWnd::ChooseColour(QRgb current) {
    // An injected chooser replaces the dialog; any dialog result other than kChosen gives no
    // colour.
    if (options_.chooseColour)
        return options_.chooseColour(current);
    const auto choice =
        appearance::CColorSelectWnd::ShowColorSelect(this, uint32_t(current), false, false, dpi_);
    if (choice.result != appearance::CColorSelectWnd::kChosen)
        return std::nullopt;
    return QRgb(choice.colour);
}

std::optional<ColourChoice> CMainWnd::ChooseLightColour(QRgb current, bool colourful,
                                                        bool colourfulAllowed) {
    if (options_.chooseLightColour)
        return options_.chooseLightColour(current, colourful, colourfulAllowed);
    const auto choice = appearance::CColorSelectWnd::ShowColorSelect(
        this, uint32_t(current), colourful, colourfulAllowed, dpi_);
    if (choice.result != appearance::CColorSelectWnd::kChosen)
        return std::nullopt;
    // The colourful mode counts only when it was allowed and the person chose it.
    return ColourChoice{QRgb(choice.colour), colourfulAllowed && choice.colourful};
}

int CMainWnd::ShowMessage(const QString& titleId, const QString& text, int buttons, bool textIsId) {
    // The injected message box receives no textIsId.
    if (options_.messageBox)
        return options_.messageBox(titleId, text, buttons);
    return appearance::ShowMessageBox(this, titleId, text, dpi_, textIsId, buttons);
}

void CMainWnd::StartProfileSwitchTimer() {
    StartTimer(kTimerItemSelect, kTimerItemSelectMs);
}

void CMainWnd::ResetMusicLight() {
    // "AudioFile.json" back to its template, and the helper gets the colour.
    if (music_)
        music_->ResetStyles();
}

bool CMainWnd::StartProgram(const QString& program, const QStringList& arguments) {
    if (options_.startProgram)
        return options_.startProgram(program, arguments);
    // Started detached, so the program keeps running on its own.
    return QProcess::startDetached(program, arguments);
}

bool CMainWnd::ProgramExists(const QString& program) {
    // A program exists when findExecutable finds it on the search path.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

void CMainWnd::AddDevice(DeviceFamily family, IMainWndDevice* device) {
    // Null devices are ignored.
    if (!device)
        return;
    switch (family) {
        case DeviceFamily::Mousepad:
            mousepads_.push_back(device);
            break;
        case DeviceFamily::Mouse:
            mice_.push_back(device);
            break;
        case DeviceFamily::Keyboard:
            keyboards_.push_back(device);
            break;
        case DeviceFamily::Headset:
            headsets_.push_back(device);
            break;
    }
}

void CMainWnd::SetDevicesEnabled(int flag) {
    // Headsets are not included; only mice, mousepads and keyboards get the flag.
    for (auto* list : {&mice_, &mousepads_, &keyboards_})
        for (IMainWndDevice* d : *list)
            d->SetEnabledFlag(flag);
}

void CMainWnd::SetDevicesPreview(int flag) {
    for (auto* list : {&mice_, &mousepads_, &keyboards_})
        for (IMainWndDevice* d : *list)
            d->SetPreviewFlag(flag);
}

void CMainWnd::SetDevicesHidden(int flag) {
    // Only mouse and keyboard pages get the window-hidden flag.
    for (auto* list : {&mice_, &keyboards_})
        for (IMainWndDevice* d : *list)
            d->SetWindowHiddenFlag(flag);
}

void CMainWnd::SetSecondaryWindow(SecondaryWindow kind, ui::CWindowWnd* window) {
    secondary_[std::size_t(kind)] = window;
}

ui::CWindowWnd* CMainWnd::GetSecondaryWindow(SecondaryWindow kind) const {
    return secondary_[std::size_t(kind)].data();
}

void CMainWnd::CloseSecondaryWindows() {
    // WM_CLOSE goes to each slot that holds a window.
    for (auto& w : secondary_) {
        if (w)
            w->SendMessage(ui::WM_CLOSE, 0, 0);
    }
}

void CMainWnd::ShowSettingsWindow(bool centred) {
    // Only one settings window at a time, and none after destruction. The callback fills the slot
    // while the show call runs, and the slot is cleared when it returns.
    if (secondary_[std::size_t(SecondaryWindow::Settings)] || destroyed_)
        return;
    // The injected settingsWindow hook may adjust the options before the window opens.
    appearance::SetWndOptions options =
        MakeSetWndOptions(updateCandidates_, *devices_, language_.CurrentIndex(), GetHWND());
    if (options_.settingsWindow)
        options_.settingsWindow(options);
    auto& slot = secondary_[std::size_t(SecondaryWindow::Settings)];
    appearance::CSetWnd::ShowSettingsWindow(this, dpi_, centred, std::move(options),
                                            [&slot](appearance::CSetWnd* w) { slot = w; });
    slot = nullptr;
}

void CMainWnd::ShowSkinWindow() {
    appearance::CSkinFrame::ShowSkinWindow(this, titleButtons_[4], dpi_, options_.skinHooks);
}

void CMainWnd::ReceiveSkin(const appearance::SkinChangedParam& param) {
    ApplySkinBackground(param.isColour, param.colour, param.picture);
}

void CMainWnd::ShowAboutWindow() {
    if (secondary_[std::size_t(SecondaryWindow::About)])
        return;
    // Same slot pattern as the settings window: set through the callback, cleared on return.
    auto& slot = secondary_[std::size_t(SecondaryWindow::About)];
    appearance::CAboutWnd::ShowAboutWindow(this, dpi_,
                                           [&slot](appearance::CAboutWnd* w) { slot = w; });
    slot = nullptr;
}

void CMainWnd::ShowMusicWindow() {
    if (secondary_[std::size_t(SecondaryWindow::Music)])
        return;
    OpenMusicWindow();
}

void CMainWnd::ApplyWindowDpi() {
    // Both states are read before any change, since restoring and resizing alter them.
    const bool wasShown = isVisible() && !isMinimized();
    const bool wasMinimised = isVisible() && isMinimized();
    // A minimised window is restored first, so it takes its new size.
    if (wasMinimised)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect work = s ? s->availableGeometry() : QRect();
    // A forced DPI replaces the one chosen from the work area; AcceptDpi filters either value.
    const int dpi = AcceptDpi(options_.forcedDpi ? options_.forcedDpi : ChooseWindowDpi(work));
    // Every paint manager is first set to 96 and the window sized unscaled, then the real DPI is
    // set and the scaled size applied.
    for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers())
        pm->SetDPI(96);
    resize(kMainWidth, kMainHeight);
    for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers())
        pm->SetDPI(dpi);
    dpi_ = dpi;
    resize(m_pm.Scale(kMainWidth), m_pm.Scale(kMainHeight));
    m_pm.UpdateLayout();
    CenterOnWorkArea();
    // A minimised window is minimised again only without a tray. A window that was hidden but
    // became visible during the resize is hidden again.
    if (wasMinimised && !hideToTray_)
        showMinimized();  // back where it was: without a tray, hiding would lose it
    else if (!wasShown && isVisible())
        hide();
    TellSecondaryWindowsDpi();
}

void CMainWnd::TellSecondaryWindowsDpi() {
    // Open dialogs take the new DPI too (each sized for it by its own rule).
    for (auto& w : secondary_)
        if (w)
            w->PostMessage(ui::WM_DPICHANGED, ui::WPARAM(dpi_), 0);
}

void CMainWnd::ApplySkinBackground(bool isColour, ui::DWORD colour, const QString& picture) {
    ui::CControlUI* root = m_pm.FindControl(QStringLiteral("root"));
    if (!root)
        return;
    // A colour skin clears the picture; a picture skin sets the colour to 0.
    if (isColour) {
        root->SetBkColor(colour);
        root->SetBkImage(QString());
    } else {
        root->SetBkColor(0);
        root->SetBkImage(picture);
    }
}

void CMainWnd::CenterOnWorkArea() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r(QPoint(0, 0), size());
    r.moveCenter(s->availableGeometry().center());
    move(r.topLeft());
}

void CMainWnd::BringForward() {
    // Leaves tray mode, refreshes the no-device link, clears the window-hidden flag on the pages,
    // then restores, raises and activates.
    stayInTray_ = false;
    ShowNoDeviceLink(CountConnectedEntries() == 0);
    SetDevicesHidden(0);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool CMainWnd::HasTimer(unsigned id) const {
    QTimer* t = timers_.value(id);
    return t && t->isActive();
}

void CMainWnd::StartTimer(unsigned id, unsigned ms) {
    // One QTimer per id, created on first use and reused. start() restarts it with the new
    // interval, and its timeout feeds HandleMessage(WM_TIMER, id).
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer();
        QObject::connect(t, &QTimer::timeout, t, [this, id] { HandleMessage(WM_TIMER, id, 0); });
    }
    // Repeats until its handler kills it, so a timer that fires while the
    // machine is suspended runs once it has resumed.
    t->start(int(ms));
}

void CMainWnd::KillTimer(unsigned id) {
    // Only stops the timer; the object stays in timers_ until the destructor.
    if (QTimer* t = timers_.value(id))
        t->stop();
}

void CMainWnd::OnTimer(unsigned id) {
    // The timer is stopped before any case runs, so each StartTimer gives one handled firing.
    KillTimer(id);
    switch (id) {
        case kTimerApplyDpi:
            ApplyWindowDpi();
            m_pm.Invalidate();
            if (music_)
                music_->Greet();
            break;
        case kTimerTrayMenu:
            OpenTrayMenu();
            break;
        case kTimerItemSelect:
            // The profile switch timer started through StartProfileSwitchTimer.
            routeActions_->Profiles().OnSwitchTimer();
            break;
        case kTimerGameRestore:
            RestoreGameLighting();
            break;
        default:
            break;
    }
}

void CMainWnd::OpenTrayMenu() {
    // Any earlier tray menu is deleted first.
    if (menu_)
        delete menu_.data();
    auto* menu = new ui::CMenuWnd();
    menu_ = menu;
    menu->GetPaintManager().SetDPI(dpi_);
    // Open beside the desktop's panel, as far as the screen tells where it is.
    const QPoint cursor = QCursor::pos();
    QScreen* s = QGuiApplication::screenAt(cursor);
    if (!s)
        s = QGuiApplication::primaryScreen();
    const QRect screenRect = s ? s->geometry() : QRect();
    const QRect panel = s ? PanelRect(s->geometry(), s->availableGeometry()) : QRect();
    // The anchor is computed relative to the screen's top-left, then shifted back to desktop
    // coordinates.
    MenuAnchor anchor = TrayMenuAnchor(cursor - screenRect.topLeft(), panel);
    anchor.point += screenRect.topLeft();
    const platform::WindowHandle self = GetHWND();
    menu->Init(nullptr, QStringLiteral("menu.xml"), anchor.point, anchor.alignment,
               [self](const QString& name) {
                   // The item name is stored as a record and posted to the window; when posting
                   // fails, the record is taken back.
                   const std::uintptr_t record = StoreMenuRecord(name);
                   if (!platform::Post(self, WM_MENU_COMMAND, record, 0))
                       TakeMenuRecord(record);
               });
}

void CMainWnd::DestroyWindow() {
    if (destroyed_)
        return;
    // Destruction runs through the WM_DESTROY handler.
    HandleMessage(WM_DESTROY, 0, 0);
}

void CMainWnd::PostQuit() {
    // QCoreApplication::quit only asks the loop to end; nothing of the
    // window is touched after it.
    if (options_.quit)
        options_.quit();
}

void CMainWnd::ConnectScreens() {
    // Geometry changes post WM_DISPLAYCHANGE. A DPI change posts WM_DPICHANGED with the accepted
    // value, but only for the window's current screen. Every connection uses m_pm as context.
    auto hook = [this](QScreen* s) {
        QObject::connect(s, &QScreen::geometryChanged, &m_pm,
                         [this] { platform::Post(GetHWND(), WM_DISPLAYCHANGE, 0, 0); });
        QObject::connect(s, &QScreen::availableGeometryChanged, &m_pm,
                         [this] { platform::Post(GetHWND(), WM_DISPLAYCHANGE, 0, 0); });
        QObject::connect(s, &QScreen::logicalDotsPerInchChanged, &m_pm, [this, s] {
            if (screen() == s)
                platform::Post(GetHWND(), ui::WM_DPICHANGED,
                               platform::WParam(AcceptDpi(qRound(s->logicalDotsPerInch()))), 0);
        });
    };
    for (QScreen* s : QGuiApplication::screens())
        hook(s);
    // A newly added screen is hooked and also counts as a display change.
    QObject::connect(qApp, &QGuiApplication::screenAdded, &m_pm, [this, hook](QScreen* s) {
        hook(s);
        platform::Post(GetHWND(), WM_DISPLAYCHANGE, 0, 0);
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, &m_pm,
                     [this] { platform::Post(GetHWND(), WM_DISPLAYCHANGE, 0, 0); });
}

void CMainWnd::changeEvent(QEvent* e) {
    // Activation becomes WM_ACTIVATE with 1 when active and 0 otherwise.
    if (e->type() == QEvent::ActivationChange)
        HandleMessage(WM_ACTIVATE, isActiveWindow() ? 1 : 0, 0);
    ui::WindowImplBase::changeEvent(e);
}

void CMainWnd::enterEvent(QEnterEvent* e) {
    HandleMessage(WM_MOUSEHOVER, 0, 0);
    ui::WindowImplBase::enterEvent(e);
}

void CMainWnd::leaveEvent(QEvent* e) {
    HandleMessage(WM_MOUSELEAVE, 0, 0);
    ui::WindowImplBase::leaveEvent(e);
}

void CMainWnd::closeEvent(QCloseEvent* e) {
    // A close request from the desktop acts like the close button.
    e->ignore();
    if (!destroyed_)
        CloseToTray();
}

void CMainWnd::ExitProgram() {
    if (destroyed_)
        return;
    // As the tray menu's "exit": the secondary windows first, then the end.
    // The settings window closes even while it downloads or installs.
    if (auto* settings =
            dynamic_cast<appearance::CSetWnd*>(GetSecondaryWindow(SecondaryWindow::Settings)))
        settings->CloseForExit();
    CloseSecondaryWindows();
    DestroyWindow();
}

void CMainWnd::SetHideToTray(bool hideToTray) {
    hideToTray_ = hideToTray;
    // The close button and the no-device page say what closing does.
    if (titleButtons_[0])
        titleButtons_[0]->SetToolTipId(hideToTray ? QStringLiteral("main_tip_close")
                                                  : QStringLiteral("main_tip_close_exit"));
    if (ui::CControlUI* hint = m_pm.FindControl(QStringLiteral("nodevice_hint")))
        hint->SetTextId(hideToTray ? QStringLiteral("main_nodevice_hint")
                                   : QStringLiteral("main_nodevice_hint_notray"));
}

void CMainWnd::UpdateDeviceStrip() {
    // The arrows page through the entries: useless below two.
    int entries = 0;
    ui::CControlUI* strip = m_pm.FindControl(QStringLiteral("device_select_layout"));
    if (auto* layout = strip ? strip->As<ui::CContainerUI>("Container") : nullptr) {
        for (int i = 0; i < layout->GetCount(); ++i)
            if (layout->GetItemAt(i)->IsVisible())
                ++entries;
    }
    for (const char* name : {"device_select_prev", "device_select_next"})
        if (ui::CControlUI* arrow = m_pm.FindControl(QString::fromLatin1(name)))
            arrow->SetVisible(entries >= 2);
}

}  // namespace app
