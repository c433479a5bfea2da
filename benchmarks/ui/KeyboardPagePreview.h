// The keyboard page's preview in the real main window: the generated page,
// the virtual keyboard, its light engine and light thread, effect 1
// colourful at speed 4. The process's CPU share while the page is shown and
// while the window sits in the tray.
#pragma once

namespace bench {

struct PagePreviewFigures {
    bool ok = false;                  // the keyboard came up and was shown
    double shownCpuPercent = 0;       // % of one core, page shown
    double shownUiThreadPercent = 0;  // the UI thread's part of it
    double hiddenCpuPercent = 0;      // % of one core, window in the tray
    double previewFps = 0;            // frames the window painted per second
    double copiesPerSecond = 0;       // light frames copied into the page per second
    double repaintsPerFrame = 0;      // controls repainted per painted frame
    double tintMissesPerSecond = 0;   // tinted light pictures made per second
    double shapeMissesPerSecond = 0;  // rounded shapes made per second
    double panelPaintsPerSecond = 0;  // paint events of the key panel
    double frameMicros = 0;
    // time of one frame painted alone
};

// Sets up the instance folder's skin and the program's control classes once.
bool PreparePagePreview();
// `allPages`: a mouse, mousepad and headset are plugged in too (every
// device page built, the keyboard's shown).
PagePreviewFigures RunKeyboardPagePreview(int dpi, bool allPages, double seconds);

}  // namespace bench
