/*
 * Registers the lighting panel's UI notifications with a NotifyRouter, one row table per message
 * type: click, selection change, value change, focus loss, item select and colour change. Each row
 * matches a control name exactly or by prefix and binds a handler. Nearly every handler is wrapped
 * by OnActive, so it runs only while MainRouteActions reports an active device, and then forwards
 * that device to a panels edit function. The colour-dialog button is the one row that calls
 * MainRouteActions directly. Handlers hold the actions object by reference, so it must outlive the
 * router's rows.
 */
#include "app/MainRouteActions.h"
#include "app/PanelRoutes.h"
#include "devices/VelmoraUSBDevice.h"
#include "panels/LightControlUI.h"
#include "panels/LightEdits.h"
#include "ui/UICombo.h"
#include "ui/UIDefines.h"

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;
using Device = devices::CVelmoraUSBDevice;
using panels::CLightControlUI;

// A row handler that runs `edit` on the active device, nothing without one.
template <class Edit>
RouteHandler OnActive(MainRouteActions& a, Edit edit) {
    // `a` is captured by reference and `edit` by value; an event that arrives while no device is
    // active is dropped without any feedback.
    return [&a, edit](E e) {
        if (Device* d = a.ActiveDevice())
            edit(*d, e);
    };
}

// The row a combo shows now; -1 for another sender.
int ComboSelection(const RouteEvent& e) {
    // A sender that is not a combo fails the dynamic_cast and yields -1, and that -1 is passed on
    // unchanged to the panels function that receives it.
    auto* combo = dynamic_cast<ui::CComboUI*>(e.sender);
    return combo ? combo->GetCurSel() : -1;
}

}  // namespace

void AddLightRoutes(NotifyRouter& router, MainRouteActions& a) {
    // Prefix rows cover every control whose name starts with the given text, such as a whole row
    // of preset buttons; the event's index is handed on as the preset index.
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
        {
            {"color_option_", K::Prefix,
             OnActive(a, [](Device& d, E e) { panels::PresetColourClicked(d, e.index); })},
            {"audiocolor_option_", K::Prefix,
             OnActive(a, [](Device& d, E e) { panels::MusicPresetColourClicked(d, e.index); })},
            {"deng_colordp_btn", K::Name, [&a](E) { a.ChooseLightColour(); }},
        });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
               {
                   {"deng_FXL_check", K::Name,
                    OnActive(a,
                             [](Device& d, E e) {
                                 // Deselection events are dropped, so only the box being checked
                                 // sets the direction: the left box gives 1 and the right box
                                 // gives 0.
                                 if (e.Selected())
                                     panels::DirectionSelected(d, 1);
                             })},
                   {"deng_FXR_check", K::Name,
                    OnActive(a,
                             [](Device& d, E e) {
                                 if (e.Selected())
                                     panels::DirectionSelected(d, 0);
                             })},
                   {"deng_7color_check", K::Name,
                    OnActive(a, [](Device& d, E) { panels::ColourfulChanged(d); })},
                   {"deng_7audiocolor_check", K::Name,
                    OnActive(a, [](Device& d, E) { panels::MusicOptionsChanged(d); })},
                   {"audio_BkColor_check", K::Name,
                    OnActive(a, [](Device& d, E) { panels::MusicOptionsChanged(d); })},
                   {"audio_FgColor_check", K::Name,
                    OnActive(a, [](Device& d, E) { panels::MusicOptionsChanged(d); })},
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED),
               {
                   {"deng_light_slider", K::Name,
                    OnActive(a, [](Device& d, E) { panels::BrightnessChanged(d); })},
                   {"deng_speed_slider", K::Name,
                    OnActive(a, [](Device& d, E) { panels::SpeedChanged(d); })},
               });

    // Builds one handler per colour component so the three edit boxes share code; the component is
    // captured by value into each handler.
    const auto colourEdit = [&a](int component) {
        return OnActive(a, [component](Device& d, E) { panels::ColourEditLeft(d, component); });
    };
    const auto musicEdit = [&a](int component) {
        return OnActive(a,
                        [component](Device& d, E) { panels::MusicColourEditLeft(d, component); });
    };
    // Edits are taken when a box loses focus, not on each keystroke, so a typed value only reaches
    // the device once the person leaves the field.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS),
               {
                   {"deng_edit_R", K::Name, colourEdit(CLightControlUI::kRed)},
                   {"deng_edit_G", K::Name, colourEdit(CLightControlUI::kGreen)},
                   {"deng_edit_B", K::Name, colourEdit(CLightControlUI::kBlue)},
                   {"deng_audioedit_R", K::Name, musicEdit(CLightControlUI::kRed)},
                   {"deng_audioedit_G", K::Name, musicEdit(CLightControlUI::kGreen)},
                   {"deng_audioedit_B", K::Name, musicEdit(CLightControlUI::kBlue)},
               });

    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
        {
            {"light_combo_modeSelect", K::Name,
             OnActive(a, [](Device& d, E e) { panels::EffectSelected(d, ComboSelection(e)); })},
            {"light_combo_custommodeSelect", K::Name,
             OnActive(a,
                      [](Device& d, E) {
                          // A device without a light panel, or a panel reporting a negative group,
                          // leaves the light words untouched.
                          CLightControlUI* panel = panels::LightPanelOf(d);
                          const int group = panel ? panel->GetCustomGroup() : -1;
                          if (group >= 0)
                              panels::ApplyLightEdit(d, [group](devices::LightWords& w) {
                                  panels::LightFields::SetCustomGroup(w, group);
                              });
                      })},
            {"light_combo_ZZCCmodeSelect", K::Name,
             OnActive(a, [](Device& d, E e) { panels::ZzccModeSelected(d, ComboSelection(e)); })},
            {"light_combo_audiomodeSelect", K::Name,
             OnActive(a, [](Device& d, E e) { panels::MusicStyleSelected(d, ComboSelection(e)); })},
        });

    // Both palettes report a finished colour choice; the handlers read the new colour through the
    // device rather than from the event.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_COLORCHANGED),
               {
                   {"deng_Color_Pallet", K::Name,
                    OnActive(a, [](Device& d, E) { panels::PaletteColourChanged(d); })},
                   {"deng_audioColor_Pallet", K::Name,
                    OnActive(a, [](Device& d, E) { panels::MusicPaletteColourChanged(d); })},
               });
}

}  // namespace app
