// Key capture for the key panel: while a key panel's
// "keyset_keyboard_text_edit" has the focus in the active window, every key
// pressed there (Tab and Esc included) is taken from the window (nothing is
// typed, no shortcut fires) and handed on by its Linux input code.
// Releases and auto-repeats are taken and do nothing. Nothing is ever
// grabbed: once the focus leaves the edit or the window is no longer
// active, every key goes where it always goes.
//
// The keys come one way only. With the input hook switched on (the edit's
// focus sends WM_HOOK_SWITCH 1) they arrive as WM_HOOK_KEY_SINGLEKEY_MSG
// from the hook in single-key mode, and the window's own key events are
// only swallowed (or fed to the hook when its backend is the window
// itself). Without a hook, or when it cannot start, the window's own key
// events are the capture.
#pragma once

#include "platform/Messages.h"

#include <QObject>
#include <cstdint>
#include <functional>

namespace macros {
class CDeviceHook;
struct KeyboardHookRecord;
}  // namespace macros
namespace panels {
class CKeySetControlUI;
}

namespace app {

class KeyCapture : public QObject {
public:
    // Receives the panel whose edit had the focus and the key's Linux code
    // (0 when the key has none).
    using Sink = std::function<void(panels::CKeySetControlUI& panel, int linuxCode)>;

    explicit KeyCapture(Sink sink);
    ~KeyCapture() override;

    // Watches the whole application's key events (one filter for every
    // window, so a page moved to another window still works).
    void Install();
    void Uninstall();

    // The input hook single-key capture uses and the window its messages go
    // to; `busy` is true while the hook serves something else (a macro
    // recording), which single-key capture then leaves alone.
    void SetHook(macros::CDeviceHook* hook, std::function<platform::WindowHandle()> target,
                 std::function<bool()> busy);
    // WM_HOOK_SWITCH: on starts the hook in single-key mode; off ends it.
    // A hook that cannot start leaves the window's own capture, silently.
    void Switch(bool on);
    // True while keys come from the hook.
    bool IsHookCapturing() const;
    // WM_HOOK_KEY_SINGLEKEY_MSG: a key event from the hook.
    void OnSingleKey(std::uint32_t message, const macros::KeyboardHookRecord& record);

    // The key panel whose capture edit owns `object` and has the focus in
    // the active window; null otherwise.
    static panels::CKeySetControlUI* CapturingPanel(QObject* object);
    // The same for the widget that has the keyboard focus now.
    static panels::CKeySetControlUI* FocusedCapturingPanel();

    static constexpr char kCaptureEditName[] = "keyset_keyboard_text_edit";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Sink sink_;
    bool installed_ = false;
    macros::CDeviceHook* hook_ = nullptr;
    std::function<platform::WindowHandle()> target_;
    std::function<bool()> busy_;
    bool hookStarted_ = false;
};

}  // namespace app
