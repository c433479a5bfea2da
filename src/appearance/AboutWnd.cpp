/*
 * Runs the about window, which shows the version and an optional homepage button. At most one
 * window exists at a time, tracked in `g_current`, and ShowAboutWindow raises that window instead
 * of opening a second one. The version line is composed through a hidden probe control: a text id
 * is set on the probe, its text is read back in the current language, and the version is appended.
 * This is redone on each language change.
 */
#include "appearance/AboutWnd.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include "appearance/MsgWnd.h"
#include "ui/UIControl.h"

namespace appearance {

namespace {
// A QPointer becomes null by itself once the window is deleted.
QPointer<CAboutWnd> g_current;
}

// Both texts come from build-time macros, and the homepage text may be empty.
QString AppVersionText() {
    return QStringLiteral(NUVARO_VERSION);
}

QString HomepageUrl() {
    return QStringLiteral(NUVARO_HOMEPAGE);
}

CAboutWnd::CAboutWnd(QString version, QString homepage)
    : m_version(std::move(version)), m_homepage(std::move(homepage)) {}

CAboutWnd::~CAboutWnd() {
    if (g_current == this)
        g_current = nullptr;
}

CAboutWnd* CAboutWnd::Current() {
    return g_current.data();
}

void CAboutWnd::InitWindow() {
    setWindowTitle(QStringLiteral("  "));
    UpdateVersionLine();
    // A homepage button that leads nowhere is not shown.
    if (ui::CControlUI* homepage = m_pm.FindControl(QStringLiteral("homepage_btn")))
        homepage->SetVisible(!m_homepage.isEmpty());
}

void CAboutWnd::UpdateVersionLine() {
    // "text_test" only turns the text id into the current language's text. The label is then taken
    // off resource text so the composed string stands as it is set.
    ui::CControlUI* probe = m_pm.FindControl(QStringLiteral("text_test"));
    ui::CControlUI* label = m_pm.FindControl(QStringLiteral("software_ver_label"));
    if (!probe || !label)
        return;
    probe->SetTextId(QStringLiteral("software_rev_text"));
    label->SetResourceText(false);
    label->SetText(probe->GetText() + m_version);
}

QString CAboutWnd::GetAccessibleTitle() const {
    const ui::CControlUI* caption = m_pm.FindControl(QStringLiteral("about_caption"));
    return caption ? caption->GetText() : QString();
}

QString CAboutWnd::GetVersionLine() const {
    ui::CControlUI* label = m_pm.FindControl(QStringLiteral("software_ver_label"));
    return label ? label->GetText() : QString();
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
    // "homepage_btn" opens the homepage (it shows only when there is one);
    // "menubtn" does nothing; the caption buttons are the base's.
    if (msg.sType == QLatin1String(ui::DUI_MSGTYPE_CLICK) && msg.pSender &&
        msg.pSender->GetName() == QLatin1String("homepage_btn") && !m_homepage.isEmpty()) {
        // The button is hidden when there is no homepage, and the emptiness test guards the click
        // as well.
        QDesktopServices::openUrl(QUrl(m_homepage));
        return;
    }
    WindowImplBase::Notify(msg);
}

ui::LRESULT CAboutWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM, ui::LPARAM, bool& handled) {
    // A language change rebuilds the version line and then lays out and repaints. Other messages
    // are returned as not handled without reaching the base.
    if (msg == kLanguageChangedMessage) {
        UpdateVersionLine();
        m_pm.UpdateLayout();
        m_pm.Invalidate();
        handled = true;
        return 0;
    }
    handled = false;
    return 0;
}

int CAboutWnd::ShowAboutWindow(QWidget* owner, int dpi,
                               const std::function<void(CAboutWnd*)>& opened) {
    // When a window is already open it is raised and 0 is returned, with no second modal loop.
    if (g_current) {
        g_current->raise();
        g_current->activateWindow();
        return 0;
    }
    QPointer<CAboutWnd> wnd = new CAboutWnd();
    g_current = wnd.data();
    wnd->Create(owner, QStringLiteral("  "), ui::UI_WNDSTYLE_DIALOG, ui::UI_WNDSTYLE_EX_TOOLWINDOW);
    // A DPI that is not accepted for dialogs falls back to 96.
    wnd->SetDPI(IsAllowedDialogDpi(dpi) ? dpi : 96);
    wnd->CenterWindow();
    if (opened)
        opened(wnd.data());
    const int code = static_cast<int>(wnd->ShowModal());
    // The window is deleted right after its modal loop, and the destructor clears `g_current`.
    delete wnd.data();
    return code;
}

}  // namespace appearance
