// The keyboard page's rows: painting keys on the lighting tab (a click or a
// drag selection), the custom colour groups, the light-all and all-off
// buttons, the key panel on the key tab, and the system tab (report rate, Win lock, "wflag",
// rollover, repeat rate and delay, the repeat test box). Every row applies only while the active
// device is a keyboard; the rows go ahead of the window's general rows, which take the same names
// for the other families.
#pragma once

#include "app/NotifyRouter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace devices {
class CVelmoraKeyboardDevice;
class CVelmoraUSBDevice;
class IKeyPanel;
}  // namespace devices

namespace app {

class CMainWnd;
class DeviceList;

class KeyboardRoutes {
public:
    KeyboardRoutes(CMainWnd& window, DeviceList& devices);

    // The active device when it is a keyboard, else null.
    devices::CVelmoraKeyboardDevice* ActiveKeyboard() const;

    // "key_" + n with the lighting tab shown: the key takes the fixed colour
    // (custom mode only), saved and written. With the key tab shown the key
    // is selected for the key panel.
    void ClickKey(int key);
    // "click_select_end" on the key picture: on the lighting tab in the
    // custom mode the selected keys take the fixed colour, written once;
    // otherwise the selection only marks the keys.
    void PaintSelection(ui::CControlUI* picture);
    // "custom_bright_color_btn" (1) / "custom_off_color_btn" (0).
    void FillKeys(int flag);
    // "light_combo_custommodeSelect": colour group `group` becomes the
    // custom mode's; its colours show and are written.
    void SelectCustomGroup(int group);

    // System tab. Report rate, Win lock, "wflag" and rollover reach the
    // keyboard; the repeat rate and delay live in the profile only.
    void SetReportRate(int index);
    void SetWinLock(bool on);
    void SetWFlag(bool on);
    void SetRollover(bool on);
    void SetRepeatRate();
    void SetRepeatDelay(int index);
    void ClearRepeatTest();

    // Key panel of the key tab. "key_butt_keysave", a function or code
    // combo item, a modifier check, a numeric edit that loses the focus:
    // the panel's action becomes the selected key's.
    void SaveKey();
    // A key pressed while the key panel's key edit has the focus: taken by
    // the active keyboard's panel only, and stored at once.
    void CaptureKey(devices::IKeyPanel& panel, int linuxCode);
    void FunctionSelected();
    void RepeatModeSelected();
    void ModifierSelected(int n);
    void KeyEditLeft();
    // "key_butt_keydefalut": the key's default, stored.
    void DefaultKey();
    // "key_butt_keycancel": the key's function from when it was selected.
    void CancelKey();
    // "key_butt_prosave": macros, then the key layer, to the keyboard; a
    // failure says so and leaves the buttons as they are.
    void DownloadKeys();

private:
    devices::IKeyPanel* ShownKeyPanel() const;
    // Save and cancel enabled while editing; otherwise only the download,
    // while the keys differ from the keyboard's.
    void ShowKeyButtons(bool editing);
    // An OK-only message box; a `count` of 0 or more replaces "%d".
    void ShowMessageText(const char* textId, int count = -1);
    void WriteSettings(devices::CVelmoraUSBDevice& device);

    // Reads the keyboard's system words, lets `edit` change them, stores and
    // saves them; `writeDevice` also writes the settings block.
    void SystemWordEdit(const std::function<void(uint32_t& w1, uint32_t& w2, uint32_t& w3)>& edit,
                        bool writeDevice);

    CMainWnd& window_;
    DeviceList& devices_;
};

// Adds the keyboard's rows to `router` (ahead of the general rows: call it
// first); the handlers keep a reference to `routes`.
void AddKeyboardRoutes(NotifyRouter& router, KeyboardRoutes& routes);

}  // namespace app
