// What the routes of the key panel and the shoot panel do on the active
// page, a mouse's or a keyboard's: selecting a key (the mouse's left-click
// rule), storing what the user chose, default, cancel, download with its
// messages, key capture, and the mouse's shoot panel with its bullets,
// files and download. Pending edit text is committed before anything else
// changes. A page made from a receiver row (device type 6 or 9) is a mouse
// or keyboard page too.
#pragma once

#include "devices/PanelInterfaces.h"

#include <QString>

namespace devices {
class CVelmoraUSBDevice;
class CVelmoraMouseDevice;
class CVelmoraKeyboardDevice;
}  // namespace devices

namespace app {

// The device whose key panel the routes act on: a mouse or a keyboard (any
// other device, or none, is empty). What differs between the two families
// is answered here: only the mouse has the left-click rule and a shoot
// panel.
class KeyPanelDevice {
public:
    explicit KeyPanelDevice(devices::CVelmoraUSBDevice* device);

    explicit operator bool() const { return device_ != nullptr; }
    devices::CVelmoraUSBDevice& Device() const { return *device_; }
    // Null unless the device is a mouse.
    devices::CVelmoraMouseDevice* Mouse() const { return mouse_; }

    devices::IKeyPanel* KeyPanel() const;
    devices::IShootPanel* ShootPanel() const;
    bool StoreSelectedKeyAction(const profiles::KeyAction& action) const;
    bool KeysMatchDevice() const;
    // The mouse's left-click rule; a keyboard has no left button to keep.
    bool IsOnlyLeftClick(int key) const;
    bool KeysKeepLeftClick() const;

private:
    devices::CVelmoraUSBDevice* device_ = nullptr;
    devices::CVelmoraMouseDevice* mouse_ = nullptr;
    devices::CVelmoraKeyboardDevice* keyboard_ = nullptr;
};

// What the key routes need from the main window.
class KeyRouteHost {
public:
    virtual ~KeyRouteHost() = default;
    // The device of the connected, selected entry (the routes act on it
    // when it is a mouse or a keyboard); null when none.
    virtual devices::CVelmoraUSBDevice* ActiveKeyDevice() const = 0;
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
    // the only key of a mouse with the left button ("message_text_6").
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
    // "key_butt_prosave": macros, then keys; a failure says so
    // ("message_text_16" with the count for macros that do not fit, else
    // "message_text_7") and leaves the buttons as they are.
    void DownloadKeys();
    // A key pressed for the key panel (Linux code): captured and stored;
    // only the panel of the page in use takes it.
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

    // Typed text of the active page's key and shoot panels is stored;
    // called before the key, gun, bullet, tab or device changes and before
    // a button acts.
    void CommitPendingEdits();

private:
    KeyPanelDevice Active() const { return KeyPanelDevice(host_.ActiveKeyDevice()); }
    devices::IKeyPanel* ShownKeyPanel() const;
    devices::IShootPanel* ShootPanel() const;
    // Save, cancel and download enabled; with `editing` false only the
    // download, and only while the keys differ from the device's.
    void ShowKeyButtons(bool editing);
    void ReportShootResult(devices::ShootFileResult result);

    KeyRouteHost& host_;
};

}  // namespace app
