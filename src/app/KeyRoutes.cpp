/*
 * Implements KeyRoutes, which turns key panel and shoot panel events into calls on the active
 * mouse or keyboard, and KeyPanelDevice, which answers the questions where the two families
 * differ. Every action asks the host for the active device afresh through Active(), so no device
 * pointer is kept between events. Key actions go through ShownKeyPanel and do nothing while the
 * panel is hidden. A successful store enables the edit buttons, and a cancel, a profile reset or a
 * completed download returns them to the download-only state. Before a key, gun or bullet changes,
 * and before a download, import or export, CommitPendingEdits stores any typed text.
 */
#include "app/KeyRoutes.h"

#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/mouse/VelmoraMouseDevice.h"
#include "platform/Debug.h"
#include "profiles/JsonFile.h"

namespace app {

using devices::ShootFileResult;

namespace {
// SelectKey compares the device's current function tab with this value, so keys are selected only
// on the key tab.
constexpr int kKeyTab = devices::kTabKeys;
}  // namespace

// --- The device of the key panel -----------------------------------------------------

KeyPanelDevice::KeyPanelDevice(devices::CVelmoraUSBDevice* device)
    : mouse_(dynamic_cast<devices::CVelmoraMouseDevice*>(device)),
      keyboard_(dynamic_cast<devices::CVelmoraKeyboardDevice*>(device)) {
    // Any other device class leaves device_ null, so the object tests false. Device() must then
    // not be called, because it dereferences device_.
    if (mouse_ || keyboard_)
        device_ = device;
}

devices::IKeyPanel* KeyPanelDevice::KeyPanel() const {
    return mouse_ ? mouse_->KeyPanel() : keyboard_ ? keyboard_->KeyPanel() : nullptr;
}

devices::IShootPanel* KeyPanelDevice::ShootPanel() const {
    return mouse_ ? mouse_->ShootPanel() : nullptr;
}

bool KeyPanelDevice::StoreSelectedKeyAction(const profiles::KeyAction& action) const {
    return mouse_      ? mouse_->StoreSelectedKeyAction(action)
           : keyboard_ ? keyboard_->StoreSelectedKeyAction(action)
                       : false;
}

bool KeyPanelDevice::KeysMatchDevice() const {
    // With neither a mouse nor a keyboard, the keys count as matching. ShowKeyButtons(false) then
    // calls EnableDownload(!true), which disables the download.
    return mouse_ ? mouse_->KeysMatchDevice() : keyboard_ ? keyboard_->KeysMatchDevice() : true;
}

bool KeyPanelDevice::IsOnlyLeftClick(int key) const {
    // This is false for a keyboard or no device, so SelectKey never shows "message_text_6" for a
    // keyboard.
    return mouse_ && mouse_->IsOnlyLeftClick(key);
}

bool KeyPanelDevice::KeysKeepLeftClick() const {
    // This is true for anything but a mouse, so DownloadKeys' left-click check only ever stops a
    // mouse.
    return !mouse_ || mouse_->KeysKeepLeftClick();
}

// --- Shared steps ----------------------------------------------------------------------

devices::IKeyPanel* KeyRoutes::ShownKeyPanel() const {
    devices::IKeyPanel* panel = Active().KeyPanel();
    // Null both when there is no key panel and when it exists but is hidden. Callers treat both
    // cases the same way.
    return panel && panel->IsKeyPanelShown() ? panel : nullptr;
}

devices::IShootPanel* KeyRoutes::ShootPanel() const {
    return Active().ShootPanel();
}

void KeyRoutes::CommitPendingEdits() {
    // A value copy holding three pointers, taken once so that both panels come from the same
    // device.
    const KeyPanelDevice device = Active();
    if (!device)
        return;
    // Goes through SaveKey rather than storing directly, so a successful store also enables the
    // edit buttons.
    if (devices::IKeyPanel* panel = ShownKeyPanel(); panel && panel->HasPendingEdit())
        SaveKey();
    // ShootPanel is null for a keyboard, so only a mouse's bullet text is saved here.
    if (devices::IShootPanel* shoot = device.ShootPanel(); shoot && shoot->HasPendingEdit())
        shoot->SaveBullet();
}

void KeyRoutes::ShowKeyButtons(bool editing) {
    const KeyPanelDevice device = Active();
    devices::IKeyPanel* panel = device.KeyPanel();
    if (!panel)
        return;
    panel->EnableKeyButtons(editing);
    // Only in the download-only state does the download button depend on whether the profile's
    // keys differ from the device's.
    if (!editing)
        panel->EnableDownload(!device.KeysMatchDevice());
}

// --- Key panel -----------------------------------------------------------------------

void KeyRoutes::SelectKey(int key) {
    const KeyPanelDevice device = Active();
    // The null check must come first, because Device() dereferences the device pointer.
    if (!device || device.Device().GetFunctionTab() != kKeyTab)
        return;
    // Nothing to edit without a readable profile.
    if (profiles::readjsonFile(device.Device().GetProfilePath()).isNull())
        return;
    // Committing before the selection moves makes typed text belong to the key that was being
    // edited. It runs even when the new key is then refused.
    CommitPendingEdits();
    // A mouse key that must keep the left click is refused with "message_text_6", and the
    // selection stays where it was.
    if (device.IsOnlyLeftClick(key)) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    device.Device().SelectKey(key);
}

void KeyRoutes::SaveKey() {
    devices::IKeyPanel* panel = ShownKeyPanel();
    // The edit buttons are enabled only when the store reports success, so a failed store leaves
    // them as they were.
    if (panel && Active().StoreSelectedKeyAction(panel->ReadAction()))
        ShowKeyButtons(true);
}

void KeyRoutes::FunctionSelected() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        // The panel shows the chosen function's inputs first, so ReadAction in SaveKey reads the
        // new function.
        panel->ShowSelectedFunction();
        SaveKey();
    }
}

void KeyRoutes::RepeatModeSelected() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->ShowRepeatCountRow();
        SaveKey();
    }
}

void KeyRoutes::ModifierSelected(int n) {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->SelectModifier(n);
        SaveKey();
    }
}

void KeyRoutes::KeyEditLeft() {
    if (devices::IKeyPanel* panel = ShownKeyPanel(); panel && panel->HasPendingEdit())
        SaveKey();
}

void KeyRoutes::DefaultKey() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
        panel->ShowDefaultAction();
        SaveKey();
    }
}

void KeyRoutes::CancelKey() {
    devices::IKeyPanel* panel = ShownKeyPanel();
    if (!panel)
        return;
    // The action saved when the key was selected is stored again whatever the store returns. The
    // buttons then go back to download-only.
    Active().StoreSelectedKeyAction(panel->RestoreSelectedAction());
    ShowKeyButtons(false);
}

void KeyRoutes::DownloadKeys() {
    const KeyPanelDevice device = Active();
    if (!device)
        return;
    devices::CVelmoraUSBDevice& target = device.Device();
    // Committed before the macros are collected, so text typed into a macro or key edit is part of
    // the download.
    CommitPendingEdits();
    if (!device.KeysKeepLeftClick()) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    // DownloadMacros returns 0 on success, a positive count of macros that do not fit, or a
    // negative value on failure. For example, 3 shows "message_text_16" with 3, and no keys are
    // sent.
    const int macros = target.DownloadMacros(target.CollectMacros());
    if (macros > 0) {
        host_.ShowMessageText(QStringLiteral("message_text_16"), macros);
        return;
    }
    if (macros != 0) {
        host_.ShowMessageText(QStringLiteral("message_text_7"));
        return;
    }
    // The keys are sent only after the macros succeed, so a macro failure never leaves new keys on
    // the device.
    const int keys = target.DownloadCurrentKeys(0);
    if (keys == devices::kNoLeftClick) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    if (keys != devices::kDone) {
        // Includes a wireless device that did not answer (nothing sent).
        host_.ShowMessageText(QStringLiteral("message_text_7"));
        return;
    }
    // Only a complete download resets the buttons; every failure above returns first.
    ShowKeyButtons(false);
}

void KeyRoutes::CaptureKey(devices::IKeyPanel& panel, int linuxCode) {
    // Only the panel of the page in use takes keys.
    if (Active().KeyPanel() != &panel)
        return;
    // CaptureKey returns whether the panel took the key, and only then is the action stored.
    if (panel.CaptureKey(linuxCode))
        SaveKey();
}

void KeyRoutes::KeyEditFocus(bool focused) {
    host_.SwitchInputHook(focused);
}

void KeyRoutes::ProfileReset() {
    devices::IKeyPanel* panel = Active().KeyPanel();
    if (!panel)
        return;
    // The panel is hidden before its inputs reset. The buttons then return to download-only, with
    // the download enabled only if the keys differ from the device's.
    panel->ShowKeyPanel(false);
    panel->ResetKeyInputs();
    ShowKeyButtons(false);
}

// --- Shoot panel -------------------------------------------------------------------------

void KeyRoutes::SelectGun(int gun) {
    if (devices::IShootPanel* shoot = ShootPanel()) {
        // Committing before the gun changes saves typed bullet text to the gun and bullet it was
        // typed for. The same order holds in the bullet moves below.
        CommitPendingEdits();
        shoot->SelectGun(gun);
    }
}

void KeyRoutes::SelectBullet(int bullet) {
    if (devices::IShootPanel* shoot = ShootPanel()) {
        CommitPendingEdits();
        shoot->SelectBullet(bullet);
    }
}

void KeyRoutes::PrevBullet() {
    if (devices::IShootPanel* shoot = ShootPanel()) {
        CommitPendingEdits();
        shoot->PrevBullet();
    }
}

void KeyRoutes::NextBullet() {
    if (devices::IShootPanel* shoot = ShootPanel()) {
        CommitPendingEdits();
        shoot->NextBullet();
    }
}

void KeyRoutes::BulletEditLeft() {
    // Unlike DirectionChanged, this saves only when the user typed into a bullet edit.
    if (devices::IShootPanel* shoot = ShootPanel(); shoot && shoot->HasPendingEdit())
        shoot->SaveBullet();
}

void KeyRoutes::DirectionChanged(bool horizontal) {
    devices::IShootPanel* shoot = ShootPanel();
    if (!shoot)
        return;
    // The direction text is updated before the unconditional save below.
    if (horizontal)
        shoot->ShowXDirectionText();
    else
        shoot->ShowYDirectionText();
    shoot->SaveBullet();
}

void KeyRoutes::DownloadShoot() {
    // Mouse() is null for a keyboard or no device, so shoot data is only ever written to a mouse.
    devices::CVelmoraMouseDevice* mouse = Active().Mouse();
    if (!mouse)
        return;
    CommitPendingEdits();
    const int r = mouse->DownloadShootData();
    if (r != devices::kDone) {
        // The result code goes only to the debug log; the user sees the general failure text.
        platform::DebugLine(QStringLiteral("shoot data not written (%1)").arg(r));
        host_.ShowMessageText(QStringLiteral("message_text_7"));
    }
}

void KeyRoutes::ReportShootResult(ShootFileResult result) {
    // kDone is silent and each other result has its own text. A value not listed falls out of the
    // switch with no message.
    switch (result) {
        case ShootFileResult::kDone:
            return;
        case ShootFileResult::kNoTemplate:
            host_.ShowMessageText(QStringLiteral("shoot_no_template"));
            return;
        case ShootFileResult::kNoGunFile:
            host_.ShowMessageText(QStringLiteral("shoot_no_gun_file"));
            return;
        case ShootFileResult::kInvalidFile:
            host_.ShowMessageText(QStringLiteral("shoot_import_invalid"));
            return;
        case ShootFileResult::kWriteFailed:
            host_.ShowMessageText(QStringLiteral("shoot_write_failed"));
            return;
    }
}

void KeyRoutes::ResetGun() {
    if (devices::IShootPanel* shoot = ShootPanel())
        ReportShootResult(shoot->ResetCurrentGun());
}

void KeyRoutes::ImportGun() {
    devices::IShootPanel* shoot = ShootPanel();
    if (!shoot)
        return;
    CommitPendingEdits();
    // false opens the open dialog. An empty path means the user cancelled, and nothing is
    // imported.
    const QString path = host_.ChooseFile(false, QString::fromLatin1(kShootFileFilter));
    if (!path.isEmpty())
        ReportShootResult(shoot->ImportGun(path));
}

void KeyRoutes::ExportGun() {
    devices::IShootPanel* shoot = ShootPanel();
    if (!shoot)
        return;
    CommitPendingEdits();
    // true opens the save dialog. A cancel returns an empty path, and nothing is written.
    const QString path = host_.ChooseFile(true, QString::fromLatin1(kShootFileFilter));
    if (!path.isEmpty())
        ReportShootResult(shoot->ExportGun(path));
}

}  // namespace app
