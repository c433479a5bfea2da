/*
 * Builds the main window's routing tables. For each notification type it adds a list of rows to
 * the router. A row matches the sender's control name either exactly (Name) or by its leading text
 * (Prefix, whose rows pass the event's index on), and its handler calls one RouteActions
 * operation. The keyboard rows go in first when the actions supply them. Every handler captures
 * `a` by reference, so the actions object must outlive the router.
 */
#include "app/MainRoutes.h"

#include "app/KeyboardRoutes.h"

#include "ui/UIDefines.h"
#include "ui/UIWindow.h"

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;

}  // namespace

void AddMainRoutes(NotifyRouter& router, RouteActions& a) {
    // The keyboard page's rows are added ahead of every main table; a null Keyboard() adds none.
    if (KeyboardRoutes* keyboard = a.Keyboard())
        AddKeyboardRoutes(router, *keyboard);
    // "click" rows; CMainWnd routes this type only through its OnClick, never directly from
    // Notify.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   {"closebtn", K::Name, [&a](E) { a.CloseToTray(); }},
                   {"minbtn", K::Name, [&a](E) { a.SystemCommand(ui::SC_MINIMIZE); }},
                   {"maxbtn", K::Name, [&a](E) { a.SystemCommand(ui::SC_MAXIMIZE); }},
                   {"restorebtn", K::Name, [&a](E) { a.SystemCommand(ui::SC_RESTORE); }},
                   {"skinbtn", K::Name, [&a](E) { a.OpenSkinWindow(); }},
                   {"setbtn", K::Name, [&a](E) { a.OpenSettingsWindow(false); }},
                   {"nodevice_ok_btn", K::Name, [&a](E) { a.HideMainWindow(); }},
                   {"control_light_status", K::Name, [&a](E) { a.ToggleLightControl(); }},
                   {"windowdeviceset_", K::Prefix, [&a](E e) { a.OpenDesktopSettings(e.index); }},
                   {"DPI_color_option_", K::Prefix, [&a](E e) { a.ChooseDpiStageColour(e.index); }},
                   {"deng_same_mode", K::Name, [&a](E) { a.StartSynchronisedLighting(); }},
                   {"device_select_prev", K::Name, [&a](E) { a.SelectAdjacentEntry(-1); }},
                   {"device_select_next", K::Name, [&a](E) { a.SelectAdjacentEntry(1); }},
               });

    // Several option series act only when their option becomes selected, so a deselection does not
    // apply a stage, rate or page. The tab rows pass fixed numbers 1 to 8 and run on every change,
    // selected or not.
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
        {
            {"DPI_enable_check_", K::Prefix,
             [&a](E e) { a.SetDpiStageEnabled(e.index, e.Selected()); }},
            {"DPI_select_check_", K::Prefix,
             [&a](E e) {
                 if (e.Selected())
                     a.SelectDpiStage(e.index);
             }},
            {"polling_rate_option_", K::Prefix,
             [&a](E e) {
                 if (e.Selected())
                     a.SetReportRate(e.index);
             }},
            {"mouse_device_seting_option_", K::Prefix,
             [&a](E e) {
                 if (e.Selected())
                     a.ShowMouseOptionPage(e.index);
             }},
            {"pointer_precision_check", K::Name,
             [&a](E e) { a.SetPointerPrecision(e.Selected()); }},
            {"scrolls_page_check", K::Name, [&a](E e) { a.SetScrollsPage(e.Selected()); }},
            {"device_select", K::Name, [&a](E e) { a.OnDeviceSelect(e.sender, e.Selected()); }},
            {"deng_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(1); }},
            {"key_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(2); }},
            {"macro_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(3); }},
            {"system_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(4); }},
            {"cursor_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(5); }},
            {"6533_voice_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(6); }},
            {"magic_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(7); }},
            {"Virtual7.1_Op_tab", K::Name, [&a](E) { a.ShowFunctionTab(8); }},
        });

    // Slider and value rows; the pointer, scroll and double-click operations take no index and
    // read their own controls.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED),
               {
                   {"DPI_slider_", K::Prefix, [&a](E e) { a.ApplyDpiSlider(e.index); }},
                   {"pointer_speed_slider", K::Name, [&a](E) { a.SetPointerSpeed(); }},
                   {"scroll_speed_slider", K::Name, [&a](E) { a.SetScrollLines(); }},
                   {"double_click_slider", K::Name, [&a](E) { a.SetDoubleClickTime(); }},
               });

    // Dragging a DPI slider applies the stage while it moves, through the same operation as the
    // final value change.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_MOVEVALUECHANGED),
               {
                   {"DPI_slider_", K::Prefix, [&a](E e) { a.ApplyDpiSlider(e.index); }},
               });

    // A DPI edit box is applied only when it loses focus, not on each keystroke.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS),
               {
                   {"DPI_edit_", K::Prefix, [&a](E e) { a.ApplyDpiEdit(e.index); }},
               });
}

}  // namespace app
