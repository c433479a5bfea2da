// The shipped key and shoot panels built in a host window as the main
// window builds them (its builder callback creates the panel for the root
// tag), with the main window's fonts and a language of the skin; and
// screenshots of a host under the build tree.
#pragma once

#include "UiTestSupport.h"
#include "controls/CustomControls.h"
#include "panels/KeySetControlUI.h"
#include "panels/ShootControlUI.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QStringList>
#include <memory>

namespace paneltest {

// What the main window's builder callback does for the panels' root tags.
struct PanelCallback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (tag.compare(QLatin1String("KeySetControl"), Qt::CaseInsensitive) == 0)
            return new panels::CKeySetControlUI();
        if (tag.compare(QLatin1String("ShootControl"), Qt::CaseInsensitive) == 0)
            return new panels::CShootControlUI();
        return nullptr;
    }
};

inline void EnsureControlsRegistered() {
    static const bool done = [] {
        controls::RegisterCustomControls();
        return true;
    }();
    (void)done;
}

// The main window's font table at its sizes.
inline void AddMainFonts(ui::CPaintManagerUI& pm) {
    pm.SetDefaultFont(QStringLiteral("Noto Sans"), 14);
    pm.AddFont(2, QStringLiteral("Noto Sans"), 18);
    pm.AddFont(4, QStringLiteral("Noto Sans"), 16);
    pm.AddFont(7, QStringLiteral("Noto Sans"), 14);
    pm.AddFont(8, QStringLiteral("Noto Sans"), 12);
}

// Loads the skin's resource map and a language ("en" or "cn").
inline bool UseLanguage(const char* language) {
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    return rm->LoadResource(QStringLiteral("res.xml")) &&
           rm->LoadLanguageByName(QString::fromLatin1(language));
}

template <class Panel>
struct PanelHost {
    PanelHost(const char* file, QSize size, int dpi, const char* language) {
        EnsureControlsRegistered();
        UseLanguage(language);
        host = std::make_unique<uitest::Host>(QString::fromLatin1(file), size * dpi / 96, dpi,
                                              &callback);
        AddMainFonts(*host->pm);
        panel = dynamic_cast<Panel*>(host->root);
        host->pm->UpdateLayout();
    }
    ui::CControlUI* C(const char* name) const { return host->Find(QString::fromLatin1(name)); }
    template <class T>
    T* As(const char* name) const {
        return host->Find<T>(QString::fromLatin1(name));
    }
    void Layout() const { host->pm->UpdateLayout(); }

    PanelCallback callback;
    std::unique_ptr<uitest::Host> host;
    Panel* panel = nullptr;
};

// Single-line texts of `root` that do not fit their control.
inline QStringList ClippedTexts(ui::CPaintManagerUI& pm, ui::CControlUI* root) {
    QStringList clipped;
    for (ui::CControlUI* c : root->findChildren<ui::CControlUI*>()) {
        const QString cls = c->GetClass();
        if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
            cls != QLatin1String("OptionUI") && cls != QLatin1String("CheckBoxUI"))
            continue;
        if (!c->isVisibleTo(root) || c->GetText().isEmpty() ||
            (c->GetTextStyle() & Qt::TextWordWrap))
            continue;
        const ui::TMargins t = c->GetTextPadding();
        const int need = QFontMetrics(pm.GetFont(c->GetFont())).horizontalAdvance(c->GetText()) +
                         t.left + t.right;
        if (need > c->GetPos().width() + 1)
            clipped << c->GetName() + QStringLiteral(": ") + c->GetText();
    }
    return clipped;
}

// Saves what the host shows as build/screenshots/<name>.png and returns the
// path.
inline QString SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

}  // namespace paneltest
