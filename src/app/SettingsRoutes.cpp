/*
 * Adds two click rows for the title bar: "skinbtn" opens the skin window and "setbtn" opens the
 * settings window with `false`.
 */
#include "app/SettingsRoutes.h"

#include "ui/UIDefines.h"

namespace app {

// `a` is captured by reference, so it must outlive the router.
void AddSettingsRoutes(NotifyRouter& router, RouteActions& a) {
    using E = const RouteEvent&;
    router.Add(QString::fromLatin1(ui::DUI_MSGTYPE_CLICK),
               {
                   {"skinbtn", MatchKind::Name, [&a](E) { a.OpenSkinWindow(); }},
                   {"setbtn", MatchKind::Name, [&a](E) { a.OpenSettingsWindow(false); }},
               });
}

}  // namespace app
