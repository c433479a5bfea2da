// The input hook of the main window. `Install` starts capture for a hook
// mode with a backend chosen at that moment; every key and button event
// becomes the mode's registered message to the target window, with the
// keyboard or mouse record that lParam points to (valid during the call).
//
// Backends report from their own threads into a queue that the UI thread
// drains, so a capture thread never waits for the UI and `Uninstall`
// returns at once even under a flood. Events of an ended capture are never
// delivered. Nothing is withheld from any program: no grab of any kind.
#pragma once

#include "macros/InputBackends.h"
#include "macros/WindowInputHook.h"
#include "platform/Messages.h"

#include <QObject>
#include <functional>
#include <memory>

namespace macros {

class CDeviceHook : public QObject {
    Q_OBJECT
public:
    // Creates a backend by name; the default makes x11/evdev/fake ones.
    using BackendFactory =
        std::function<std::shared_ptr<InputHook>(const QString&, const InputHookConfig&)>;

    explicit CDeviceHook(platform::WindowHandle target = {}, QObject* parent = nullptr);
    ~CDeviceHook() override;  // Uninstall

    void SetTargetWindow(platform::WindowHandle target) { target_ = target; }
    platform::WindowHandle TargetWindow() const { return target_; }
    void SetConfig(const InputHookConfig& config) { config_ = config; }
    const InputHookConfig& Config() const { return config_; }
    void SetBackendFactory(BackendFactory factory);

    // Ends any capture, then captures for `mode`: keys when
    // useKeyboardHook, buttons when useHookDll (InstallHook). False when
    // the capture was refused: Refusal() says why and what to do, and
    // nothing runs. A mode that sends nothing captures nothing.
    bool Install(int mode, bool useKeyboardHook, bool useHookDll);
    // Ends capture; 1 when a capture was running, else 0.
    int Uninstall();
    // The mouse side: button events of `mode` go to `target`. Starts a
    // capture when none runs. 1 when running, 0 when refused.
    int InstallHook(platform::WindowHandle target, int mode);
    // Ends the mouse side; the capture ends when no side is left.
    int UnInstallHook(platform::WindowHandle target);

    bool IsInstalled() const { return static_cast<bool>(backend_); }
    int Mode() const { return mode_; }
    // Name of the running backend, empty when none runs.
    QString BackendName() const;
    const HookStartResult& Refusal() const { return refusal_; }
    // "macro_hook_window_only" once, after the first start that fell back
    // to the window backend; then empty.
    QString TakeNotice();

    // The window backend; the main window feeds it what it receives.
    WindowInputHook& Window() { return *window_; }

    // Events delivered so far and events dropped because the queue was full.
    std::uint64_t DeliveredCount() const { return delivered_; }
    std::uint64_t DroppedCount() const;

    struct Queue;

private:
    bool StartCapture(int mode);
    void StopCapture();
    void Drain();
    void Deliver(const InputEvent& event);

    platform::WindowHandle target_;
    platform::WindowHandle mouseTarget_;
    InputHookConfig config_;
    BackendFactory factory_;
    std::shared_ptr<WindowInputHook> window_;
    std::shared_ptr<InputHook> backend_;
    std::shared_ptr<Queue> queue_;
    int mode_ = 0;
    bool keyboardSide_ = false;
    bool mouseSide_ = false;
    HookStartResult refusal_;
    bool windowNoticeGiven_ = false;
    QString notice_;
    std::uint64_t delivered_ = 0;
};

}  // namespace macros
