// The mouse page end to end: a person changes DPI stages, stage colours,
// the report rate and pointer options in the real window; the virtual
// mouse's memory and the profile file follow, and a new window shows it all
// again.
#include "DeviceWindowFixture.h"

#include "SimulatedProgram.h"
#include "app/Application.h"
#include "app/MainMessages.h"
#include "devices/mouse/DpiScale.h"

#include <QGuiApplication>
#include <QScreen>

using namespace devwin;

namespace {

constexpr int kStages = 14;  // first byte of the DPI stage records
constexpr int kStageSize = 9;

class MouseEndToEnd : public DeviceWindowTest {
protected:
    void SetUp() override {
        DeviceWindowTest::SetUp();
        Plug({sim::Model::Mouse});
        Open();
        ASSERT_TRUE(WaitMouseReady());
        mouse = MousePage();
    }
    void ShowPerformance() {
        Click("system_Op_tab");
        ASSERT_TRUE(Find("DPI_slider_0")->isVisible());
    }
    std::vector<uint8_t> Stage(const std::vector<uint8_t>& block, int s) {
        return {block.begin() + kStages + s * kStageSize,
                block.begin() + kStages + (s + 1) * kStageSize};
    }
    devices::CVelmoraMouseDevice* mouse = nullptr;
};

}  // namespace

TEST_F(MouseEndToEnd, DraggingStageTwoWritesTheStageBlockAndTheProfile) {
    ShowPerformance();
    auto* slider = FindAs<ui::CSliderUI>("DPI_slider_1");
    const int before = slider->GetValue();
    Drag(slider, 0.6);
    const int index = slider->GetValue();
    ASSERT_NE(index, before);
    // The edit shows the DPI of the index on the mouse's own scale.
    EXPECT_EQ(FindAs<ui::CEditUI>("DPI_edit_1")->GetText(),
              QString::number(mouse->GetDpiScale().DpiOfIndex(index)));
    // Profile and device agree on all five stage records, the second one
    // holding the new index.
    const Json::Value stages = MouseProfile()["DPIStages"]["StageDPIs"];
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[1]["StageDPIX"].asInt(), index);
    EXPECT_EQ(stages[1]["StageDPIY"].asInt(), index);
    std::vector<uint8_t> expected;
    for (const Json::Value& s : stages) {
        const std::vector<uint8_t> b = StageBytes(s);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    ASSERT_TRUE(WaitBlock([&](const std::vector<uint8_t>& block) {
        return std::vector<uint8_t>(block.begin() + 14, block.begin() + 59) == expected;
    }));
    // The rest of the block: flag 1 and the screen size in device pixels.
    const std::vector<uint8_t> block = MouseBlock();
    const QSize screen = window->ScreenSizeInDevicePixels();
    EXPECT_FALSE(screen.isEmpty());
    EXPECT_EQ(block[59], 1);
    EXPECT_EQ(block[60] | block[61] << 8, screen.width());
    EXPECT_EQ(block[62] | block[63] << 8, screen.height());
}

TEST_F(MouseEndToEnd, StageColourAndReportRateReachTheDevice) {
    ShowPerformance();
    chosenColour = qRgb(0x11, 0x22, 0x33);
    Click("DPI_color_option_2");
    EXPECT_EQ(Find("DPI_color_option_2")->GetBkColor(), 0xFF112233u);
    ASSERT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        const auto s = Stage(b, 2);
        return s[6] == 0x11 && s[7] == 0x22 && s[8] == 0x33;
    }));
    EXPECT_EQ(MouseProfile()["DPIStages"]["StageDPIs"][2]["StageColorG"].asInt(), 0x22);
    // A cancelled choice changes nothing.
    chosenColour.reset();
    Click("DPI_color_option_2");
    EXPECT_EQ(Find("DPI_color_option_2")->GetBkColor(), 0xFF112233u);

    Click("polling_rate_option_1");
    ASSERT_TRUE(WaitBlock([](const std::vector<uint8_t>& b) { return b[11] == 1; }));
    EXPECT_EQ(MouseProfile()["ReportStages"]["StageActive"].asInt(), 1);
    EXPECT_TRUE(FindAs<ui::COptionUI>("polling_rate_option_1")->IsSelected());
    EXPECT_FALSE(FindAs<ui::COptionUI>("polling_rate_option_3")->IsSelected());
}

TEST_F(MouseEndToEnd, StagesAreEnabledAndDisabledButTheLastOneStays) {
    ShowPerformance();
    const int current = mouse->GetCurrentDpiStage();
    // Every stage but the one in use is switched off, one by one.
    for (int s = 0; s < 5; ++s) {
        if (s == current)
            continue;
        const QByteArray name = QStringLiteral("DPI_enable_check_%1").arg(s).toLatin1();
        Click(name.constData());
        EXPECT_FALSE(FindAs<ui::COptionUI>(name.constData())->IsSelected()) << s;
        EXPECT_FALSE(
            Find(QStringLiteral("DPI_layout_%1").arg(s).toLatin1().constData())->IsEnabled());
    }
    ASSERT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        for (int s = 0; s < 5; ++s)
            if (Stage(b, s)[0] != (s == current ? 1 : 0))
                return false;
        return true;
    }));
    // The last enabled stage cannot be clicked off.
    auto* last = FindAs<ui::COptionUI>(
        QStringLiteral("DPI_enable_check_%1").arg(current).toLatin1().constData());
    EXPECT_TRUE(last->IsSelected());
    EXPECT_FALSE(last->IsEnabled());
    QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, last->rect().center());
    EXPECT_TRUE(last->IsSelected());
    // Switched on again, a stage reaches the device and the profile.
    const int other = (current + 1) % 5;
    Click(QStringLiteral("DPI_enable_check_%1").arg(other).toLatin1().constData());
    ASSERT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) { return Stage(b, other)[0] == 1; }));
    EXPECT_EQ(MouseProfile()["DPIStages"]["StageDPIs"][other]["StageActive"].asInt(), 1);
    EXPECT_TRUE(last->IsEnabled() || mouse->GetCurrentDpiStage() == current);
}

TEST_F(MouseEndToEnd, SelectingAStageMakesItTheOneInUse) {
    ShowPerformance();
    Click("DPI_select_check_3");
    ASSERT_TRUE(WaitBlock([](const std::vector<uint8_t>& b) { return b[12] == 3; }));
    EXPECT_EQ(MouseProfile()["DPIStages"]["StageActive"].asInt(), 3);
    EXPECT_FALSE(Find("DPI_enable_check_3")->IsEnabled());  // in use: stays on
    EXPECT_EQ(FindAs<ui::CSliderUI>("DPI_slider_3")->GetThumbImage(),
              QStringLiteral("Control/SliderBar1_Thumb.png"));
    EXPECT_EQ(FindAs<ui::CSliderUI>("DPI_slider_0")->GetThumbImage(),
              QStringLiteral("Control/SliderBar2_Thumb.png"));
}

TEST_F(MouseEndToEnd, TypedDpiOutsideTheScaleIsKeptInside) {
    ShowPerformance();
    const devices::mouse::DpiScale scale = mouse->GetDpiScale();
    struct Case {
        const char* typed;
        int index;
    } cases[] = {
        {"99999", scale.maxIndex},  // above the largest DPI
        {"50", 0},                  // below the smallest
        {"", 0},                    // nothing typed counts as 0
        {"1600", scale.IndexOfText(QStringLiteral("1600"))},
    };
    for (const Case& c : cases) {
        Type("DPI_edit_4", QString::fromLatin1(c.typed));
        EXPECT_EQ(FindAs<ui::CSliderUI>("DPI_slider_4")->GetValue(), c.index) << c.typed;
        EXPECT_EQ(FindAs<ui::CEditUI>("DPI_edit_4")->GetText(),
                  QString::number(scale.DpiOfIndex(c.index)))
            << c.typed;
        EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
            const auto s = Stage(b, 4);
            return (s[2] | s[3] << 8) == c.index;
        })) << c.typed;
        EXPECT_EQ(MouseProfile()["DPIStages"]["StageDPIs"][4]["StageDPIX"].asInt(), c.index);
    }
}

TEST_F(MouseEndToEnd, PointerOptionsStayInTheProfileOnly) {
    Click("cursor_Op_tab");
    ASSERT_TRUE(Find("pointer_speed_slider")->isVisible());
    const std::vector<uint8_t> blockBefore = MouseBlock();
    Drag(FindAs<ui::CSliderUI>("pointer_speed_slider"), 0.25);
    const int speed = FindAs<ui::CSliderUI>("pointer_speed_slider")->GetValue();
    Click("pointer_precision_check");
    const bool precision = FindAs<ui::COptionUI>("pointer_precision_check")->IsSelected();
    Click("scrolls_page_check");
    EXPECT_TRUE(FindAs<ui::COptionUI>("scrolls_page_check")->IsSelected());
    const Json::Value system = MouseProfile()["SystemStages"];
    EXPECT_EQ(system["MouseSpeed"].asInt(), speed);
    EXPECT_EQ(system["PointerPrecision"].asInt(), precision ? 1 : 0);
    EXPECT_EQ(system["ScorllPage"].asInt(), 1);
    // Changing the lines per notch scrolls by lines again.
    Drag(FindAs<ui::CSliderUI>("scroll_speed_slider"), 0.5);
    EXPECT_FALSE(FindAs<ui::COptionUI>("scrolls_page_check")->IsSelected());
    EXPECT_EQ(MouseProfile()["SystemStages"]["ScorllPage"].asInt(), 0);
    EXPECT_EQ(MouseProfile()["SystemStages"]["WheelScorlllinse"].asInt(),
              FindAs<ui::CSliderUI>("scroll_speed_slider")->GetValue());
    // None of it is written to the mouse.
    QTest::qWait(100);
    EXPECT_EQ(MouseBlock(), blockBefore);
}

TEST_F(MouseEndToEnd, OnDeviceProfileAndDpiChangesRefreshThePage) {
    ShowPerformance();
    sim::VirtualDevice* v = Virtual(sim::DeviceKind::Mouse);
    v->SendUsage(0x1023);  // on-device profile 3
    ASSERT_TRUE(testsupport::SpinUntil([&] { return mouse->GetSettingsCopy()[0] == 3; }));
    v->SendUsage(0x1123);  // profile 3, DPI stage 2
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return FindAs<ui::COptionUI>("DPI_select_check_2")->IsSelected(); }));
    EXPECT_EQ(mouse->GetCurrentDpiStage(), 2);
    EXPECT_EQ(FindAs<ui::CSliderUI>("DPI_slider_2")->GetThumbImage(),
              QStringLiteral("Control/SliderBar1_Thumb.png"));
    EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled());
    EXPECT_EQ(MouseProfile()["DPIStages"]["StageActive"].asInt(), 2);
}

TEST_F(MouseEndToEnd, ANewWindowShowsEverythingAgain) {
    ShowPerformance();
    Drag(FindAs<ui::CSliderUI>("DPI_slider_1"), 0.4);
    const int index = FindAs<ui::CSliderUI>("DPI_slider_1")->GetValue();
    chosenColour = qRgb(0x40, 0x80, 0xC0);
    Click("DPI_color_option_0");
    Click("polling_rate_option_2");
    const int current = mouse->GetCurrentDpiStage();
    const int off = (current + 2) % 5;
    Click(QStringLiteral("DPI_enable_check_%1").arg(off).toLatin1().constData());
    ASSERT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        return b[11] == 2 && Stage(b, off)[0] == 0 && Stage(b, 0)[6] == 0x40;
    }));

    CloseWindow();
    Open();
    ASSERT_TRUE(WaitMouseReady());
    ShowPerformance();
    EXPECT_EQ(FindAs<ui::CSliderUI>("DPI_slider_1")->GetValue(), index);
    EXPECT_EQ(Find("DPI_color_option_0")->GetBkColor(), 0xFF4080C0u);
    EXPECT_TRUE(FindAs<ui::COptionUI>("polling_rate_option_2")->IsSelected());
    EXPECT_FALSE(
        FindAs<ui::COptionUI>(QStringLiteral("DPI_enable_check_%1").arg(off).toLatin1().constData())
            ->IsSelected());
    EXPECT_TRUE(FindAs<ui::COptionUI>(
                    QStringLiteral("DPI_select_check_%1").arg(current).toLatin1().constData())
                    ->IsSelected());
}

TEST_F(MouseEndToEnd, DesktopMouseSettingsOpenOrSayWhyNot) {
    Click("cursor_Op_tab");
    Click("windowdeviceset_1");
    // Either a desktop settings program was started, or a message says
    // none is there.
    EXPECT_EQ(started.size() + messages.size(), 1);
    if (!messages.isEmpty()) {
        EXPECT_EQ(messages.front(), QStringLiteral("message_no_mouse_settings"));
    }
}

// The program as ./scripts/run starts it on a machine with no device: the
// virtual devices stand in, the mouse page shows, and a DPI change there is
// in the virtual mouse's memory as zr7ctl sees it.
TEST(ProgramWithVirtualDevices, ADpiChangeShowsInTheSimulationDump) {
    app::Application application(simprogram::Config(QStringLiteral("DeviceTest")));
    ASSERT_EQ(application.Start(), app::Application::StartResult::Running);
    app::CMainWnd* window = application.MainWindow();
    app::DeviceList& list = window->Devices();
    devices::CVelmoraUSBDevice* mouse = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            mouse = list.FindActiveDevice();
            return window->isVisible() && mouse && mouse->GetFamilyType() == hid::kMouseWired &&
                   mouse->IsLightThreadRunning();
        },
        8000ms));
    window->GetPaintManager().UpdateLayout();
    auto* tab = window->FindControl(QStringLiteral("system_Op_tab"));
    QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, tab->rect().center());
    auto* slider =
        dynamic_cast<ui::CSliderUI*>(window->FindControl(QStringLiteral("DPI_slider_0")));
    ASSERT_TRUE(slider && slider->isVisible());
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider->width() * 3 / 4, slider->height() / 2));
    const int index = slider->GetValue();
    ASSERT_GT(index, 2);

    // Stage 0's X index is bytes 16-17 of block 0: "0010: 02 00 ..." becomes
    // the new index.
    const QString expected = QStringLiteral("0010: %1 %2")
                                 .arg(index & 0xFF, 2, 16, QLatin1Char('0'))
                                 .arg(index >> 8, 2, 16, QLatin1Char('0'));
    QString dump;
    EXPECT_TRUE(testsupport::SpinUntil(
        [&] {
            dump = simprogram::Dump(QStringLiteral("mouse"));
            const qsizetype settings = dump.indexOf(QStringLiteral("[settings]"));
            return settings >= 0 && dump.indexOf(expected, settings) > settings;
        },
        5000ms))
        << dump.toStdString();
    application.Shutdown();
    // The next tests of this program find the skin loaded again.
    ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
}

TEST_F(MouseEndToEnd, AGameEventShowsItsEffectAndThePersonsOwnComesBack) {
    const uint32_t own = mouse->GetLightParams()[0] & 0xFF;
    ASSERT_NE(own, 4u);
    const auto event = [&](int kind, int wParam, int effect) {
        platform::Send(window->GetHWND(), app::Registered().game[std::size_t(kind)],
                       platform::WParam(wParam), effect);
    };
    event(0, 0, 4);  // Game_Start: flash
    EXPECT_EQ(mouse->GetLightParams()[0] & 0xFF, 4u);
    EXPECT_TRUE(window->HasTimer(app::kTimerGameRestore));
    // The block carries the flash effect's id; the profile the effect index.
    const int flashId = mouse->GetPresetLists().effectIds.at(4);
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) { return b[1] == flashId; }));
    EXPECT_EQ(MouseProfile()["LightInfo"]["SelectItem"].asInt(), 4);
    // A second event within the five seconds: its effect shows, the
    // person's own stays the one to come back.
    event(2, 0, 3);  // Game_Kill: steady
    EXPECT_EQ(mouse->GetLightParams()[0] & 0xFF, 3u);
    event(1, 7, 2);  // an unknown wParam changes nothing
    EXPECT_EQ(mouse->GetLightParams()[0] & 0xFF, 3u);
    window->HandleMessage(app::WM_TIMER, app::kTimerGameRestore, 0);
    EXPECT_EQ(mouse->GetLightParams()[0] & 0xFF, own == 0 ? 1u : own);
    EXPECT_FALSE(window->HasTimer(app::kTimerGameRestore));
    EXPECT_EQ(MouseProfile()["LightInfo"]["SelectItem"].asUInt(), own == 0 ? 1u : own);
}

TEST_F(MouseEndToEnd, TheScreenSizeIsWrittenInDevicePixels) {
    // Run once more with QT_SCALE_FACTOR=2 (ctest "app_device_tests_scaled").
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) {
        EXPECT_EQ(screen->devicePixelRatio(), 2.0);
    }
    const QSize device = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    EXPECT_EQ(window->ScreenSizeInDevicePixels(), device);
    ShowPerformance();
    Click("polling_rate_option_0");
    EXPECT_TRUE(WaitBlock([&](const std::vector<uint8_t>& b) {
        return b[11] == 0 && (b[60] | b[61] << 8) == device.width() &&
               (b[62] | b[63] << 8) == device.height();
    }));
}
