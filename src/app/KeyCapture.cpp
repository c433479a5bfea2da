/*
 * Takes key presses aimed at a key panel's capture edit, either from the input hook in single-key
 * mode or from an application-wide event filter, and hands each to the sink with the panel and a
 * Linux key code. Switch starts or ends the hook; while IsHookCapturing holds, the filter only
 * swallows the window's key events, otherwise it turns presses into codes itself. Both paths find
 * the panel through CapturingPanel. The destructor switches the hook off before removing the
 * filter.
 */
#include "app/KeyCapture.h"

#include "macros/CDeviceHook.h"
#include "macros/HookRecords.h"
#include "macros/RecordingSteps.h"
#include "macros/WindowInputHook.h"
#include "panels/KeySetControlUI.h"
#include "platform/Debug.h"
#include "ui/UIEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace app {

KeyCapture::KeyCapture(Sink sink) : sink_(std::move(sink)) {}

KeyCapture::~KeyCapture() {
    Switch(false);
    Uninstall();
}

void KeyCapture::Install() {
    // installed_ keeps the filter from being added twice; nothing happens without an application
    // object.
    if (installed_ || !qApp)
        return;
    qApp->installEventFilter(this);
    installed_ = true;
}

void KeyCapture::Uninstall() {
    if (!installed_ || !qApp)
        return;
    qApp->removeEventFilter(this);
    installed_ = false;
}

void KeyCapture::SetHook(macros::CDeviceHook* hook, std::function<platform::WindowHandle()> target,
                         std::function<bool()> busy) {
    // The old hook is switched off before it is replaced, so no single-key capture stays on a hook
    // no longer held.
    Switch(false);
    hook_ = hook;
    target_ = target;
    busy_ = std::move(busy);
}

bool KeyCapture::IsHookCapturing() const {
    // A recording started since takes the hook over (another mode).
    return hookStarted_ && hook_ && hook_->IsInstalled() && hook_->Mode() == macros::kHookSingleKey;
}

void KeyCapture::Switch(bool on) {
    if (!hook_)
        return;
    if (!on) {
        if (IsHookCapturing())
            hook_->Uninstall();
        hookStarted_ = false;
        return;
    }
    // Already capturing or busy: nothing changes and hookStarted_ keeps its value.
    if (IsHookCapturing() || (busy_ && busy_()))
        return;
    if (target_)
        hook_->SetTargetWindow(target_());
    // hookStarted_ records whether the install worked; on failure the filter keeps capturing.
    hookStarted_ = hook_->Install(macros::kHookSingleKey, true, false);
    if (!hookStarted_)
        platform::DebugLine(QStringLiteral("key capture stays with the window: ") +
                            hook_->Refusal().reason);
}

void KeyCapture::OnSingleKey(std::uint32_t message, const macros::KeyboardHookRecord& record) {
    // Only key-down messages count; releases from the hook are dropped.
    if (!IsHookCapturing() || !macros::IsKeyDownMessage(message))
        return;
    // Keys pressed while another window is active, or after the focus left
    // the edit, are not the panel's.
    panels::CKeySetControlUI* panel = FocusedCapturingPanel();
    if (panel && sink_)
        sink_(*panel, int(record.linuxCode));
}

panels::CKeySetControlUI* KeyCapture::CapturingPanel(QObject* object) {
    auto* line = qobject_cast<QLineEdit*>(object);
    if (!line || !line->hasFocus() || !line->window()->isActiveWindow())
        return nullptr;
    auto* edit = dynamic_cast<ui::CEditUI*>(line->parentWidget());
    // The line edit must be the edit control's own inner widget, under the capture name, and
    // enabled.
    if (!edit || edit->GetLineEdit() != line ||
        edit->GetName() != QLatin1String(kCaptureEditName) || !edit->IsEnabled())
        return nullptr;
    // Walks up from the edit to its nearest key panel ancestor.
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
        if (auto* panel = dynamic_cast<panels::CKeySetControlUI*>(w))
            return panel;
    return nullptr;
}

panels::CKeySetControlUI* KeyCapture::FocusedCapturingPanel() {
    return CapturingPanel(QApplication::focusWidget());
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every other event type passes through untouched.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    panels::CKeySetControlUI* panel = CapturingPanel(watched);
    if (!panel)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The key comes as a key press, not as some control's shortcut.
        event->accept();
        return true;
    }
    if (IsHookCapturing()) {
        // The hook delivers the key; the window backend learns of it here.
        if (hook_->BackendName() == QLatin1String("window"))
            hook_->Window().FeedEvent(event);
        // Every key event is swallowed while the hook captures, whatever its backend.
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Releases and auto-repeats are swallowed without reaching the sink.
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && sink_)
        sink_(*panel, macros::LinuxKeyCodeFromKeyEvent(*key));
    return true;
}

}  // namespace app
