// Which capture backend a start uses. Chosen at every start from the
// session (X11, Wayland or neither); NUVARO_INPUT_BACKEND=x11|evdev|window|
// fake, or the configuration, overrides.
#pragma once

#include "macros/InputHook.h"

#include <QStringList>
#include <memory>

namespace macros {

struct InputHookConfig {
    QString backend;                                  // overrides the environment when set
    QString inputDir = QStringLiteral("/dev/input");  // evdev nodes
    QString displayName;                              // X display; empty: $DISPLAY
    bool windowAvailable = true;                      // a window feeds the window backend
};

enum class SessionKind { X11, Wayland, None };

// From XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY.
SessionKind DetectSession();

// The backends to try, in order, for a start in `mode`. Key capture
// (mode 1) is the window's; recording tries the session's own backend,
// then evdev, then the window. An override names the only backend (key
// capture honours only "fake"). Empty with `*unknown` set for an override
// that names no backend.
QStringList BackendOrder(int mode, const InputHookConfig& config, SessionKind session,
                         QString* unknown = nullptr);

// The backend override in effect: the configuration's, else the
// environment's (lower case, trimmed).
QString BackendOverride(const InputHookConfig& config);

// A new backend by name ("x11", "evdev"); "fake" gives the shared fake;
// nullptr for "window" (owned by its hook) and unknown names.
std::shared_ptr<InputHook> CreateBackend(const QString& name, const InputHookConfig& config);

}  // namespace macros
