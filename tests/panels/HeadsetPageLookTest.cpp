// The headset page's own parts (without the main window, the lighting and
// profile panels): every tab at 96 and 192 DPI in English and Chinese, on
// the virtual headset, saved under the build tree
// (screenshots/headset-panels-<tab>-<language>-<dpi>.png); no text may be
// cut off. The whole window's pictures come from the app tests.
#include "HeadsetPanelTestSupport.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>

namespace {

// The fonts the skin names (the main window's table at its sizes).
void AddSkinFonts(ui::CPaintManagerUI& pm) {
    pm.SetDefaultFont(QStringLiteral("Noto Sans"), 14);
    pm.AddFont(7, QStringLiteral("Noto Sans"), 14);
    pm.AddFont(8, QStringLiteral("Noto Sans"), 12);
    pm.AddFont(50, QStringLiteral("Noto Sans"), 18, true);
}

// Single-line texts of `root` that do not fit their control.
QStringList ClippedTexts(ui::CPaintManagerUI& pm, ui::CControlUI* root) {
    QStringList clipped;
    for (ui::CControlUI* c : root->findChildren<ui::CControlUI*>()) {
        const QString cls = c->GetClass();
        if (cls != QLatin1String("LabelUI") && cls != QLatin1String("ButtonUI") &&
            cls != QLatin1String("OptionUI") && cls != QLatin1String("CheckBoxUI"))
            continue;
        if (!c->isVisibleTo(root->window()) || c->GetText().isEmpty() ||
            (c->GetTextStyle() & Qt::TextWordWrap))
            continue;
        const ui::TMargins t = c->GetTextPadding();
        const int need = QFontMetrics(pm.GetFont(c->GetFont())).horizontalAdvance(c->GetText()) +
                         t.left + t.right;
        // Too narrow, or reaching out of the layout around it.
        const auto* parent = dynamic_cast<ui::CControlUI*>(c->parentWidget());
        if (need > c->GetPos().width() + 1 ||
            (parent && c->GetPos().right() > parent->GetPos().right() + 1))
            clipped << c->GetName() + QStringLiteral(": ") + c->GetText();
    }
    return clipped;
}

QString PageXml() {
    QFile f(platform::SkinFolder() + "XML/DeviceXml/re6533device.xml");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(HeadsetPageLook, EveryTabInBothLanguagesAtBothDpis) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots/";
    QDir().mkpath(folder);
    const struct {
        const char* name;
        int tab;
    } tabs[] = {{"lighting", devices::kTabLighting},
                {"equaliser", devices::kTabHeadsetVoice},
                {"voice", devices::kTabVoiceChanger},
                {"surround", devices::kTabVirtualSurround}};
    for (const char* language : {"en", "cn"}) {
        for (int dpi : {96, 192}) {
            ASSERT_TRUE(paneltest::UseHeadsetSkin(language));
            paneltest::RegisterHeadsetPanels();
            devtest::EnsureRegistered();
            devtest::UserFolder user(QStringLiteral("HD"));
            sim::ScopedBus bus(sim::CreateBus(std::vector<sim::Model>{sim::Model::Headset}));
            devtest::Callback callback;
            callback.make = paneltest::MakeHeadsetPanel;
            const QString xml = PageXml();
            ASSERT_FALSE(xml.isEmpty());
            uitest::Host host(xml, QSize(1000, 520) * dpi / 96, dpi, &callback);
            AddSkinFonts(*host.pm);
            auto* d = dynamic_cast<devices::CVelmoraRE6533Device*>(host.root);
            ASSERT_TRUE(d);
            platform::MessageWindow window;
            devtest::ConfigureHeadset(*d, window.Handle());
            ASSERT_EQ(d->OpenConnection(devtest::kHeadsetPath, false), 1);
            ASSERT_EQ(d->OnDeviceOpened(), devices::kDone);
            // Something to look at: the rainbow wave on the ring, a preset
            // of the user's, the voice changer on.
            devices::LightWords w = d->GetLightParams();
            w[0] = 0 | 4 << 8 | 3 << 16;
            w[1] = 1;
            d->SetLightParams(w);
            d->LoadLightState();
            d->SelectEqPreset(13);
            if (auto* eq = host.Find<panels::CVoice6533ControlUI>("Voice6533ControlItem")) {
                for (int b = 0; b < 10; ++b)
                    eq->SetBandValue(b, (b * 7 % 17) - 8);
                eq->SetPresetNameText(language == std::string("en") ? "Late night" : "深夜");
                d->SaveEqPreset();
            }
            host.Find<ui::COptionUI>("magic_enable_option")->Selected(true, false);
            d->ToggleVoiceChanger();
            d->SelectVoice(3);
            testsupport::SpinUntil([] { return false; }, std::chrono::milliseconds(150));
            for (const auto& tab : tabs) {
                d->ShowFunctionTab(tab.tab);
                d->OnLightTimer();
                host.pm->UpdateLayout();
                host.widget->repaint();
                const QString name = QStringLiteral("headset-panels-%1-%2-%3.png")
                                         .arg(tab.name)
                                         .arg(language == std::string("en") ? "en_US" : "zh_CN")
                                         .arg(dpi);
                EXPECT_TRUE(host.widget->grab().save(folder + name)) << name.toStdString();
                EXPECT_EQ(ClippedTexts(*host.pm, host.root), QStringList()) << name.toStdString();
            }
            // The same page on a card that lacks the equaliser and side-tone.
            if (dpi == 96) {
                const auto card = sim::SoundCardOf(bus.Bus());
                card->SetFeatureAvailable(audio::kFeatureEqualiser, false);
                card->SetFeatureAvailable(audio::kFeatureMonitoring, false);
                ASSERT_TRUE(
                    testsupport::SpinUntil([&] { return !d->GetAvailability().monitoring; }));
                d->ShowFunctionTab(devices::kTabHeadsetVoice);
                host.pm->UpdateLayout();
                const QString name = QStringLiteral("headset-panels-equaliser-limited-%1-96.png")
                                         .arg(language == std::string("en") ? "en_US" : "zh_CN");
                EXPECT_TRUE(host.widget->grab().save(folder + name));
                EXPECT_EQ(ClippedTexts(*host.pm, host.root), QStringList()) << name.toStdString();
            }
            d->StopThreads();
        }
    }
}
