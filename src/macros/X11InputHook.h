// Capture in an X11 session: XInput2 raw key and button events of every
// master device, selected on the root window over a connection of the
// capture's own. Raw events arrive whatever window has the focus, also
// while another client holds a grab, and carry the physical key and button
// (before any button remapping). Nothing is grabbed. X errors and a lost
// connection end the capture, never the program.
#pragma once

#include "macros/InputHook.h"

#include <memory>

namespace macros {

class X11InputHook : public InputHook {
public:
    // An empty display name means $DISPLAY.
    explicit X11InputHook(QString displayName = QString());
    ~X11InputHook() override;

    QString Name() const override { return QStringLiteral("x11"); }
    // Refuses when the display cannot be opened (kTextNoDisplay), has no
    // XInput 2.1 or later (kTextNoRawInput), or its key codes are not the
    // Linux codes plus 8 (XKB key code names other than "evdev...":
    // kTextKeycodes).
    HookStartResult Start(InputSink sink) override;
    void Stop() override;
    bool IsRunning() const override;

    struct Capture;

private:
    QString displayName_;
    std::unique_ptr<Capture> capture_;
};

}  // namespace macros
