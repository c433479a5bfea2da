// The rows of the settings and skin buttons of the title bar.
#pragma once

#include "app/MainRoutes.h"

namespace app {

void AddSettingsRoutes(NotifyRouter& router, RouteActions& actions);

}  // namespace app
