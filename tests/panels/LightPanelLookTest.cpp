// The lighting panel as a person sees it: for the mouse, keyboard and
// mousepad, at 96 and 192 DPI, in English and Chinese, no text is clipped
// and nothing the skin names is missing. Each look is saved as a PNG under
// the build tree (screenshots/panels/) for people to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "PanelTestSupport.h"

namespace {

// One screenshot: a light family, the effect shown, the DPI and the skin language ("en" or "cn").
struct LookCase {
    int family;
    int effect;
    int dpi;
    const char* language;
};

class LightPanelLook : public ::testing::TestWithParam<LookCase> {};

QString ShotFolder() {
    // The folder sits next to the test binary's folder and is created when absent; mkpath also
    // succeeds when it already exists.
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots/panels/";
    QDir().mkpath(dir);
    return dir;
}

TEST_P(LightPanelLook, FitsItsTextsAndIsSaved) {
    const LookCase c = GetParam();
    uitest::DebugCapture debug;
    paneltest::LightPanelHost h(c.family, c.dpi, c.language);
    ASSERT_NE(h.panel, nullptr);
    std::vector<QString> names = {"light_mode_wave_text", "light_mode_spectrum_text",
                                  "light_mode_breathing_text", "light_mode_steady_text",
                                  "light_mode_flash_text"};
    // Five real names are padded to 32 rows with the steady text, so the effect list is as long as
    // a large table. Every row is flagged visible, with maxima of 4.
    names.resize(32, QStringLiteral("light_mode_steady_text"));
    h.panel->SetEffectList(names, std::vector<int32_t>(names.size(), 1), 4, 4);
    h.panel->SetSyncAvailable(true);
    // Word 0 holds the effect, brightness 3, speed 2 and direction 1. Word 1 holds colourful 0 and
    // RGB 25/198/230, one byte each, low byte first.
    h.panel->ShowLightParams({uint32_t(c.effect) | 3 << 8 | 2 << 16 | 1u << 24,
                              0 | 25 << 8 | 198 << 16 | 230u << 24, 0, 0});
    h.host->pm->UpdateLayout();
    const QImage shot = h.host->widget->grab().toImage();
    const QString file = QStringLiteral("light_panel_f%1_e%2_%3dpi_%4.png")
                             .arg(c.family)
                             .arg(c.effect)
                             .arg(c.dpi)
                             .arg(QString::fromLatin1(c.language));
    EXPECT_TRUE(shot.save(ShotFolder() + file));
    // The clipped texts are joined into one string so that a failure prints them all next to the
    // file name.
    EXPECT_EQ(paneltest::ClippedTexts(*h.host->pm, h.panel).join(" | ").toStdString(), "")
        << file.toStdString();
    for (const QString& line : debug.lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("UI:"))) << line.toStdString();
}

// The family 1 cases include effects 17, 19 and 29, whose layouts show the zone, custom and music
// rows.
INSTANTIATE_TEST_SUITE_P(Families, LightPanelLook,
                         ::testing::Values(LookCase{2, 2, 96, "en"}, LookCase{2, 2, 192, "en"},
                                           LookCase{2, 2, 96, "cn"}, LookCase{2, 2, 192, "cn"},
                                           LookCase{1, 3, 96, "en"}, LookCase{1, 3, 192, "cn"},
                                           LookCase{1, 29, 96, "en"}, LookCase{1, 29, 96, "cn"},
                                           LookCase{1, 19, 96, "cn"}, LookCase{1, 17, 192, "en"},
                                           LookCase{3, 2, 96, "en"}, LookCase{3, 2, 192, "en"},
                                           LookCase{3, 2, 96, "cn"}, LookCase{3, 2, 192, "cn"}));

}  // namespace
