// The keyboard's music lighting as a person sees it: the lighting tab on the
// music effect (29) with its style list, colour targets and colour row, and
// on the external colour (30) with the R/G/B sliders, while levels arrive.
// Saved as pictures under the build tree (screenshots/keyboard-music-<effect>
// -<language>-<dpi>.png), with no single-line text cut off and every music
// control inside the lighting panel.
#include "KeyboardWindowFixture.h"

#include "ui/UICombo.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace devwin;

namespace {

class MusicLightLooks : public KeyboardWindowTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        KeyboardWindowTest::SetUp();
        // A quiet stand-in helper in a lock folder of our own.
        ASSERT_TRUE(runtime.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qputenv("NUVARO_AUDIORECORD", QByteArray(NUVARO_FAKE_AUDIORECORD));
        qputenv("FAKE_AUDIORECORD_MODE", "quiet");
    }
    void TearDown() override {
        KeyboardWindowTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qunsetenv("NUVARO_AUDIORECORD");
        qunsetenv("FAKE_AUDIORECORD_MODE");
    }

    // Levels as the main window hands them on, for `ms`: a falling slope of
    // bars, and peaks for the external colour.
    void FeedLevels(int ms) {
        int32_t bands[25];
        for (int b = 0; b < 25; ++b)
            bands[b] = 2000 - 70 * b;
        const int32_t peaks[6] = {40, 200, 230, 800, 700, 650};
        for (int t = 0; t < ms; t += 20) {
            Keyboard()->SetAudioSpectrum(bands, 25);
            Keyboard()->SetAudioPeaks(peaks, 6);
            QTest::qWait(20);
        }
    }

    // Names of `names` that are hidden or lie outside the lighting panel.
    QStringList OutsideThePanel(std::initializer_list<const char*> names) {
        QStringList outside;
        ui::CControlUI* panel = Kb("LightControlItem");
        if (!panel)
            return {QStringLiteral("LightControlItem")};
        const QRect area = panel->GetPos();
        for (const char* name : names) {
            ui::CControlUI* c = Kb(name);
            if (!c || !c->IsVisible() || !c->isVisibleTo(window.get()) ||
                !area.contains(c->GetPos()))
                outside << QString::fromLatin1(name);
        }
        return outside;
    }

    void Save(const char* effect, const Look& look) {
        window->GetPaintManager().UpdateLayout();
        FeedLevels(300);
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString dir =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(dir);
        const QString file =
            QStringLiteral("%1/keyboard-music-%2-%3-%4.png")
                .arg(dir, QString::fromLatin1(effect), QString::fromLatin1(look.language))
                .arg(look.dpi);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
};

}  // namespace

TEST_P(MusicLightLooks, MusicControlsSitInsideThePanelAndArePictured) {
    const Look look = GetParam();
    Plug({sim::Model::Keyboard});
    app::CMainWnd::Options o;
    o.forcedDpi = look.dpi;
    o.language = QString::fromLatin1(look.language);
    Open(o);
    ASSERT_TRUE(WaitKeyboardReady());
    Click(Kb("deng_Op_tab"));
    auto* effects = KbAs<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_TRUE(effects);

    // The music effect: a style with peaks in colour on a dark blue base.
    ASSERT_TRUE(effects->SelectItem(29, false, true));
    auto* styles = KbAs<ui::CComboUI>("light_combo_audiomodeSelect");
    ASSERT_TRUE(styles);
    styles->SelectItem(6, false, true);
    Save("29", look);
    EXPECT_EQ(OutsideThePanel({"light_combo_audiomodeSelect", "deng_audioColor_Pallet",
                               "deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B",
                               "audio_BkColor_check", "audio_FgColor_check", "Close_bkColor_btn",
                               "deng_7audiocolor_check"})
                  .join(u' ')
                  .toStdString(),
              "");
    EXPECT_EQ(ClippedTexts(Keyboard()).join(u' ').toStdString(), "")
        << "29 " << look.language << " " << look.dpi;

    // The external colour: its sliders instead of the music rows.
    ASSERT_TRUE(effects->SelectItem(30, false, true));
    Save("30", look);
    EXPECT_EQ(
        OutsideThePanel({"R_light_slider", "G_light_slider", "B_light_slider", "R_light_label",
                         "G_light_label", "B_light_label", "music_setting_btn"})
            .join(u' ')
            .toStdString(),
        "");
    EXPECT_FALSE(Kb("light_combo_audiomodeSelect")->isVisibleTo(window.get()));
    EXPECT_EQ(ClippedTexts(Keyboard()).join(u' ').toStdString(), "")
        << "30 " << look.language << " " << look.dpi;
}

INSTANTIATE_TEST_SUITE_P(Looks, MusicLightLooks, kLooks, LookName);
