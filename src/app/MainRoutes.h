// The main window's routing tables: one table per notification type, one
// row per control or control series, in the order of the routing
// specification of the window. The rows call the operations below; the
// main window implements them (MainRouteActions), tests give their own.
// Later features add their rows here, not branches in the window.
#pragma once

#include "app/NotifyRouter.h"

namespace ui {
class CControlUI;
}

namespace app {

class KeyboardRoutes;

class RouteActions {
public:
    virtual ~RouteActions() = default;

    // The keyboard page's rows (KeyboardRoutes.h), added ahead of the
    // others; none when null.
    virtual KeyboardRoutes* Keyboard() { return nullptr; }

    // --- "click" ----------------------------------------------------------------
    // Closes the secondary windows, hides the window, marks every mouse and
    // keyboard page window-hidden.
    virtual void CloseToTray() = 0;
    // SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE.
    virtual void SystemCommand(int command) = 0;
    virtual void OpenSkinWindow() = 0;
    virtual void OpenSettingsWindow(bool centred) = 0;
    virtual void HideMainWindow() = 0;
    virtual void ToggleLightControl() = 0;
    // 0 the desktop's keyboard settings, 1 its mouse settings.
    virtual void OpenDesktopSettings(int which) = 0;
    // A colour for DPI stage n of the active mouse, stored, saved, written.
    virtual void ChooseDpiStageColour(int stage) = 0;
    virtual void StartSynchronisedLighting() = 0;
    // -1 the previous connected entry, +1 the next one.
    virtual void SelectAdjacentEntry(int direction) = 0;

    // --- "selectchanged" --------------------------------------------------------
    virtual void SetDpiStageEnabled(int stage, bool enabled) = 0;
    virtual void SelectDpiStage(int stage) = 0;
    virtual void SetReportRate(int index) = 0;
    virtual void ShowMouseOptionPage(int index) = 0;
    virtual void SetPointerPrecision(bool on) = 0;
    virtual void SetScrollsPage(bool on) = 0;
    // The "device_select" option of an entry changed.
    virtual void OnDeviceSelect(ui::CControlUI* sender, bool selected) = 0;
    // 1 lighting, 2 keys, 3 macro, 4 system, 5 cursor, 6 headset voice,
    // 7 voice changer, 8 virtual surround.
    virtual void ShowFunctionTab(int tab) = 0;

    // --- "valuechanged", "movevaluechanged" --------------------------------------
    virtual void ApplyDpiSlider(int stage) = 0;
    virtual void SetPointerSpeed() = 0;
    virtual void SetScrollLines() = 0;
    virtual void SetDoubleClickTime() = 0;

    // --- "killfocus" --------------------------------------------------------------
    virtual void ApplyDpiEdit(int stage) = 0;
};

// Adds the main window's rows to `router`; the handlers keep a reference to
// `actions`.
void AddMainRoutes(NotifyRouter& router, RouteActions& actions);

}  // namespace app
