/*
 * Connects the macro panel's buttons, menus and keyboard or mouse hook messages to the active
 * device's CMacroControlUI. Every action looks the device and panel up again by name, and each
 * lookup attaches the prompt and file-dialog callbacks the panel uses. Deleting a macro renumbers
 * macro references in every profile of the device; when the active profile changed as a result,
 * macros are downloaded before keys. A recording runs from StartRecording to StopRecording. In
 * between the hook is installed, the selectors are locked, and an application event filter plus a
 * 250 ms device check are active. Hook messages become steps until the stop button, a full step
 * list, a hidden window or a device switch ends it.
 */
#include "app/MacroRoutes.h"

#include "app/MainMessages.h"
#include "app/MainWnd.h"
#include "app/ModelTable.h"
#include "app/TrayMenu.h"
#include "devices/KeyMacros.h"
#include "devices/PanelInterfaces.h"
#include "devices/VelmoraUSBDevice.h"
#include "macros/HookRecords.h"
#include "panels/MacroControlUI.h"
#include "platform/Debug.h"
#include "profiles/CBasicProfiledata.h"
#include "profiles/ProfileList.h"
#include "ui/UIDefines.h"
#include "ui/UIMenu.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;

constexpr char kMacroPanelName[] = "MacroControlItem";
constexpr char kKeyPanelName[] = "KeySetControlItem";
constexpr char kProfilePanelName[] = "DeviceProfileItem";

// A path that does not exist has an empty canonical form; then the raw strings are compared
// instead.
bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    return ca.isEmpty() || cb.isEmpty() ? a == b : ca == cb;
}

// Records sent while a recording runs, by message name: recording mode, key
// or mouse side, replace.
struct HookRoute {
    const char* name;
    int mode;
    bool key;
};
// Eight rows: one per recording mode for the keyboard side and one per mode for the mouse side.
constexpr HookRoute kHookRoutes[] = {
    {"WM_HOOK_KEY_KBMACRO_MSG", macros::kHookMacroAppend, true},
    {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", macros::kHookMacroBefore, true},
    {"WM_HOOK_KEY_KBMACROLATER_MSG", macros::kHookMacroAfter, true},
    {"WM_HOOK_KEY_KBMACROSINGLE_MSG", macros::kHookMacroReplace, true},
    {"WM_HOOK_KEY_MSMACRO_MSG", macros::kHookMacroAppend, false},
    {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", macros::kHookMacroBefore, false},
    {"WM_HOOK_KEY_MSMACROLATER_MSG", macros::kHookMacroAfter, false},
    {"WM_HOOK_KEY_MSMACROSINGLE_MSG", macros::kHookMacroReplace, false},
};

}  // namespace

// A key bound to the removed macro falls back to its default action, and keys bound to higher
// macros shift down one so they follow the list. Example: removing macro 2 resets a key on 2,
// turns 5 into 4 and leaves 1 alone. The result tells the caller whether the table needs saving.
bool RemoveMacroFromKeys(devices::KeyTable& keys, int removed) {
    bool changed = false;
    for (profiles::KeyAssignmentEntry& e : keys) {
        if (!devices::IsMacroAction(e.current))
            continue;
        if (e.current.code1 == removed) {
            e.current = e.defaultAction;
            changed = true;
        } else if (e.current.code1 > removed) {
            --e.current.code1;
            changed = true;
        }
    }
    return changed;
}

// True as soon as any key's current action is a macro with the given index.
bool KeysUseMacro(const devices::KeyTable& keys, int index) {
    for (const profiles::KeyAssignmentEntry& e : keys)
        if (devices::IsMacroAction(e.current) && e.current.code1 == index)
            return true;
    return false;
}

// The hook object lives as long as the routes; the timer's interval is set here but it only runs
// between StartRecording and StopRecording.
MacroRoutes::MacroRoutes(CMainWnd& window)
    : window_(window), hook_(std::make_unique<macros::CDeviceHook>()) {
    // A recording whose device is no longer the active one ends.
    deviceCheck_.setInterval(250);
    QObject::connect(&deviceCheck_, &QTimer::timeout, this, [this] { CheckRecordingDevice(); });
}

MacroRoutes::~MacroRoutes() {
    // Stopping first uninstalls the hook and removes the event filter before the members they use
    // are destroyed; only a menu still held is deleted.
    StopRecording();
    if (menu_)
        delete menu_.data();
}

// --- Lookup ------------------------------------------------------------------------

devices::CVelmoraUSBDevice* MacroRoutes::ActiveDevice() const {
    return window_.FindActiveDevice();
}

// Lookup has a side effect: each time a panel is found its prompts are bound again, which is why a
// const method casts away const here.
panels::CMacroControlUI* MacroRoutes::ActivePanel() const {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    if (!device)
        return nullptr;
    ui::CControlUI* c = window_.GetPaintManager().FindSubControlByName(
        device, QString::fromLatin1(kMacroPanelName));
    auto* panel = c ? static_cast<panels::CMacroControlUI*>(
                          c->GetInterface(QString::fromLatin1(panels::CMacroControlUI::kClassName)))
                    : nullptr;
    if (panel)
        const_cast<MacroRoutes*>(this)->PreparePanel(*panel);
    return panel;
}

bool MacroRoutes::Ask(const QString& textId, bool okCancel) {
    // okCancel picks button set 1 instead of 0; only a return of 1 counts as agreement.
    return window_.ShowMessage(QStringLiteral("msg_title"), textId, okCancel ? 1 : 0) == 1;
}

QString MacroRoutes::ChooseFile(bool save, const QString& filter, const QString& suggested) {
    // A dialog set through dialog_ takes precedence; otherwise the Qt dialog is used. Save dialogs
    // suggest a name and default to the "mac" suffix.
    panels::IFileDialog& dialog = dialog_ ? *dialog_ : qtDialog_;
    QWidget* owner = window_.GetPaintManager().GetPaintWindow();
    return save ? dialog.GetSaveFileName(owner, QString(), filter, suggested, QStringLiteral("mac"))
                : dialog.GetOpenFileName(owner, QString(), filter);
}

void MacroRoutes::PreparePanel(panels::CMacroControlUI& panel) {
    panel.SetPrompts({[this](const QString& id, bool okCancel) { return Ask(id, okCancel); },
                      [this](bool save, const QString& filter, const QString& suggested) {
                          return ChooseFile(save, filter, suggested);
                      }});
}

// --- Macro list --------------------------------------------------------------------

void MacroRoutes::MacroListChanged(devices::CVelmoraUSBDevice& device,
                                   panels::CMacroControlUI& panel) {
    // Light presets are reloaded first. The key panel then gets the new macro names and, only
    // while it is shown, redraws the selected key's action.
    device.LoadLightPresets();
    ui::CControlUI* keyControl =
        window_.GetPaintManager().FindSubControlByName(&device, QString::fromLatin1(kKeyPanelName));
    auto* key = keyControl ? static_cast<devices::IKeyPanel*>(keyControl->GetInterface(
                                 QString::fromLatin1(devices::kKeyPanelInterface)))
                           : nullptr;
    if (key) {
        key->SetMacroNames(panel.MacroNames());
        if (key->IsKeyPanelShown())
            key->ShowCurrentAction();
    }
}

void MacroRoutes::NewMacro() {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    panels::CMacroControlUI* panel = ActivePanel();
    // A negative result from the panel means no macro was added, so the key panel is not told.
    if (!device || !panel || panel->NewMacro() < 0)
        return;
    MacroListChanged(*device, *panel);
}

void MacroRoutes::RenameMacro() {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    panels::CMacroControlUI* panel = ActivePanel();
    if (!device || !panel || !panel->RenameMacro())
        return;
    MacroListChanged(*device, *panel);
    // A rename also re-checks the device's macro assignments and refreshes the page.
    device->CheckMacroAssignments();
    device->RefreshPage();
}

bool MacroRoutes::ActiveProfileUses(devices::CVelmoraUSBDevice& device, int index) const {
    // The active profile is read fresh from its file, so unsaved in-memory key edits are not seen.
    profiles::CBasicProfiledata record;
    record.LoadOtherProfileDocument(device.GetProfilePath());
    return KeysUseMacro(record.GetOtherKeyAssignments(), index);
}

bool MacroRoutes::RenumberProfiles(devices::CVelmoraUSBDevice& device, int removed) {
    // Every profile of the device's list, from its panel or, on a page
    // without one, from the list file itself.
    QStringList paths;
    // Paths come from the profile panel when the page has one; otherwise the list is rebuilt from
    // the device's user folder. A device with neither contributes no listed paths.
    if (devices::IProfilePanel* profiles = device.GetProfilePanel()) {
        for (int i = 0; i < profiles->GetProfileCount(); ++i)
            paths << profiles->GetProfilePathAt(i);
    } else if (!device.GetUserFolder().isEmpty()) {
        profiles::ProfileList list;
        list.SetDeviceType(device.GetFamilyType());
        list.SetProfileFolders(device.GetUserFolder(), device.GetDefaultProfilePath());
        list.InitProfileList();
        for (int i = 0; i < list.GetProfileCount(); ++i)
            paths << list.GetProfilePathAt(i);
    }
    const QString active = device.GetProfilePath();
    bool hasActive = false;
    for (const QString& p : std::as_const(paths))
        hasActive = hasActive || SameFile(p, active);
    // The active profile is always handled, even when neither source lists it.
    if (!hasActive)
        paths << active;
    bool activeChanged = false;
    for (const QString& path : std::as_const(paths)) {
        // Missing or empty paths are skipped; an unchanged table is never written back.
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        profiles::CBasicProfiledata record;
        record.LoadOtherProfileDocument(path);
        devices::KeyTable keys = record.GetOtherKeyAssignments();
        if (!RemoveMacroFromKeys(keys, removed))
            continue;
        record.SetOtherKeyAssignments(keys);
        // A failed write is logged and the loop carries on. Only a successful write of the active
        // profile reports a change, so a failed one triggers no download.
        if (!record.SaveOther(path))
            platform::DebugLine(QStringLiteral("macro removal: a profile could not be written"));
        else if (SameFile(path, active))
            activeChanged = true;
    }
    return activeChanged;
}

void MacroRoutes::DownloadMacrosThenKeys(devices::CVelmoraUSBDevice& device) {
    // The device's macro slots follow the macros its keys use: macros
    // first, then the keys that point at them.
    const int macros = device.DownloadMacros(device.CollectMacros());
    if (macros > 0) {
        window_.ShowMessage(QStringLiteral("msg_title"), QStringLiteral("message_text_16"), 0);
        return;
    }
    if (macros != 0) {
        window_.ShowMessage(QStringLiteral("msg_title"), QStringLiteral("message_text_7"), 0);
        return;
    }
    if (device.DownloadCurrentKeys(0) != devices::kDone)
        window_.ShowMessage(QStringLiteral("msg_title"), QStringLiteral("message_text_7"), 0);
}

void MacroRoutes::DeleteMacro() {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    panels::CMacroControlUI* panel = ActivePanel();
    if (!device || !panel)
        return;
    const int removed =
        panel->DeleteMacro([&](int index) { return ActiveProfileUses(*device, index); });
    // A negative result means nothing was deleted, so no profile is touched.
    if (removed < 0)
        return;
    // Only now that the macro is gone do the indexes move.
    const bool activeChanged = RenumberProfiles(*device, removed);
    MacroListChanged(*device, *panel);
    // The profile is reloaded after its files were rewritten so the device sees the renumbered
    // keys.
    device->LoadProfile();
    device->CheckMacroAssignments();
    // The device's macro slots follow the macros its keys use: macros
    // first, then the keys, so no key plays a removed or moved macro.
    if (activeChanged)
        DownloadMacrosThenKeys(*device);
    device->RefreshPage();
}

void MacroRoutes::SaveMacro() {
    if (panels::CMacroControlUI* panel = ActivePanel())
        panel->SaveMacro();
}

void MacroRoutes::CancelEdits() {
    if (panels::CMacroControlUI* panel = ActivePanel())
        panel->ShowSelectedMacro();
}

void MacroRoutes::ImportMacro() {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    panels::CMacroControlUI* panel = ActivePanel();
    if (device && panel && panel->ImportMacro() >= 0)
        MacroListChanged(*device, *panel);
}

void MacroRoutes::ExportMacro() {
    if (panels::CMacroControlUI* panel = ActivePanel())
        panel->ExportMacro();
}

void MacroRoutes::ShowSelectedMacro(int index) {
    if (panels::CMacroControlUI* panel = ActivePanel())
        panel->SelectMacro(index);
}

void MacroRoutes::StepTool(const QString& name) {
    panels::CMacroControlUI* panel = ActivePanel();
    if (!panel)
        return;
    // Names are compared ignoring case; every other name goes to the panel's insert handler,
    // including the four insert buttons the router matches case-sensitively.
    if (name.compare(QLatin1String("macro_btn_up"), Qt::CaseInsensitive) == 0)
        panel->MoveStepUp();
    else if (name.compare(QLatin1String("macro_btn_down"), Qt::CaseInsensitive) == 0)
        panel->MoveStepDown();
    else if (name.compare(QLatin1String("macro_btn_uptop"), Qt::CaseInsensitive) == 0)
        panel->MoveStepTop();
    else if (name.compare(QLatin1String("macro_btn_downbottom"), Qt::CaseInsensitive) == 0)
        panel->MoveStepBottom();
    else if (name.compare(QLatin1String("macro_btn_delete"), Qt::CaseInsensitive) == 0)
        panel->DeleteStep();
    else if (name.compare(QLatin1String("macro_btn_deleteall"), Qt::CaseInsensitive) == 0)
        panel->DeleteAllSteps();
    else
        panel->RunInsertItem(name);
}

void MacroRoutes::OpenStepMenu() {
    panels::CMacroControlUI* panel = ActivePanel();
    // No step menu opens while a recording runs.
    if (!panel || panel->IsRecording())
        return;
    // Any earlier menu is deleted first so only one step menu exists at a time.
    if (menu_)
        delete menu_.data();
    auto* menu = new ui::CMenuWnd();
    menu_ = menu;
    menu->GetPaintManager().SetDPI(window_.WindowDpi());
    // The menu callback captures the window handle, not this, so a late click reaches the window
    // through its message queue.
    const platform::WindowHandle self = window_.GetHWND();
    menu->Init(nullptr, QString::fromLatin1(panels::CMacroControlUI::kMenuFile), QCursor::pos(),
               ui::CMenuWnd::eMenuAlignment_Left | ui::CMenuWnd::eMenuAlignment_Top,
               [self](const QString& name) {
                   // The chosen name is stored and its record number posted as wParam; if posting
                   // fails the record is handed to TakeMenuRecord here, since no WM_MENU_COMMAND
                   // will carry it.
                   const std::uintptr_t record = StoreMenuRecord(name);
                   if (!platform::Post(self, WM_MENU_COMMAND, record, 0))
                       TakeMenuRecord(record);
               });
}

bool MacroRoutes::OnMenuCommand(const QString& name) {
    struct Item {
        const char* name;
        int delayMode;  // 0: record time, or constant when the check is on
        int hookMode;
    };
    using P = panels::CMacroControlUI;
    // Rows with delay mode 0 are resolved at click time from the fixed-delay check; editing an
    // action always ignores timing and replaces the step.
    static constexpr Item kRecordItems[] = {
        {"redio_previous_record_time", 0, macros::kHookMacroBefore},
        {"redio_previous_constant_time", P::kConstantTime, macros::kHookMacroBefore},
        {"redio_previous_ignore_time", P::kIgnoreTime, macros::kHookMacroBefore},
        {"redio_later_record_time", 0, macros::kHookMacroAfter},
        {"redio_later_constant_time", P::kConstantTime, macros::kHookMacroAfter},
        {"redio_later_ignore_time", P::kIgnoreTime, macros::kHookMacroAfter},
        {"macro_action_edit", P::kIgnoreTime, macros::kHookMacroReplace},
    };
    for (const Item& item : kRecordItems) {
        if (name != QLatin1String(item.name))
            continue;
        if (panels::CMacroControlUI* panel = ActivePanel()) {
            int delayMode = item.delayMode;
            if (delayMode == 0)
                delayMode = panel->UsesFixedDelay() ? P::kConstantTime : P::kRecordTime;
            StartRecording(delayMode, item.hookMode);
        }
        // A recording item counts as handled even when no panel is found, so it never falls
        // through to insertion.
        return true;
    }
    panels::CMacroControlUI* panel = ActivePanel();
    if (!panel)
        return false;
    // A name the panel cannot insert returns false so the caller may treat the command another
    // way.
    if (!panel->RunInsertItem(name))
        return false;
    window_.SetEditState(0);
    return true;
}

// --- Recording ---------------------------------------------------------------------

void MacroRoutes::SetSelectorsLocked(bool locked) {
    if (ui::CControlUI* list =
            window_.GetPaintManager().FindControl(QString::fromLatin1(kEntryLayoutName)))
        list->SetEnabled(!locked);
    // The recording device is preferred over the active one, so unlocking reaches the profile
    // panel that was locked even after the active device changed.
    if (devices::CVelmoraUSBDevice* device = recordingDevice_ ? recordingDevice_ : ActiveDevice())
        if (ui::CControlUI* profiles = window_.GetPaintManager().FindSubControlByName(
                device, QString::fromLatin1(kProfilePanelName)))
            profiles->SetEnabled(!locked);
}

bool MacroRoutes::StartRecording(int delayMode, int hookMode) {
    devices::CVelmoraUSBDevice* device = ActiveDevice();
    panels::CMacroControlUI* panel = ActivePanel();
    // A second start while recording is refused, as is one the panel declines.
    if (!device || !panel || IsRecording() || !panel->StartRecording(delayMode, hookMode))
        return false;
    hook_->SetTargetWindow(window_.GetHWND());
    if (!hook_->Install(hookMode, true, true)) {
        // Nothing runs: the panel unlocks and the person learns why.
        panel->StopRecording();
        const macros::HookStartResult& refusal = hook_->Refusal();
        platform::DebugLine(QStringLiteral("macro recording refused: %1").arg(refusal.reason));
        window_.ShowMessage(
            QStringLiteral("msg_title"),
            refusal.textId.isEmpty() ? QStringLiteral("macro_hook_refused") : refusal.textId, 0);
        return false;
    }
    // The recording fields are set before locking so SetSelectorsLocked finds the recording
    // device, and before the filter is installed so eventFilter sees an active recording.
    recordingPanel_ = panel;
    recordingDevice_ = device;
    window_.SetEditState(0);
    SetSelectorsLocked(true);
    QCoreApplication::instance()->installEventFilter(this);
    deviceCheck_.start();
    // A notice from the hook is shown only after recording has fully started.
    const QString notice = hook_->TakeNotice();
    if (!notice.isEmpty())
        window_.ShowMessage(QStringLiteral("msg_title"), notice, 0);
    return true;
}

void MacroRoutes::StopRecording() {
    // Does nothing when no recording runs, so the destructor and the device check may call it
    // freely.
    if (!recordingPanel_)
        return;
    panels::CMacroControlUI* panel = recordingPanel_;
    hook_->Uninstall();
    QCoreApplication::instance()->removeEventFilter(this);
    deviceCheck_.stop();
    // The panel field is cleared before the panel stops so the filter and hook handler stop acting
    // at once; the device field stays until the selectors are unlocked.
    recordingPanel_ = nullptr;
    panel->StopRecording();
    SetSelectorsLocked(false);
    recordingDevice_ = nullptr;
    window_.SetEditState(0);
}

void MacroRoutes::CheckRecordingDevice() {
    // Called on every 250 ms tick; a switch of active device ends the recording.
    if (recordingPanel_ && ActiveDevice() != recordingDevice_)
        StopRecording();
}

bool MacroRoutes::OnHookMessage(const QString& name, std::uint32_t wParam, std::intptr_t lParam) {
    const HookRoute* route = nullptr;
    // The names in the table are distinct, so at most one row matches.
    for (const HookRoute& r : kHookRoutes)
        if (name == QLatin1String(r.name))
            route = &r;
    // Names outside the table return false so other handlers get them.
    if (!route)
        return false;
    panels::CMacroControlUI* panel = recordingPanel_;
    // A matched hook message is consumed even when it is dropped: no recording, a null record, or
    // a mode other than the one being recorded.
    if (!panel || !lParam || panel->RecordingHookMode() != route->mode)
        return true;
    if (route->key) {
        // lParam points at a keyboard or a mouse record, chosen by the route's side.
        const auto& record = *reinterpret_cast<const macros::KeyboardHookRecord*>(lParam);
        if (route->mode == macros::kHookMacroReplace)
            panel->ReplaceKeyStep(wParam, record);
        else
            panel->RecordKeyStep(route->mode, wParam, record);
    } else {
        const auto& record = *reinterpret_cast<const macros::MouseHookRecord*>(lParam);
        if (route->mode == macros::kHookMacroReplace)
            panel->ReplaceMouseStep(wParam, record);
        else
            panel->RecordMouseStep(route->mode, wParam, record);
    }
    // A full step list ends the recording: what was recorded is saved.
    if (panel->IsStepListFull()) {
        StopRecording();
        window_.ShowMessage(QStringLiteral("msg_title"), QStringLiteral("macro_steps_full"), 0);
    }
    return true;
}

bool MacroRoutes::eventFilter(QObject* watched, QEvent* event) {
    // With no recording running no event is filtered.
    if (!recordingPanel_)
        return false;
    QWidget* mainWidget = window_.GetPaintManager().GetPaintWindow();
    switch (event->type()) {
        case QEvent::Close:
            // The window stays while a recording runs; the stop button ends it.
            if (watched == mainWidget) {
                // The close is ignored while recording, so the window stays open until the stop
                // button is pressed.
                event->ignore();
                return true;
            }
            return false;
        case QEvent::Hide:
            // Hiding the window ends the recording, but the hide itself goes on.
            if (watched == mainWidget)
                StopRecording();
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            // Input is fed to the hook's window; key presses and releases are always swallowed,
            // other events only when FeedEvent asks for it.
            const bool consume = hook_->Window().FeedEvent(event);
            // Keys never type into the window or trigger its shortcuts.
            const bool isKey =
                event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
            return consume || isKey;
        }
        default:
            return false;
    }
}

void AddMacroRoutes(NotifyRouter& router, MacroRoutes& r) {
    const QString click = QString::fromLatin1(ui::DUI_MSGTYPE_CLICK);
    auto tool = [&r](E e) { r.StepTool(e.name); };
    router.Add(click, {
                          {"macro_btn_starredio", K::Name,
                           [&r](E) {
                               // The start button records by appending, with constant delay when
                               // the fixed-delay check is on, otherwise with recorded time.
                               if (panels::CMacroControlUI* p = r.ActivePanel())
                                   r.StartRecording(p->UsesFixedDelay()
                                                        ? panels::CMacroControlUI::kConstantTime
                                                        : panels::CMacroControlUI::kRecordTime,
                                                    macros::kHookMacroAppend);
                           }},
                          {"macro_btn_stopredio", K::Name, [&r](E) { r.StopRecording(); }},
                          {"macro_btn_name_add", K::Name, [&r](E) { r.NewMacro(); }},
                          {"macro_btn_name_sub", K::Name, [&r](E) { r.DeleteMacro(); }},
                          {"macro_btn_name_edit", K::Name, [&r](E) { r.RenameMacro(); }},
                          {"macro_btn_save", K::Name, [&r](E) { r.SaveMacro(); }},
                          {"macro_btn_cancel", K::Name, [&r](E) { r.CancelEdits(); }},
                          {"macro_btn_import", K::Name, [&r](E) { r.ImportMacro(); }},
                          {"macro_btn_export", K::Name, [&r](E) { r.ExportMacro(); }},
                          {"macro_btn_up", K::Name, tool},
                          {"macro_btn_down", K::Name, tool},
                          {"macro_btn_uptop", K::Name, tool},
                          {"macro_btn_downbottom", K::Name, tool},
                          {"macro_btn_delete", K::Name, tool},
                          {"macro_btn_deleteall", K::Name, tool},
                          {"macro_inset_moveleftkey_btn", K::NameCaseSensitive, tool},
                          {"macro_inset_moverightkey_btn", K::NameCaseSensitive, tool},
                          {"macro_inset_moveupkey_btn", K::NameCaseSensitive, tool},
                          {"macro_inset_movedownkey_btn", K::NameCaseSensitive, tool},
                      });
    // Leaving the delay box saves the macro.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS),
               RouteRow{"macro_delay", K::Name, [&r](E) { r.SaveMacro(); }});
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
        RouteRow{"macro_name_list", K::Name, [&r](E e) { r.ShowSelectedMacro(int(e.wParam)); }});
    // Activating a step opens its context menu.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMACTIVATE),
               RouteRow{"macro_action", K::Name, [&r](E) { r.OpenStepMenu(); }});
}

}  // namespace app
