// The keyboard page's rows: painting keys on the lighting tab (a click or a
// drag selection), the custom colour groups, the light-all and all-off
// buttons, and the system tab (report rate, Win lock, "wflag", rollover,
// repeat rate and delay, the repeat test box). Every row applies only while
// the active device is a keyboard; the rows go ahead of the window's
// general rows, which take the same names for the other families. The key
// panel of the key tab is served by the general key rows (KeyRoutes), which
// act on the active mouse or keyboard alike.
#pragma once

#include "app/NotifyRouter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace devices {
class CVelmoraKeyboardDevice;
class CVelmoraUSBDevice;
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
    // (custom mode only), saved and written. (On the key tab the general
    // key rows select it for the key panel.)
    void PaintKey(int key);
    // The lighting tab of the active keyboard is shown.
    bool LightingTabShown() const;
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

private:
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
