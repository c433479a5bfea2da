// What the routes of the key panel and the shoot panel do on the active
// mouse's page: selecting a key (the left-click rule), storing what the
// user chose, default, cancel, download with its messages, key capture,
// and the shoot panel's bullets, files and download. Pending edit text is
// committed before anything else changes. A page made from the receiver
// row (device type 6) is a mouse page too.
#pragma once

#include "devices/PanelInterfaces.h"

#include <QString>

namespace devices {
class CVelmoraMouseDevice;
}

namespace app {

// What the key routes need from the main window.
class KeyRouteHost {
public:
    virtual ~KeyRouteHost() = default;
    // The device of the connected, selected entry when it is a mouse;
    // null otherwise.
    virtual devices::CVelmoraMouseDevice* ActiveMouse() const = 0;
    // An OK-only message box with a language text; a `count` of 0 or more
    // replaces "%d" in the text (the text is never used as a format).
    virtual void ShowMessageText(const QString& textId, int count = -1) = 0;
    // A file chosen in an open (`save` false) or save dialog; "" when the
    // user cancelled.
    virtual QString ChooseFile(bool save, const QString& filter) = 0;
    // WM_HOOK_SWITCH with 1 or 0.
    virtual void SwitchInputHook(bool on) = 0;
};

// The file dialogs' filter: shoot files, also with the extension ".Shoot"
// the program's own files have.
inline constexpr char kShootFileFilter[] = "Shoot Files(*.shoot *.Shoot)";

class KeyRoutes {
public:
    explicit KeyRoutes(KeyRouteHost& host) : host_(host) {}

    // --- Key panel ------------------------------------------------------------
    // "key_" + n with the key tab shown: the key is selected unless it is
    // the only key of the mouse with the left button ("message_text_6").
    void SelectKey(int key);
    // "key_butt_keysave", a keyset combo item, an edit that loses focus
    // with typed text: the panel's action becomes the key's.
    void SaveKey();
    // "keyset_function_combo" and "keyset_macro_over_combo" items.
    void FunctionSelected();
    void RepeatModeSelected();
    // "key_ComBox_check_" + n selected: the modifier is stored at once.
    void ModifierSelected(int n);
    // A numeric keyset edit lost the focus.
    void KeyEditLeft();
    // "key_butt_keydefalut": the key's default, stored.
    void DefaultKey();
    // "key_butt_keycancel": the key's function from when it was selected.
    void CancelKey();
    // "key_butt_prosave": macros, then keys; a failure says so and leaves
    // the buttons as they are.
    void DownloadKeys();
    // A key pressed for the key panel (Linux code): captured and stored.
    void CaptureKey(devices::IKeyPanel& panel, int linuxCode);
    // "setfocus" / "killfocus" of "keyset_keyboard_text_edit".
    void KeyEditFocus(bool focused);
    // After a profile reset: the panel hides, its inputs reset.
    void ProfileReset();

    // --- Shoot panel ----------------------------------------------------------
    void SelectGun(int gun);
    void SelectBullet(int bullet);
    void PrevBullet();
    void NextBullet();
    // A bullet edit lost the focus: saved when the user typed.
    void BulletEditLeft();
    // A direction option changed: its text follows and the bullet is saved.
    void DirectionChanged(bool horizontal);
    // "shootdate_save_btn": the four guns to the mouse ("message_text_7" on
    // failure).
    void DownloadShoot();
    void ResetGun();
    void ImportGun();
    void ExportGun();

    // Typed text of the active mouse's key and shoot panels is stored;
    // called before the key, gun, bullet, tab or device changes and before
    // a button acts.
    void CommitPendingEdits();

private:
    devices::IKeyPanel* ShownKeyPanel() const;
    devices::IShootPanel* ShootPanel() const;
    // Save, cancel and download enabled; with `editing` false only the
    // download, and only while the keys differ from the mouse's.
    void ShowKeyButtons(bool editing);
    void ReportShootResult(devices::ShootFileResult result);

    KeyRouteHost& host_;
};

}  // namespace app
