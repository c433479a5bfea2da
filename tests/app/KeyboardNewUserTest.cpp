// The program as ./scripts/run starts it on a machine with no device, met by
// a new user: the virtual devices stand in, the keyboard's entry opens its
// page, which is lit and animated, and a key painted there is in the
// virtual keyboard's memory as `zr7ctl --simulate dump keyboard` shows it.
#include "SimulatedProgram.h"

#include "app/DeviceList.h"
#include "app/DeviceOptionUI.h"
#include "app/MainWnd.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"
#include "profiles/JsonFile.h"
#include "ui/UICombo.h"
#include "ui/UIResourceManager.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The bytes of `region` from offset `at` in a dump ("[name] N bytes", then
// lines "0010: 02 00 ..."); empty when the region or the bytes are missing.
std::vector<uint8_t> DumpBytes(const QString& dump, const QString& region, std::size_t at,
                               std::size_t count) {
    std::vector<uint8_t> bytes;
    bool inRegion = false;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('['))) {
            if (inRegion)
                break;
            inRegion = line.startsWith(QLatin1Char('[') + region + QLatin1Char(']'));
            continue;
        }
        if (!inRegion)
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < parts.size(); ++i)
            bytes.push_back(uint8_t(parts[i].toUInt(nullptr, 16)));
    }
    if (bytes.size() < at + count)
        return {};
    return {bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + count)};
}

void Click(QWidget* c) {
    ASSERT_TRUE(c && c->isVisible());
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
}

}  // namespace

TEST(ProgramWithVirtualDevices, TheKeyboardPageIsAnimatedAndAPaintedKeyShowsInTheDump) {
    app::Application application(simprogram::Config(QStringLiteral("KeyboardTest")));
    ASSERT_EQ(application.Start(), app::Application::StartResult::Running);
    app::CMainWnd* window = application.MainWindow();
    app::DeviceList& list = window->Devices();
    devices::CVelmoraKeyboardDevice* keyboard = nullptr;
    app::CDeviceOptionUI* entry = nullptr;
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            for (devices::CVelmoraUSBDevice* d : list.AllDevices())
                if (auto* k = dynamic_cast<devices::CVelmoraKeyboardDevice*>(d))
                    keyboard = k;
            entry = keyboard ? list.Entry(list.EntryIndexOf(keyboard)) : nullptr;
            return window->isVisible() && entry && entry->IsConnected() &&
                   keyboard->IsLightThreadRunning() && keyboard->HasSettingsOfThisConnection();
        },
        8000ms));

    // The person picks the keyboard in the device list: its page shows, lit
    // and moving.
    window->GetPaintManager().UpdateLayout();
    Click(window->GetPaintManager().FindSubControlByName(entry, QStringLiteral("device_select")));
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] { return list.FindActiveDevice() == keyboard && keyboard->isVisible(); }, 3000ms));
    const uint64_t updates = keyboard->PreviewUpdates();
    EXPECT_TRUE(
        testsupport::SpinUntil([&] { return keyboard->PreviewUpdates() >= updates + 5; }, 3000ms))
        << "the keyboard page's lights do not move";
    const QString outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(outDir);
    window->grab().save(outDir + QStringLiteral("/keyboard-new-user.png"));

    // The custom mode from the effect list, then a click on A paints it with
    // the fixed colour.
    window->GetPaintManager().UpdateLayout();
    auto* effects = dynamic_cast<ui::CComboUI*>(
        keyboard->FindPageControl(QStringLiteral("light_combo_modeSelect")));
    ASSERT_TRUE(effects);
    effects->SelectItem(devices::CVelmoraKeyboardDevice::kEffectCustom, false, true);
    ASSERT_EQ(keyboard->KeyboardEngine().GetLightState().effect,
              devices::CVelmoraKeyboardDevice::kEffectCustom);
    constexpr int kKeyA = 64;
    const uint8_t led = keyboard->Maps()->ledPosition[kKeyA];
    ASSERT_NE(led, 0xFF);
    const std::size_t at = std::size_t(keyboard->GetCustomSlot()) * 384 + 3 * std::size_t(led);
    const Json::Value light =
        profiles::readjsonFile(keyboard->GetProfilePath())["Device"][0]["LightInfo"];
    const std::vector<uint8_t> fixed = {uint8_t(light["Red"].asInt()),
                                        uint8_t(light["Green"].asInt()),
                                        uint8_t(light["Blue"].asInt())};
    ASSERT_NE(
        DumpBytes(simprogram::Dump(QStringLiteral("keyboard")), QStringLiteral("colors"), at, 3),
        fixed)
        << "A already has the colour";
    window->GetPaintManager().UpdateLayout();
    Click(keyboard->GetKeyButton(kKeyA));

    QString dump;
    EXPECT_TRUE(testsupport::SpinUntil(
        [&] {
            dump = simprogram::Dump(QStringLiteral("keyboard"));
            return DumpBytes(dump, QStringLiteral("colors"), at, 3) == fixed;
        },
        5000ms))
        << dump.toStdString();
    application.Shutdown();
    // The next tests of this program find the skin loaded again.
    ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml"));
}
