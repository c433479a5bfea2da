// The keyboard page as it is shipped: the generated key picture holds each
// key and light once, without overlaps and inside the picture, at 96 and
// 192 DPI; the lighting (custom mode), key and system tabs are saved as
// pictures under the build tree (screenshots/keyboard-<tab>-<language>-
// <dpi>.png) with no single-line text cut off; outdated firmware asks once.
#include "KeyboardWindowFixture.h"

#include "devices/keyboard/KeyboardKeyMap.h"
#include "panels/LightEdits.h"

#include <QCoreApplication>

using namespace devwin;

namespace {

class KeyboardPageLooks : public KeyboardWindowTest, public ::testing::WithParamInterface<Look> {};

}  // namespace

TEST_P(KeyboardPageLooks, KeysSitOnceInsideThePictureAndTheTabsAreSaved) {
    const Look look = GetParam();
    Plug({sim::Model::Keyboard});
    app::CMainWnd::Options o;
    o.forcedDpi = look.dpi;
    o.language = QString::fromLatin1(look.language);
    Open(o);
    ASSERT_TRUE(WaitKeyboardReady());
    devices::CVelmoraKeyboardDevice* k = Keyboard();
    window->GetPaintManager().UpdateLayout();

    // Every key of the key table has one button that is also its light;
    // none overlaps another or leaves the picture.
    ui::CControlUI* picture = k->GetPreviewControl();
    ASSERT_TRUE(picture && picture->isVisible());
    const QRect area = picture->GetPos();
    std::vector<QRect> placed;
    for (int key = 0; key < 170; ++key) {
        const bool hasKey =
            key < devices::keyboard::kUiKeyCount && devices::keyboard::UiKeyTable()[key].present;
        controls::CDeviceKeyButtonUI* button = k->GetKeyButton(key);
        ASSERT_EQ(button != nullptr, hasKey) << key;
        if (!button)
            continue;
        EXPECT_EQ(k->GetLightControl(key), button) << key;
        const QRect r = button->GetPos();
        EXPECT_TRUE(area.contains(r)) << key;
        for (const QRect& other : placed)
            ASSERT_FALSE(r.intersects(other)) << key;
        placed.push_back(r);
    }

    // The custom mode with a few painted keys, then each tab.
    panels::EffectSelected(*k, devices::CVelmoraKeyboardDevice::kEffectCustom);
    panels::ColourChosen(*k, 0xFF19C6E6u, false);
    for (int key : {0, 22, 43, 64, 85, 108})
        k->SetKeyColor(key);
    QTest::qWait(300);
    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    struct Tab {
        const char* option;
        const char* name;
    } tabs[] = {{"deng_Op_tab", "lighting"},
                {"key_Op_tab", "keys"},
                {"macro_Op_tab", "macros"},
                {"system_Op_tab", "system"}};
    for (const Tab& tab : tabs) {
        Click(Kb(tab.option));
        if (std::string(tab.name) == "keys")
            Click(Kb("key_64"));
        window->GetPaintManager().UpdateLayout();
        QTest::qWait(100);
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QStringLiteral("%1/keyboard-%2-%3-%4.png")
                .arg(outDir, QString::fromLatin1(tab.name), QString::fromLatin1(look.language))
                .arg(look.dpi);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(ClippedTexts(k), QStringList())
            << tab.name << " " << look.language << " " << look.dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyboardPageLooks, kLooks, LookName);

class KeyboardFirmwareQuestion : public KeyboardWindowTest,
                                 public ::testing::WithParamInterface<std::pair<uint16_t, bool>> {};

TEST_P(KeyboardFirmwareQuestion, AnOutdatedKeyboardAsksOnceAndOkWithoutAnUpgradeProgramSaysSo) {
    const auto [version, asks] = GetParam();
    Plug({sim::Model::Keyboard});
    Virtual(sim::DeviceKind::Keyboard)->SetFirmwareVersion(version);
    Open();
    ASSERT_TRUE(
        testsupport::SpinUntil([&] { return Keyboard() && EntryOf(Keyboard())->IsConnected(); }));
    QTest::qWait(1500);  // several settings reads and status polls
    EXPECT_EQ(messages.count(QStringLiteral("message_text_26")), asks ? 1 : 0);
    // OK was answered; no upgrade program is installed beside the tests.
    EXPECT_EQ(messages.count(QStringLiteral("message_text_updater_missing")), asks ? 1 : 0);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Versions, KeyboardFirmwareQuestion,
                         ::testing::Values(std::pair<uint16_t, bool>{0x0104, true},
                                           std::pair<uint16_t, bool>{0x0105, false}),
                         [](const auto& info) {
                             return std::string(info.param.second ? "Outdated" : "Current");
                         });
