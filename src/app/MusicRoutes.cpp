/*
 * Registers the music light's notification rows with the router. Each handler looks up the active
 * device at the moment the event arrives and edits it through the panel functions, so events
 * without a device do nothing. The style-window button and the external colour sliders go through
 * the window and its MusicLight instead of a device. Every handler captures the window by
 * reference, so the window must outlive the router.
 */
#include "app/MusicRoutes.h"

#include "app/MainWnd.h"
#include "app/MusicLight.h"
#include "app/NotifyRouter.h"
#include "devices/MusicWords.h"
#include "devices/VelmoraUSBDevice.h"
#include "panels/LightEdits.h"
#include "platform/Debug.h"
#include "ui/UICombo.h"
#include "ui/UIProgress.h"

namespace app {
namespace {

using K = MatchKind;
using E = const RouteEvent&;

// Indexed by colour component, 0 red, 1 green, 2 blue, in step with kSliderFormats and the
// component values passed to SendExternalColour.
constexpr const char* kSliderLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
constexpr const char* kSliderFormats[] = {"R %1", "G %1", "B %1"};

// Runs `edit` on the active device; nothing when there is none.
template <typename Edit>
void OnActive(CMainWnd& w, Edit edit) {
    // The device is looked up anew for each event, so a handler never keeps a device that was
    // removed.
    if (devices::CVelmoraUSBDevice* device = w.FindActiveDevice())
        edit(*device);
}

// "Close_bkColor_btn": the music background becomes black.
void ClearMusicBackground(devices::CVelmoraUSBDevice& device) {
    // The background is changed inside the music colour words and written back, then the profile
    // is saved and the light state reloaded, so the stored state and the shown state both lose the
    // background.
    profiles::AudioLightInfo music = devices::FromMusicWords(device.GetMusicColor());
    music.BkColorR = music.BkColorG = music.BkColorB = 0;
    device.SetMusicColor(devices::ToMusicWords(music));
    device.SaveProfile();
    device.LoadLightState();
}

// An external colour slider: command 6, 7 or 8 to the helper and the value
// on its label.
void ExternalColourSlider(CMainWnd& w, E e, int component) {
    // A notification whose sender is not a slider is ignored.
    auto* slider = dynamic_cast<ui::CProgressUI*>(e.sender);
    if (!slider)
        return;
    const int value = std::clamp(slider->GetValue(), 0, 255);
    w.Music().SendExternalColour(component, value);
    // The label shows the value that was sent; a green value of 128 reads "G 128". A missing label
    // is skipped.
    if (ui::CControlUI* label =
            w.GetPaintManager().FindControl(QString::fromLatin1(kSliderLabels[component])))
        label->SetText(QString::fromLatin1(kSliderFormats[component]).arg(value));
}

}  // namespace

void AddMusicRoutes(NotifyRouter& router, CMainWnd& w) {
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   {"audiocolor_option_", K::Prefix,
                    [&w](E e) {
                        OnActive(w,
                                 [&e](auto& d) { panels::MusicPresetColourClicked(d, e.index); });
                    }},
                   {"Close_bkColor_btn", K::Name, [&w](E) { OnActive(w, ClearMusicBackground); }},
                   {"music_setting_btn", K::Name, [&w](E) { w.ShowMusicWindow(); }},
               });
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
        {
            {"deng_7audiocolor_check", K::Name,
             [&w](E) { OnActive(w, panels::MusicOptionsChanged); }},
            {"audio_BkColor_check", K::Name, [&w](E) { OnActive(w, panels::MusicOptionsChanged); }},
            {"audio_FgColor_check", K::Name, [&w](E) { OnActive(w, panels::MusicOptionsChanged); }},
        });
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
               {
                   {"light_combo_audiomodeSelect", K::Name,
                    [&w](E e) {
                        // The selected index of the combo is taken as the music style.
                        auto* combo = dynamic_cast<ui::CComboUI*>(e.sender);
                        if (!combo)
                            return;
                        const int style = combo->GetCurSel();
                        OnActive(w, [style](auto& d) { panels::MusicStyleSelected(d, style); });
                    }},
               });
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_COLORCHANGED),
               {
                   {"deng_audioColor_Pallet", K::Name,
                    [&w](E) { OnActive(w, panels::MusicPaletteColourChanged); }},
               });
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS),
               {
                   {"deng_audioedit_R", K::Name,
                    [&w](E) { OnActive(w, [](auto& d) { panels::MusicColourEditLeft(d, 0); }); }},
                   {"deng_audioedit_G", K::Name,
                    [&w](E) { OnActive(w, [](auto& d) { panels::MusicColourEditLeft(d, 1); }); }},
                   {"deng_audioedit_B", K::Name,
                    [&w](E) { OnActive(w, [](auto& d) { panels::MusicColourEditLeft(d, 2); }); }},
               });
    // The same rows are added for both value notifications, so a slider sends its colour both
    // while it moves and when it settles.
    for (const char* type : {ui::DUI_MSGTYPE_VALUECHANGED, ui::DUI_MSGTYPE_MOVEVALUECHANGED})
        router.Add(QString::fromLatin1(type),
                   {
                       {"R_light_slider", K::Name, [&w](E e) { ExternalColourSlider(w, e, 0); }},
                       {"G_light_slider", K::Name, [&w](E e) { ExternalColourSlider(w, e, 1); }},
                       {"B_light_slider", K::Name, [&w](E e) { ExternalColourSlider(w, e, 2); }},
                   });
}

}  // namespace app
