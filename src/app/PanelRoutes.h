// The rows of the feature panels on the device pages: the profile panel,
// the lighting panel (its music-light controls included) and the key and
// shoot panels. Each area appends its rows to the window's tables; the
// handlers act on the active device through `actions`.
#pragma once

#include "app/NotifyRouter.h"

namespace app {

class MainRouteActions;

void AddProfileRoutes(NotifyRouter& router, MainRouteActions& actions);
void AddLightRoutes(NotifyRouter& router, MainRouteActions& actions);
void AddKeyPanelRoutes(NotifyRouter& router, MainRouteActions& actions);

// All three.
inline void AddPanelRoutes(NotifyRouter& router, MainRouteActions& actions) {
    AddProfileRoutes(router, actions);
    AddLightRoutes(router, actions);
    AddKeyPanelRoutes(router, actions);
}

}  // namespace app
