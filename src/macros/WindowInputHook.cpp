/*
 * Turns the Qt events a window receives into InputEvents while the hook runs. FeedEvent sorts key
 * and mouse events, converts them to Linux key and button codes with positions in device pixels,
 * and passes them through FeedKey and FeedButton to Deliver. buttonsDown_ tracks held buttons from
 * OnStart on, so a repeated down is dropped. On xcb and Wayland, key codes come from native XKB
 * scan codes; elsewhere they come from a fixed Qt key table.
 */
#include "macros/WindowInputHook.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <cmath>

namespace macros {
namespace {

// Linux codes of Qt keys, for platforms without XKB key codes (offscreen,
// tests). Layout-dependent by nature; the native path is preferred.
int LinuxCodeFromQtKey(int key, bool keypad) {
    // Letters index a 26-entry table by their offset from Key_A; Qt's letter keys are consecutive.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return kLetters[key - Qt::Key_A];
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        static constexpr int kKeypad[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
        if (keypad)
            return kKeypad[key - Qt::Key_0];
        // Top-row digits: Key_0 maps alone, the others count from Key_1, so Key_5 gives 2 + 4 = 6.
        // With KeypadModifier, the digits use the keypad table instead.
        return key == Qt::Key_0 ? 11 : 2 + (key - Qt::Key_1);
    }
    // F1..F10 are consecutive, so F3 gives 61; F11 and F12 are not, and are listed below.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return 59 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_F11:
            return 87;
        case Qt::Key_F12:
            return 88;
        case Qt::Key_Return:
            return 28;
        case Qt::Key_Enter:
            // Keys found on both the main block and the keypad check KeypadModifier; Asterisk and
            // Plus always give the same code.
            return keypad ? 96 : 28;
        case Qt::Key_Escape:
            return 1;
        case Qt::Key_Backspace:
            return 14;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 15;
        case Qt::Key_Space:
            return 57;
        case Qt::Key_Minus:
            return keypad ? 74 : 12;
        case Qt::Key_Equal:
            return 13;
        case Qt::Key_BracketLeft:
            return 26;
        case Qt::Key_BracketRight:
            return 27;
        case Qt::Key_Backslash:
            return 43;
        case Qt::Key_Semicolon:
            return 39;
        case Qt::Key_Apostrophe:
            return 40;
        case Qt::Key_QuoteLeft:
            return 41;
        case Qt::Key_Comma:
            return 51;
        case Qt::Key_Period:
            return keypad ? 83 : 52;
        case Qt::Key_Slash:
            return keypad ? 98 : 53;
        case Qt::Key_Asterisk:
            return 55;
        case Qt::Key_Plus:
            return 78;
        case Qt::Key_CapsLock:
            return 58;
        case Qt::Key_Print:
            return 99;
        case Qt::Key_ScrollLock:
            return 70;
        case Qt::Key_Pause:
            return 119;
        case Qt::Key_Insert:
            return 110;
        case Qt::Key_Home:
            return 102;
        case Qt::Key_PageUp:
            return 104;
        case Qt::Key_Delete:
            return keypad ? 83 : 111;
        case Qt::Key_End:
            return 107;
        case Qt::Key_PageDown:
            return 109;
        case Qt::Key_Right:
            return 106;
        case Qt::Key_Left:
            return 105;
        case Qt::Key_Down:
            return 108;
        case Qt::Key_Up:
            return 103;
        case Qt::Key_NumLock:
            return 69;
        case Qt::Key_Control:
            return 29;
        case Qt::Key_Shift:
            return 42;
        case Qt::Key_Alt:
            return 56;
        case Qt::Key_AltGr:
            return 100;
        case Qt::Key_Meta:
            return 125;
        case Qt::Key_Menu:
            return 127;
    }
    // 0 means no code; FeedEvent then records nothing for the key.
    return 0;
}

bool PlatformGivesXkbKeycodes() {
    const QString platform = QGuiApplication::platformName();
    // Only these platforms are taken to report XKB key codes as native scan codes.
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

HookStartResult WindowInputHook::OnStart() {
    // Clearing the held-button mask on each start keeps a button held at the last stop from hiding
    // the next press.
    buttonsDown_ = 0;
    return HookStartResult::Ok();
}

bool WindowInputHook::FeedKey(std::uint16_t linuxCode, bool down, std::uint32_t timeMs) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.code = linuxCode;
    e.down = down;
    e.timeMs = timeMs;
    return Deliver(e);
}

bool WindowInputHook::FeedButton(std::uint16_t button, bool down,
                                 std::optional<QPoint> devicePosition, std::uint32_t timeMs) {
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
    e.code = button;
    e.down = down;
    e.timeMs = timeMs;
    if (devicePosition) {
        e.hasPosition = true;
        e.x = devicePosition->x();
        e.y = devicePosition->y();
    }
    return Deliver(e);
}

bool WindowInputHook::FeedEvent(QEvent* event) {
    if (!event || !IsRunning())
        return false;
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing
            // a shortcut, so keys bound to actions are still captured.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // Auto-repeats are consumed but not recorded.
            if (key->isAutoRepeat())
                return true;
            const int code = LinuxKeyCodeFromKeyEvent(*key);
            if (code > 0)
                FeedKey(static_cast<std::uint16_t>(code), event->type() == QEvent::KeyPress);
            // Every key is consumed while the hook runs, even one with no code, so keys never act
            // on the window.
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            const std::uint16_t button = LinuxButtonFromQt(mouse->button());
            // Buttons with no Linux code are passed to the window untouched.
            if (button == 0)
                return false;
            // A double click arrives as a press, a double-click event or
            // both, depending on where the window listens: one press each.
            const std::uint32_t bit = 1u << (button - kButtonLeft);
            const bool down = event->type() != QEvent::MouseButtonRelease;
            // Press and double-click both count as down. The sequence press, release,
            // double-click, release gives two downs and two ups; a double-click arriving while the
            // bit is still set is dropped.
            const bool wasDown = (buttonsDown_ & bit) != 0;
            buttonsDown_ = down ? (buttonsDown_ | bit) : (buttonsDown_ & ~bit);
            if (down && wasDown)
                return false;
            FeedButton(button, down, DevicePixelsFromLogical(mouse->globalPosition()));
            // Clicks still reach the window: the stop button must work.
            return false;
        }
        default:
            return false;
    }
}

int LinuxKeyCodeFromKeyEvent(const QKeyEvent& event) {
    if (PlatformGivesXkbKeycodes() && event.nativeScanCode() > 8)
        return static_cast<int>(event.nativeScanCode()) - 8;
    return LinuxCodeFromQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

std::uint16_t LinuxButtonFromQt(int qtButton) {
    switch (qtButton) {
        case Qt::LeftButton:
            return kButtonLeft;
        case Qt::RightButton:
            return kButtonRight;
        case Qt::MiddleButton:
            return kButtonMiddle;
        case Qt::BackButton:
            // Qt's back and forward buttons map to kButtonSide and kButtonExtra, not to
            // kButtonBack or kButtonForward.
            return kButtonSide;
        case Qt::ForwardButton:
            return kButtonExtra;
    }
    return 0;
}

QPoint DevicePixelsFromLogical(const QPointF& global) {
    // The screen is found from the rounded logical point; a point on no screen uses the primary
    // screen, and with no screen at all the point is returned unscaled.
    QScreen* screen = QGuiApplication::screenAt(global.toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return global.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    // Scaling is about the screen's own origin: on a 2x screen at (1920,0), logical (2000,100)
    // becomes (1920,0) + (80,100)·2 = (2080,200).
    const QPointF device = origin + (global - origin) * screen->devicePixelRatio();
    return QPoint(static_cast<int>(std::lround(device.x())),
                  static_cast<int>(std::lround(device.y())));
}

}  // namespace macros
