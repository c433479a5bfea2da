// The about window (skin "AboutWnd.xml"): the product and its version.
#pragma once

#include <QString>
#include <functional>

#include "ui/UIWindow.h"

namespace appearance {

// The application's version text: the build's project version.
QString AppVersionText();
// The product's homepage when the build names one (empty: none).
QString HomepageUrl();

class CAboutWnd : public ui::WindowImplBase {
public:
    explicit CAboutWnd(QString version = AppVersionText(), QString homepage = HomepageUrl());
    ~CAboutWnd() override;

    QString GetSkinFile() const override { return QStringLiteral("AboutWnd.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam,
                                    bool& handled) override;

    // Fills "software_ver_label": the text of "software_rev_text" (read
    // back through "text_test") followed by the version text.
    void UpdateVersionLine();
    QString GetVersionLine() const;
    // The window is titled "  "; screen readers hear its caption.
    QString GetAccessibleTitle() const override;

    // The open about window, if any (there is at most one).
    static CAboutWnd* Current();
    // Opens it modally over `owner` (800 x 572 at 96 DPI, centred, at `dpi`
    // when it is an accepted dialog DPI); `opened` hears of the window once
    // it exists. When one is already open it is brought forward instead.
    // Returns the close code. The menu item and every caller use this.
    static int ShowAboutWindow(QWidget* owner, int dpi = 96,
                               const std::function<void(CAboutWnd*)>& opened = {});

private:
    QString m_version;
    QString m_homepage;
};

}  // namespace appearance
