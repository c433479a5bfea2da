// Key capture for the key panel through the window itself: while a key
// panel's "keyset_keyboard_text_edit" has the focus in the active window,
// every key pressed there (Tab and Esc included) is taken from the window
// (nothing is typed, no shortcut fires) and handed on by its Linux input
// code. Releases and auto-repeats are taken and do nothing. Nothing is
// ever grabbed: once the focus leaves the edit or the window is no longer
// active, every key goes where it always goes.
#pragma once

#include <QObject>
#include <functional>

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

    // The key panel whose capture edit owns `object` and has the focus in
    // the active window; null otherwise.
    static panels::CKeySetControlUI* CapturingPanel(QObject* object);

    static constexpr char kCaptureEditName[] = "keyset_keyboard_text_edit";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Sink sink_;
    bool installed_ = false;
};

}  // namespace app
