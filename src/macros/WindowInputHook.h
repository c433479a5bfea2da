// The capture backend of last resort and of key capture: the keys and
// clicks that the program's own window receives. The window feeds every
// key and mouse press or release to it while capture runs (and consumes
// them); nothing outside the window is seen.
#pragma once

#include "macros/FedInputHook.h"

#include <QPoint>
#include <QPointF>
#include <optional>

class QEvent;
class QKeyEvent;

namespace macros {

class WindowInputHook : public FedInputHook {
public:
    QString Name() const override { return QStringLiteral("window"); }

    // A key by Linux code, a button by BTN_* code (with the pointer in
    // device pixels when known). False when capture is not running.
    bool FeedKey(std::uint16_t linuxCode, bool down, std::uint32_t timeMs = MonotonicMs());
    bool FeedButton(std::uint16_t button, bool down, std::optional<QPoint> devicePosition,
                    std::uint32_t timeMs = MonotonicMs());
    // A Qt key or mouse press/release the window received. True when
    // capture runs and the event is one the window should consume (auto-
    // repeated keys are consumed but not fed again). While capture runs a
    // shortcut override is accepted, so a key that is some control's
    // shortcut still arrives as a key.
    bool FeedEvent(QEvent* event);

protected:
    HookStartResult OnStart() override;

private:
    std::uint32_t buttonsDown_ = 0;  // fed presses by button, UI thread only
};

// The Linux code of the physical key of a key event: from the native scan
// code where the platform gives XKB key codes (X11, Wayland), otherwise
// from the Qt key. 0 when unknown.
int LinuxKeyCodeFromKeyEvent(const QKeyEvent& event);
// BTN_* of a Qt mouse button, 0 for none a macro can hold.
std::uint16_t LinuxButtonFromQt(int qtButton);
// A global position in device-independent pixels as device pixels of the
// screen under it (the screen's origin stays where it is).
QPoint DevicePixelsFromLogical(const QPointF& global);

}  // namespace macros
