// How the device pages look: the mouse page's tabs and its panels' states
// (a key chosen, the gun key, the recoil pattern panel, the profile menu)
// and the headset page's tabs rendered at 96 and 192 DPI in English and
// Chinese and saved under the build tree
// (screenshots/<mouse|headset>-<state>-<language>-<dpi>.png), with no
// single-line text cut off and no skin complaint; the other models' pages with their name
// and picture.
#include "DeviceWindowFixture.h"

#include "app/MainMessages.h"
#include "ui/UICombo.h"

#include <QCoreApplication>
#include <QImage>

using namespace devwin;

namespace {

// Parameterised fixture over `Look`. Through `INSTANTIATE_TEST_SUITE_P` below, each `TEST_P` runs
// once for each of the four `kLooks` entries, and `LookName` names each run, for example
// "zh_CN_192".
class DevicePageLooks : public DeviceWindowTest, public ::testing::WithParamInterface<Look> {};

}  // namespace

TEST_P(DevicePageLooks, MouseTabsAreSavedAndNothingIsCutOff) {
    const Look look = GetParam();
    Plug({sim::Model::Mouse});
    QStringList lines;
    // Only debug lines that begin with "UI:" are kept. The sink writes into the local `lines` by
    // reference, so it is cleared before `lines` is compared at the end of the test.
    platform::SetDebugSink([&](const QString& l) {
        if (l.startsWith(QLatin1String("UI:")))
            lines << l;
    });
    app::CMainWnd::Options o;
    o.forcedDpi = look.dpi;
    o.language = QString::fromLatin1(look.language);
    Open(o);
    ASSERT_TRUE(WaitMouseReady());
    // Waits for the DPI-apply timer to be gone, so the forced DPI has been applied before the
    // window's size is checked and screenshots are taken.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(app::kTimerApplyDpi); }));
    const ui::CPaintManagerUI& pm = window->GetPaintManager();
    // Open creates the window at 1000×640. This expects those same numbers after they pass through
    // the paint manager's `Scale` for the forced DPI.
    EXPECT_EQ(window->size(), QSize(pm.Scale(1000), pm.Scale(640)));
    // Battery polled and lights lit before the pictures are taken.
    QTest::qWait(400);

    // The folder sits beside the test binary's folder. `mkpath` creates it when missing and also
    // succeeds when it already exists.
    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    struct Tab {
        const char* option;
        const char* name;
    } tabs[] = {{"deng_Op_tab", "lighting"},
                {"key_Op_tab", "buttons"},
                {"cursor_Op_tab", "pointer"},
                {"system_Op_tab", "performance"}};
    // Tabs are found by name across the whole window. The layout is updated before the grab so the
    // panel a click has just shown has its positions. For example, lighting at 96 DPI in English
    // saves as "mouse-lighting-en_US-96.png".
    for (const Tab& tab : tabs) {
        Click(tab.option);
        window->GetPaintManager().UpdateLayout();
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QStringLiteral("%1/mouse-%2-%3-%4.png")
                .arg(outDir, QString::fromLatin1(tab.name), QString::fromLatin1(look.language))
                .arg(look.dpi);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // On failure, the tab, language and DPI are streamed so the failing look can be told
        // apart.
        EXPECT_EQ(ClippedTexts(window->GetPaintManager().GetRoot()), QStringList())
            << tab.name << " " << look.language << " " << look.dpi;
    }
    // The key panel with a key chosen, the recoil pattern panel and the
    // profile menu.
    devices::CVelmoraMouseDevice* mouse = MousePage();
    // Searches only the mouse's page, not the whole window.
    auto on = [&](const char* name) { return mouse->FindPageControl(QString::fromLatin1(name)); };
    // Saves and checks clipping like the tab loop above, using the panel state's name in place of
    // a tab name.
    auto shot = [&](const char* name) {
        window->GetPaintManager().UpdateLayout();
        const QString file =
            QStringLiteral("%1/mouse-%2-%3-%4.png")
                .arg(outDir, QString::fromLatin1(name), QString::fromLatin1(look.language))
                .arg(look.dpi);
        EXPECT_TRUE(window->grab().toImage().save(file)) << file.toStdString();
        EXPECT_EQ(ClippedTexts(window->GetPaintManager().GetRoot()), QStringList())
            << name << " " << look.language << " " << look.dpi;
    };
    Click(on("key_Op_tab"));
    Click(on("key_4"));
    ASSERT_TRUE(on("keyset_layout")->IsVisible());
    shot("key-chosen");
    auto* functions = dynamic_cast<ui::CComboUI*>(on("keyset_function_combo"));
    // The loop does not stop at the first match, so it selects every item whose user data is 10.
    for (int i = 0; i < functions->GetCount(); ++i)
        if (functions->GetItemAt(i)->GetUserData().toInt() == 10)  // the gun key
            functions->SelectItem(i, false, true);
    shot("gun-key");
    // Opens the recoil pattern panel. `ShootControlItem` must be visible before it is shot.
    Click(on("keyset_shoot_edit_btn"));
    ASSERT_TRUE(on("ShootControlItem")->isVisible());
    shot("shoot");
    // Going back and showing the lighting tab comes before the profile strip is opened.
    Click(on("shoot_back_btn"));
    Click(on("deng_Op_tab"));
    Click(on("profile_fun_spread_btn"));
    ASSERT_TRUE(on("profile_menu_layout")->isVisible());
    shot("profile-menu");
    // With the strip open every function tab still shows whole.
    EXPECT_LE(on("system_Op_tab")->GetPos().right(), on("DeviceProfileItem")->GetPos().right())
        << look.language << " " << look.dpi;
    // A second click on the same button closes the strip again.
    Click(on("profile_fun_spread_btn"));

    // The side view too.
    Click("deng_Op_tab");
    // The option is found by name across the whole window. The saved picture's result is not
    // checked, and no clipping check is made for this view.
    Click("mouse_device_seting_option_1");
    EXPECT_TRUE(Find("light_0_3")->isVisible());
    window->grab().toImage().save(QStringLiteral("%1/mouse-side-%2-%3.png")
                                      .arg(outDir, QString::fromLatin1(look.language))
                                      .arg(look.dpi));
    platform::SetDebugSink({});
    EXPECT_EQ(lines, QStringList());
}

TEST_P(DevicePageLooks, HeadsetTabsAreSavedAndNothingIsCutOff) {
    const Look look = GetParam();
    Plug({sim::Model::Headset});
    QStringList lines;
    platform::SetDebugSink([&](const QString& l) {
        if (l.startsWith(QLatin1String("UI:")))
            lines << l;
    });
    app::CMainWnd::Options o;
    o.forcedDpi = look.dpi;
    o.language = QString::fromLatin1(look.language);
    Open(o);
    // `headset` is reassigned on every spin, so after success it holds the page that was connected
    // with its light thread running.
    devices::CVelmoraUSBDevice* headset = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil([&] {
        headset = Page(hid::kHeadset);
        return headset && EntryOf(headset)->IsConnected() && headset->IsLightThreadRunning();
    }));
    ASSERT_TRUE(testsupport::SpinUntil([&] { return !window->HasTimer(app::kTimerApplyDpi); }));
    QTest::qWait(400);  // lights lit before the pictures are taken

    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    struct Tab {
        const char* option;
        const char* name;
    } tabs[] = {{"deng_Op_tab", "lighting"},
                {"6533_voice_Op_tab", "equaliser"},
                {"magic_Op_tab", "voice"},
                {"Virtual7.1_Op_tab", "surround"}};
    for (const Tab& tab : tabs) {
        // The other models' pages hold tabs of the same names.
        Click(headset->FindPageControl(QString::fromLatin1(tab.option)));
        window->GetPaintManager().UpdateLayout();
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QStringLiteral("%1/headset-%2-%3-%4.png")
                .arg(outDir, QString::fromLatin1(tab.name), QString::fromLatin1(look.language))
                .arg(look.dpi);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(ClippedTexts(window->GetPaintManager().GetRoot()), QStringList())
            << tab.name << " " << look.language << " " << look.dpi;
    }
    platform::SetDebugSink({});
    EXPECT_EQ(lines, QStringList());
}

// Runs the suite for each entry of `kLooks`, with run names built by `LookName`.
INSTANTIATE_TEST_SUITE_P(Looks, DevicePageLooks, kLooks, LookName);

// Uses the plain fixture with its default `Open` options, with three models plugged in at once.
TEST_F(DeviceWindowTest, OtherModelPagesShowTheirNameAndPicture) {
    Plug({sim::Model::Keyboard, sim::Model::Mousepad, sim::Model::Headset});
    Open();
    const QString outDir =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(outDir);
    struct Model {
        int family;
        const char* title;
        const char* picture;
        const char* file;
    } models[] = {{hid::kKeyboardWired, "kb_page_title", "kb_picture", "keyboard"},
                  {hid::kMousepad, "mp_page_title", "mousepad_device_key_light", "mousepad"},
                  {hid::kHeadset, "hs_page_title", "re6533_device_key_light", "headset"}};
    for (const Model& m : models) {
        devices::CVelmoraUSBDevice* page = nullptr;
        // Waits until each family has a page whose device-list entry is connected. `m.file` names
        // the model on failure.
        ASSERT_TRUE(testsupport::SpinUntil([&] {
            page = Page(m.family);
            return page && EntryOf(page)->IsConnected();
        })) << m.file;
        // Shows the page by clicking the "device_select" control inside that page's entry in the
        // device list.
        Click(window->GetPaintManager().FindSubControlByName(EntryOf(page), "device_select"));
        ASSERT_TRUE(page->isVisible()) << m.file;
        ui::CControlUI* title = page->FindPageControl(QString::fromLatin1(m.title));
        ASSERT_TRUE(title && title->isVisible()) << m.file;
        EXPECT_FALSE(title->GetText().isEmpty());
        ui::CControlUI* picture = page->FindPageControl(QString::fromLatin1(m.picture));
        ASSERT_TRUE(picture && picture->isVisible()) << m.file;
        // The picture counts as shown only if it has a background image set.
        EXPECT_FALSE(picture->GetBkImage().isEmpty());
        window->grab().toImage().save(
            QStringLiteral("%1/%2-page.png").arg(outDir, QString::fromLatin1(m.file)));
    }
}
