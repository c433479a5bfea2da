// Shared pieces of the panel tests: the shipped lighting panel built in a
// host window with the main window's fonts, registration of every control
// class a device page uses, and a look at the panel's layouts.
#pragma once

#include "UiTestSupport.h"
#include "controls/CustomControls.h"
#include "devices/DeviceControls.h"
#include "panels/LightControlUI.h"
#include "panels/MpDevicePowerUI.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

#include <QFontMetrics>
#include <QStringList>
#include <memory>

namespace paneltest {

inline void EnsureRegistered() {
    static const bool done = [] {
        controls::RegisterCustomControls();
        devices::RegisterDeviceControls();
        panels::RegisterMpDevicePower();
        panels::RegisterLightControl();
        return true;
    }();
    (void)done;
}

// The fonts the skin names (the main window's table at its sizes).
inline void AddSkinFonts(ui::CPaintManagerUI& pm) {
    pm.SetDefaultFont(QStringLiteral("Noto Sans"), 14);
    pm.AddFont(4, QStringLiteral("Noto Sans"), 16);
    pm.AddFont(7, QStringLiteral("Noto Sans"), 14);
    pm.AddFont(8, QStringLiteral("Noto Sans"), 12);
    pm.AddFont(50, QStringLiteral("Noto Sans"), 18, true);
}

// Loads the skin's resource map and a language ("en" or "cn").
inline bool UseSkinLanguage(const char* language) {
    ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
    auto* rm = ui::CResourceManager::GetInstance();
    return rm->LoadResource(QStringLiteral("res.xml")) &&
           rm->LoadLanguageByName(QString::fromLatin1(language));
}

// The shipped lighting panel in a host of its own.
struct LightPanelHost {
    explicit LightPanelHost(int family, int dpi = 96, const char* language = "en",
                            QSize size = QSize(376, 442)) {
        EnsureRegistered();
        UseSkinLanguage(language);
        host = std::make_unique<uitest::Host>(
            QStringLiteral("XML/CustomControlXML/LightControl.xml"), size * dpi / 96, dpi);
        AddSkinFonts(*host->pm);
        panel = dynamic_cast<panels::CLightControlUI*>(host->root);
        if (!panel)
            return;
        panel->SetLightFamily(family);
        // Names like the preset files': ids that exist in the language tables.
        std::vector<QString> names;
        for (int i = 0; i < 32; ++i)
            names.push_back(QStringLiteral("light_mode_steady_text"));
        panel->SetEffectList(names, std::vector<int32_t>(names.size(), 1), 4, 4);
        host->pm->UpdateLayout();
    }
    ui::CControlUI* C(const char* name) const { return host->Find(QString::fromLatin1(name)); }
    template <class T>
    T* As(const char* name) const {
        return host->Find<T>(QString::fromLatin1(name));
    }

    std::unique_ptr<uitest::Host> host;
    panels::CLightControlUI* panel = nullptr;
};

// The main window's way of building a page's lighting panel: the tag
// "LightSetControlUI" stands for the panel's own file.
struct PageCallback : ui::IDialogBuilderCallback {
    ui::CControlUI* CreateControl(const QString& tag) override {
        if (tag.compare(QLatin1String("LightSetControlUI"), Qt::CaseInsensitive) == 0) {
            ui::CDialogBuilder builder;
            return builder.Create(QStringLiteral("XML/CustomControlXML/LightControl.xml"));
        }
        if (ui::CControlUI* c = devices::CreateDeviceControl(tag))
            return c;
        return controls::CreateCustomControl(tag);
    }
};

// Single-line texts of `root` that do not fit their control.
inline QStringList ClippedTexts(ui::CPaintManagerUI& pm, ui::CControlUI* root) {
    QStringList clipped;
    for (ui::CControlUI* c : root->findChildren<ui::CControlUI*>()) {
        const QString cls = c->GetClass();
        if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
            cls != QLatin1String("OptionUI") && cls != QLatin1String("CheckBoxUI"))
            continue;
        if (!c->IsVisible() || !c->isVisibleTo(root->window()) || c->GetText().isEmpty() ||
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

}  // namespace paneltest
