#include "app/KeyRoutes.h"

#include "devices/mouse/VelmoraMouseDevice.h"
#include "platform/Debug.h"
#include "profiles/JsonFile.h"

namespace app {

using devices::ShootFileResult;

namespace {
constexpr int kKeyTab = devices::kTabKeys;
}  // namespace

devices::IKeyPanel* KeyRoutes::ShownKeyPanel() const {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    devices::IKeyPanel* panel = mouse ? mouse->KeyPanel() : nullptr;
    return panel && panel->IsKeyPanelShown() ? panel : nullptr;
}

devices::IShootPanel* KeyRoutes::ShootPanel() const {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    return mouse ? mouse->ShootPanel() : nullptr;
}

void KeyRoutes::CommitPendingEdits() {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    if (!mouse)
        return;
    if (devices::IKeyPanel* panel = ShownKeyPanel(); panel && panel->HasPendingEdit())
        SaveKey();
    if (devices::IShootPanel* shoot = mouse->ShootPanel(); shoot && shoot->HasPendingEdit())
        shoot->SaveBullet();
}

void KeyRoutes::ShowKeyButtons(bool editing) {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    devices::IKeyPanel* panel = mouse ? mouse->KeyPanel() : nullptr;
    if (!panel)
        return;
    panel->EnableKeyButtons(editing);
    if (!editing)
        panel->EnableDownload(!mouse->KeysMatchDevice());
}

// --- Key panel -----------------------------------------------------------------------

void KeyRoutes::SelectKey(int key) {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    if (!mouse || mouse->GetFunctionTab() != kKeyTab)
        return;
    if (profiles::readjsonFile(mouse->GetProfilePath()).isNull())
        return;
    CommitPendingEdits();
    if (mouse->IsOnlyLeftClick(key)) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    mouse->SelectKey(key);
}

void KeyRoutes::SaveKey() {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    devices::IKeyPanel* panel = ShownKeyPanel();
    if (!panel)
        return;
    if (mouse->StoreSelectedKeyAction(panel->ReadAction()))
        ShowKeyButtons(true);
}

void KeyRoutes::FunctionSelected() {
    if (devices::IKeyPanel* panel = ShownKeyPanel()) {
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
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    devices::IKeyPanel* panel = ShownKeyPanel();
    if (!panel)
        return;
    mouse->StoreSelectedKeyAction(panel->RestoreSelectedAction());
    ShowKeyButtons(false);
}

void KeyRoutes::DownloadKeys() {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    if (!mouse)
        return;
    CommitPendingEdits();
    if (!mouse->KeysKeepLeftClick()) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    const int macros = mouse->DownloadMacros(mouse->CollectMacros());
    if (macros > 0) {
        host_.ShowMessageText(QStringLiteral("message_text_16"), macros);
        return;
    }
    if (macros != 0) {
        host_.ShowMessageText(QStringLiteral("message_text_7"));
        return;
    }
    const int keys = mouse->DownloadCurrentKeys(0);
    if (keys == devices::kNoLeftClick) {
        host_.ShowMessageText(QStringLiteral("message_text_6"));
        return;
    }
    if (keys != devices::kDone) {
        // Includes a wireless mouse that did not answer (nothing sent).
        host_.ShowMessageText(QStringLiteral("message_text_7"));
        return;
    }
    ShowKeyButtons(false);
}

void KeyRoutes::CaptureKey(devices::IKeyPanel& panel, int linuxCode) {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    // Only the panel of the page in use takes keys.
    if (!mouse || mouse->KeyPanel() != &panel)
        return;
    if (panel.CaptureKey(linuxCode))
        SaveKey();
}

void KeyRoutes::KeyEditFocus(bool focused) {
    host_.SwitchInputHook(focused);
}

void KeyRoutes::ProfileReset() {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    devices::IKeyPanel* panel = mouse ? mouse->KeyPanel() : nullptr;
    if (!panel)
        return;
    panel->ShowKeyPanel(false);
    panel->ResetKeyInputs();
    ShowKeyButtons(false);
}

// --- Shoot panel -------------------------------------------------------------------------

void KeyRoutes::SelectGun(int gun) {
    if (devices::IShootPanel* shoot = ShootPanel()) {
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
    if (devices::IShootPanel* shoot = ShootPanel(); shoot && shoot->HasPendingEdit())
        shoot->SaveBullet();
}

void KeyRoutes::DirectionChanged(bool horizontal) {
    devices::IShootPanel* shoot = ShootPanel();
    if (!shoot)
        return;
    if (horizontal)
        shoot->ShowXDirectionText();
    else
        shoot->ShowYDirectionText();
    shoot->SaveBullet();
}

void KeyRoutes::DownloadShoot() {
    devices::CVelmoraMouseDevice* mouse = host_.ActiveMouse();
    if (!mouse)
        return;
    CommitPendingEdits();
    const int r = mouse->DownloadShootData();
    if (r != devices::kDone) {
        platform::DebugLine(QStringLiteral("shoot data not written (%1)").arg(r));
        host_.ShowMessageText(QStringLiteral("message_text_7"));
    }
}

void KeyRoutes::ReportShootResult(ShootFileResult result) {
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
    const QString path = host_.ChooseFile(false, QString::fromLatin1(kShootFileFilter));
    if (!path.isEmpty())
        ReportShootResult(shoot->ImportGun(path));
}

void KeyRoutes::ExportGun() {
    devices::IShootPanel* shoot = ShootPanel();
    if (!shoot)
        return;
    CommitPendingEdits();
    const QString path = host_.ChooseFile(true, QString::fromLatin1(kShootFileFilter));
    if (!path.isEmpty())
        ReportShootResult(shoot->ExportGun(path));
}

}  // namespace app
