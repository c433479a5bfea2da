/*
 * Fills the main window's notify router with the headset's click, selection, value and item-select
 * rows, and adapts the main window into the host those rows use. Every row is wrapped by
 * OnHeadset, which asks the host for the active headset when the notify arrives and does nothing
 * when there is none. The rows hold the host by reference, so the host must outlive the router's
 * use of them. EqPresetSaveMessage and OnHeadsetMessage turn device results and messages into
 * message-box text ids.
 */
#include "app/HeadsetRoutes.h"

#include "app/MainWnd.h"
#include "devices/headset/HeadsetAudioValues.h"
#include "devices/headset/VelmoraRE6533Device.h"
#include "platform/Debug.h"
#include "ui/UIDefines.h"

namespace app {

namespace {

using K = MatchKind;
using E = const RouteEvent&;
using Headset = devices::CVelmoraRE6533Device;

class MainWindowHeadsetHost : public HeadsetRouteHost {
public:
    explicit MainWindowHeadsetHost(CMainWnd& window) : window_(window) {}
    Headset* ActiveHeadset() const override {
        // dynamic_cast yields null when the active device is not this headset type, so other
        // devices never reach the rows.
        return dynamic_cast<Headset*>(window_.FindActiveDevice());
    }
    void ShowMessageText(const QString& textId) override {
        // Every message box here uses the same title text id.
        window_.ShowMessage(QStringLiteral("msg_title"), textId, 0);
    }

private:
    CMainWnd& window_;
};

// A row acting on the active headset; nothing without one.
RouteHandler OnHeadset(HeadsetRouteHost& host, std::function<void(Headset&, E)> act) {
    // The action is moved into the closure while the host is held by reference; the headset is
    // looked up anew on each call.
    return [&host, act = std::move(act)](E e) {
        if (Headset* h = host.ActiveHeadset())
            act(*h, e);
    };
}

}  // namespace

QString EqPresetSaveMessage(int saveResult) {
    switch (saveResult) {
        // Only a successful save gives an empty text; any result besides the three known ones
        // falls to the no-name message.
        case Headset::kEqPresetSaved:
            return {};
        case Headset::kEqPresetNameExists:
            return QStringLiteral("message_text_5");
        case Headset::kEqPresetListFull:
            return QStringLiteral("message_eq_presets_full");
        default:
            return QStringLiteral("message_eq_preset_no_name");
    }
}

bool OnHeadsetMessage(HeadsetRouteHost& host, uint32_t msg) {
    // Any other message returns false so the caller can route it elsewhere.
    if (msg != Headset::kMessageAudioStartFailed)
        return false;
    host.ShowMessageText(QString::fromLatin1(Headset::kAudioStartFailedText));
    return true;
}

std::unique_ptr<HeadsetRouteHost> MakeHeadsetRouteHost(CMainWnd& window) {
    return std::make_unique<MainWindowHeadsetHost>(window);
}

void AddHeadsetRoutes(NotifyRouter& router, HeadsetRouteHost& host) {
    namespace hs = devices::headset;
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   {"hs_EQ_btn_save", K::Name,
                    OnHeadset(host,
                              [&host](Headset& h, E) {
                                  const QString text = EqPresetSaveMessage(h.SaveEqPreset());
                                  // The message box appears only for a failed save.
                                  if (!text.isEmpty())
                                      host.ShowMessageText(text);
                              })},
                   {"hs_EQ_btn_delete", K::Name,
                    OnHeadset(host, [](Headset& h, E) { h.DeleteEqPreset(); })},
               });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_SELECTCHANGED),
               {
                   {"magic_option_", K::Prefix,
                    OnHeadset(host,
                              [](Headset& h, E e) {
                                  // Selected() drops the deselection half of an option change, and
                                  // indices outside the voice range are ignored.
                                  if (e.Selected() && hs::IsVoice(e.index))
                                      h.SelectVoice(e.index);
                              })},
                   {"6533_eq_option_", K::Prefix,
                    OnHeadset(host,
                              [](Headset& h, E e) {
                                  // Same filter as the voice rows, for equaliser modes.
                                  if (e.Selected() && hs::IsEqMode(e.index))
                                      h.SelectEqPreset(e.index);
                              })},
                   {"magic_enable_option", K::Name,
                    OnHeadset(host, [](Headset& h, E) { h.ToggleVoiceChanger(); })},
                   {"6533_MicIn_option", K::Name,
                    OnHeadset(host, [](Headset& h, E e) { h.ToggleMicMute(e.Selected()); })},
                   {"6533_MicMoniter_option", K::Name,
                    OnHeadset(host, [](Headset& h, E e) { h.ToggleMonitorMute(e.Selected()); })},
               });

    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED),
        {
            {"6533_eq_hz_slider_", K::Prefix,
             OnHeadset(host,
                       [](Headset& h, E e) {
                           // The band index must lie in 0 to kBandCount minus 1; a slider numbered
                           // kBandCount is ignored.
                           if (e.index >= 0 && e.index < hs::kBandCount)
                               h.SetEqBand(e.index);
                       })},
            {"6533_MicIn_slider", K::Name, OnHeadset(host, [](Headset& h, E) { h.SetMicLevel(); })},
            {"6533_MicMoniter_slider", K::Name,
             OnHeadset(host, [](Headset& h, E) { h.SetMonitorLevel(); })},
        });

    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
               {
                   {"custom_eq_name_combo", K::Name,
                    OnHeadset(host, [](Headset& h, E) { h.ApplyCustomEqPreset(); })},
               });
}

}  // namespace app
