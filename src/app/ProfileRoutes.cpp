/*
 * Registers the profile panel's rows with the router. Click rows are keyed by control name and
 * lead to ProfileActions methods, and an itemselect row serves the profile combo. Every handler
 * captures the ProfileActions object from `actions.Profiles()` by reference, so that object must
 * outlive the router.
 */
#include "app/MainRouteActions.h"
#include "app/PanelRoutes.h"
#include "app/ProfileActions.h"
#include "ui/UIDefines.h"

namespace app {

void AddProfileRoutes(NotifyRouter& router, MainRouteActions& actions) {
    using K = MatchKind;
    using E = const RouteEvent&;
    ProfileActions& p = actions.Profiles();
    // "profile_fun_spread_btn" uses the NameCaseSensitive match kind, and the other rows use Name.
    router.Add(
        QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
        {
            {"device_add_btn", K::Name, [&p](E) { p.AddProfile(); }},
            {"device_sub_btn", K::Name, [&p](E) { p.DeleteProfile(); }},
            {"device_copy_btn", K::Name, [&p](E) { p.CopyProfile(); }},
            {"device_import_btn", K::Name, [&p](E) { p.ImportProfile(); }},
            {"device_export_btn", K::Name, [&p](E) { p.ExportProfile(); }},
            {"device_reset_btn", K::Name, [&p](E) { p.ResetProfile(); }},
            {"default_btn", K::Name, [&p](E) { p.RestoreDefaults(); }},
            {"device_profile_edit_save_btn", K::Name, [&p](E) { p.RenameProfile(); }},
            {"profile_fun_spread_btn", K::NameCaseSensitive, [&p](E) { p.ToggleProfileMenu(); }},
        });
    // The combo row only arms the switch timer, and the switch itself happens in OnSwitchTimer.
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_ITEMSELECT),
               {
                   {"device_profile_combo", K::Name, [&p](E) { p.OnProfileComboSelect(); }},
               });
}

}  // namespace app
