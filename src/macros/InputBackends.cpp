/*
 * Picks the capture backends a start tries and builds them. The session comes from the
 * environment, and an override from the configuration or NUVARO_INPUT_BACKEND replaces the
 * automatic order. Each name BackendOrder returns is then handed to CreateBackend.
 */
#include "macros/InputBackends.h"

#include "macros/EvdevInputHook.h"
#include "macros/FakeInputHook.h"
#include "macros/HookRecords.h"
#include "macros/X11InputHook.h"

namespace macros {

SessionKind DetectSession() {
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE").toLower();
    // Wayland is tested first, so a session with both WAYLAND_DISPLAY and DISPLAY set counts as
    // Wayland.
    if (type == QLatin1String("wayland") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return SessionKind::Wayland;
    if (type == QLatin1String("x11") || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return SessionKind::X11;
    return SessionKind::None;
}

QString BackendOverride(const InputHookConfig& config) {
    const QString chosen =
        config.backend.isEmpty() ? qEnvironmentVariable("NUVARO_INPUT_BACKEND") : config.backend;
    return chosen.trimmed().toLower();
}

QStringList BackendOrder(int mode, const InputHookConfig& config, SessionKind session,
                         QString* unknown) {
    const QString window = QStringLiteral("window");
    const QString chosen = BackendOverride(config);
    if (!chosen.isEmpty()) {
        static const QStringList kKnown = {QStringLiteral("x11"), QStringLiteral("evdev"), window,
                                           QStringLiteral("fake")};
        // An unknown override yields an empty order rather than the automatic one, so the caller
        // can refuse the start and report the name.
        if (!kKnown.contains(chosen)) {
            if (unknown)
                *unknown = chosen;
            return {};
        }
    }
    // Key capture ignores every override but fake and never checks windowAvailable;
    // NUVARO_INPUT_BACKEND=evdev still gives {"window"}.
    if (mode == kHookSingleKey)
        return {chosen == QLatin1String("fake") ? chosen : window};
    if (!chosen.isEmpty())
        return {chosen};
    QStringList order;
    // Without an override, X11 with a window gives x11, evdev, window; Wayland without a window
    // gives evdev alone.
    if (session == SessionKind::X11)
        order << QStringLiteral("x11");
    order << QStringLiteral("evdev");
    if (config.windowAvailable)
        order << window;
    return order;
}

std::shared_ptr<InputHook> CreateBackend(const QString& name, const InputHookConfig& config) {
    if (name == QLatin1String("x11"))
        return std::make_shared<X11InputHook>(config.displayName);
    if (name == QLatin1String("evdev")) {
        EvdevInputHook::Options options;
        options.inputDir = config.inputDir;
        return std::make_shared<EvdevInputHook>(options);
    }
    if (name == QLatin1String("fake"))
        return FakeInputHook::Shared();
    return nullptr;
}

}  // namespace macros
