// The main window's music light rows: the lighting panel's music controls
// (style, colour target, colourful peaks, colour, background off), the
// styles window's button and the external colour sliders of effect 30.
#pragma once

namespace app {

class CMainWnd;
class NotifyRouter;

void AddMusicRoutes(NotifyRouter& router, CMainWnd& window);

}  // namespace app
