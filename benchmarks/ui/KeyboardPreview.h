// The keyboard preview benchmark: a page picture with 126 key buttons whose
// tinted light pictures change colour every frame, as a device page shows a
// running light effect.
#pragma once

#include <QString>

namespace bench {

struct PreviewFigures {
    double fps = 0;          // frames painted per second of wall time
    double cpuPercent = 0;   // process CPU time per wall time, in % of one core
    double frameMicros = 0;  // CPU time of one frame painted alone (median, warm caches)
};

// Runs the preview at `dpi` for `seconds` on the current Qt platform. The
// light colours are pushed at `pushHz`, as the device's light timer does.
// A non-empty `grabFile` receives a PNG of the last frame.
PreviewFigures RunKeyboardPreview(int dpi, double seconds, int pushHz,
                                  const QString& grabFile = QString());

// Writes the page and key-light pictures (with "@2x" variants) into
// `folder`, which becomes the skin folder of the run.
bool WritePreviewPictures(const QString& folder);

}  // namespace bench
