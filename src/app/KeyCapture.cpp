#include "app/KeyCapture.h"

#include "macros/WindowInputHook.h"
#include "panels/KeySetControlUI.h"
#include "ui/UIEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace app {

KeyCapture::KeyCapture(Sink sink) : sink_(std::move(sink)) {}

KeyCapture::~KeyCapture() {
    Uninstall();
}

void KeyCapture::Install() {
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

panels::CKeySetControlUI* KeyCapture::CapturingPanel(QObject* object) {
    auto* line = qobject_cast<QLineEdit*>(object);
    if (!line || !line->hasFocus() || !line->window()->isActiveWindow())
        return nullptr;
    auto* edit = dynamic_cast<ui::CEditUI*>(line->parentWidget());
    if (!edit || edit->GetLineEdit() != line ||
        edit->GetName() != QLatin1String(kCaptureEditName) || !edit->IsEnabled())
        return nullptr;
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget())
        if (auto* panel = dynamic_cast<panels::CKeySetControlUI*>(w))
            return panel;
    return nullptr;
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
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
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress && !key->isAutoRepeat() && sink_)
        sink_(*panel, macros::LinuxKeyCodeFromKeyEvent(*key));
    return true;
}

}  // namespace app
