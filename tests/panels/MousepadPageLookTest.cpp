// The mousepad's page as a person sees it, lit by a virtual mousepad: at 96
// and 192 DPI, in English and Chinese, saved under the build tree
// (screenshots/panels/) with no text clipped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "DeviceTestSupport.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "devices/mousepad/VelmoraMousePadDevice.h"

namespace {

// The DPI of one run sets the host's size and the screenshot's name. The language is loaded from
// the skin before the page is built, so the page's texts are in that language.
struct LookCase {
    int dpi;
    const char* language;
};

class MousepadPageLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(MousepadPageLook, FitsItsTextsAndIsSaved) {
    const LookCase c = GetParam();
    paneltest::EnsureRegistered();
    ASSERT_TRUE(paneltest::UseSkinLanguage(c.language));
    uitest::DebugCapture debug;
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mousepad})};
    paneltest::PageCallback callback;
    // The page's 96-DPI size is scaled by dpi/96, so at 192 DPI the host is 2000x1036. The
    // callback builds the page's lighting panel and device controls the way the main window does.
    uitest::Host host(QStringLiteral("XML/DeviceXml/mousepaddevice.xml"),
                      QSize(1000, 518) * c.dpi / 96, c.dpi, &callback);
    paneltest::AddSkinFonts(*host.pm);
    // The root of the page file must be the mousepad device class; if it is not, the test stops
    // here.
    auto* d = dynamic_cast<devices::CVelmoraMousePadDevice*>(host.root);
    ASSERT_NE(d, nullptr);
    d->SetPageXmlPath(QStringLiteral("XML\\DeviceXml\\mousepaddevice.xml"));
    d->SetLightCount(15);
    d->SetDeviceFolderName(QStringLiteral("MousePad"));
    d->SetIdentity(hid::SupportedDeviceTable()[8]);
    d->SetPresetSetIndex(2);
    d->SetModelFileStem(QStringLiteral("brixel_light"));
    d->InitPage();
    // The connection must report 1 and the device must finish opening before light parameters are
    // sent.
    ASSERT_EQ(d->OpenConnection("sim:mousepad/cable?vid_320f&pid_1004&mi_01&col04", false), 1);
    ASSERT_EQ(d->OnDeviceOpened(), devices::kDone);
    // The rainbow wave, colourful, so every light shows.
    d->SetLightParams({0 | 4 << 8 | 2 << 16, 1 | 255 << 8 | 45 << 16 | 45u << 24, 0, 0});
    d->LoadLightState();
    d->RefreshPage();
    const uint64_t rendered = d->LightRenderCount();
    // Waits for at least three renders after the refresh, so the screenshot shows the running
    // effect and not its first frame.
    ASSERT_TRUE(testsupport::SpinUntil([&] { return d->LightRenderCount() > rendered + 2; }));
    d->OnLightTimer();
    // Layout is brought up to date after the last light tick, so the clipping check measures final
    // positions.
    host.pm->UpdateLayout();
    const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots/panels/";
    QDir().mkpath(dir);
    const QString file = QStringLiteral("mousepad_page_%1dpi_%2.png").arg(c.dpi).arg(c.language);
    EXPECT_TRUE(host.widget->grab().save(dir + file));
    EXPECT_EQ(paneltest::ClippedTexts(*host.pm, host.root).join(" | ").toStdString(), "");
    // Any captured line that starts with "UI:" fails the test, unless it mentions DeviceProfileUI.
    for (const QString& line : debug.lines)
        EXPECT_FALSE(line.startsWith(QLatin1String("UI:")) && !line.contains("DeviceProfileUI"))
            << line.toStdString();
    // The device's threads are stopped before the host, bus and capture above are destroyed at the
    // end of the scope.
    d->StopThreads();
}

INSTANTIATE_TEST_SUITE_P(Dpi, MousepadPageLook,
                         ::testing::Values(LookCase{96, "en"}, LookCase{192, "en"},
                                           LookCase{96, "cn"}, LookCase{192, "cn"}));

}  // namespace
