/*
 * Implements the skinned message box. ShowMessageBox creates the window, then fills the title and
 * text labels, applies the DPI and the button set, lays the box out, centres it and runs it
 * modally. Notify turns the confirm button into close code 1 and the cancel and close buttons into
 * 0. SetTitle and SetText act only on non-empty input, so an empty argument leaves the skin's own
 * text in place.
 */
#include "appearance/MsgWnd.h"

#include <QPointer>

#include "platform/Debug.h"
#include "ui/UIControl.h"
#include "ui/UIResourceManager.h"

namespace appearance {

// The answer comes entirely from the UI library's list of accepted DPIs.
bool IsAllowedDialogDpi(int dpi) {
    return ui::CDPI::IsAccepted(dpi);
}

void CMsgWnd::InitWindow() {
    // Uses the stored DPI, which is 96 until SetMsgDpi changes it.
    m_pm.SetDPI(m_dpi);
    // The window title is taken from the MessageTitle label, or from the base class when the skin
    // has no such label.
    setWindowTitle(GetAccessibleTitle());
}

QString CMsgWnd::GetAccessibleTitle() const {
    const ui::CControlUI* label = m_pm.FindControl(QStringLiteral("MessageTitle"));
    return label ? label->GetText() : ui::WindowImplBase::GetAccessibleTitle();
}

void CMsgWnd::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_CLICK) && msg.pSender) {
        const QString name = msg.pSender->GetName();
        if (name == QLatin1String("confirm_btn")) {
            // ShowMessageBox turns code 1 into its return value of 1.
            Close(1);
            return;
        }
        if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn")) {
            Close(0);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

void CMsgWnd::SetTitle(const QString& title) {
    if (title.isEmpty())
        return;
    ui::CControlUI* label = m_pm.FindControl(QStringLiteral("MessageTitle"));
    if (!label)
        return;
    // Callers pass ids such as "UpdateTiShi": a known id shows its text.
    if (ui::CResourceManager::GetInstance()->HasText(title)) {
        label->SetTextId(title);
    } else {
        // The label is marked as holding literal text rather than a text id before the literal is
        // set.
        label->SetResourceText(false);
        label->SetText(title);
    }
    // The window title follows whatever the label now shows, whether that text was looked up from
    // an id or set literally.
    setWindowTitle(label->GetText());
}

void CMsgWnd::SetText(const QString& text, bool isTextId) {
    if (text.isEmpty())
        return;
    ui::CControlUI* label = m_pm.FindControl(QStringLiteral("MessageText"));
    if (!label)
        return;
    if (isTextId) {
        label->SetTextId(text);
    } else {
        label->SetResourceText(false);
        label->SetText(text);
    }
    // A new text can change the label's size, so the parent is asked to lay out again.
    label->NeedParentUpdate();
}

void CMsgWnd::SetButtons(int buttons) {
    ui::CControlUI* confirm = m_pm.FindControl(QStringLiteral("confirm_btn"));
    ui::CControlUI* cancel = m_pm.FindControl(QStringLiteral("cancel_btn"));
    // Any value other than 0 or 1 matches neither branch and leaves both buttons as the skin has
    // them.
    if (buttons == 0) {
        if (confirm)
            confirm->SetVisible(true);
        if (cancel)
            cancel->SetVisible(false);
    } else if (buttons == 1) {
        if (confirm)
            confirm->SetVisible(true);
        if (cancel)
            cancel->SetVisible(true);
    }
}

int CMsgWnd::SetMsgDpi(int dpi) {
    // A DPI outside the accepted set falls back to 96. For example, 100 is stored and applied as
    // 96.
    if (!IsAllowedDialogDpi(dpi)) {
        platform::DebugLine(QStringLiteral("MSG_WND DPI SET ERROR"));
        dpi = 96;
    }
    m_dpi = dpi;
    SetDPI(dpi);
    return dpi;
}

int ShowMessageBox(QWidget* owner, const QString& title, const QString& text, int dpi,
                   bool textIsId, int buttons) {
    // The QPointer reads null if the window is deleted elsewhere while its modal loop runs.
    QPointer<CMsgWnd> wnd = new CMsgWnd();
    wnd->Create(owner, QStringLiteral("msgwnd"), ui::UI_WNDSTYLE_DIALOG,
                ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    wnd->SetTitle(title);
    wnd->SetText(text, textIsId);
    wnd->SetMsgDpi(dpi);
    wnd->SetButtons(buttons);
    // The layout is updated before CenterWindow so that centring uses the final size.
    wnd->GetPaintManager().UpdateLayout();
    wnd->CenterWindow();
    const int code = static_cast<int>(wnd->ShowModal());
    delete wnd.data();  // null when the owner took it down meanwhile
    // Every code other than 1, including a system close, is reported as 0.
    return code == 1 ? 1 : 0;
}

}  // namespace appearance
