// The key button: light image tinted with the light colour at the light
// level, key marks, "dbclick".
#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"

namespace {

using controls::CDeviceKeyButtonUI;

// Builds a 100x40 black layout holding a 40x40 key and a trailing control. Every image named in
// the markup gets a solid image, so rendered colours identify their source: white light, a yellow
// set mark at 0 to 10, and a magenta unset mark at 30 to 40.
struct KeyFixture {
    KeyFixture()
        : host(QStringLiteral("<HorizontalLayout bkcolor=\"#000000\">"
                              "<CDeviceKeyButtonUI name=\"k\" width=\"40\" height=\"40\" "
                              "lightimage=\"light.png\" "
                              "keysetimage=\"file='mark.png' dest='0,0,10,10'\" "
                              "keyunsetimage=\"file='unset.png' dest='30,30,40,40'\" "
                              "gmnametextcolor=\"#12345\"/>"
                              "<Control/></HorizontalLayout>"),
               QSize(100, 40)) {
        ctltest::AddSolidImage(host.pm.get(), QStringLiteral("light.png"), QSize(40, 40),
                               Qt::white);
        ctltest::AddSolidImage(host.pm.get(), QStringLiteral("mark.png"), QSize(10, 10),
                               QColor(255, 255, 0));
        ctltest::AddSolidImage(host.pm.get(), QStringLiteral("unset.png"), QSize(10, 10),
                               QColor(255, 0, 255));
        key = host.Find<CDeviceKeyButtonUI>(QStringLiteral("k"));
    }
    uitest::Host host;
    CDeviceKeyButtonUI* key = nullptr;
};

TEST(DeviceKeyButton, DefaultsAndAttributes) {
    ctltest::EnsureRegistered();
    KeyFixture f;
    ASSERT_NE(f.key, nullptr);
    EXPECT_EQ(f.key->GetClass(), QStringLiteral("DeviceKeyButton"));
    EXPECT_FALSE(f.key->IsLightOn());
    // The default colour 255 is red, since red sits in the lowest byte of the colour word.
    EXPECT_EQ(f.key->GetLightColour(), 255u);
    EXPECT_EQ(f.key->GetLightLevel(), 200);
    EXPECT_TRUE(f.key->IsKeySetImageHidden());
    EXPECT_TRUE(f.key->IsKeyUnsetImageHidden());
    EXPECT_FALSE(f.key->IsAssigned());
    EXPECT_FALSE(f.key->IsSelected());
    EXPECT_EQ(f.key->GetLightImage(), QStringLiteral("light.png"));
    // "gmnametextcolor" is accepted and changes nothing (not the text colour).
    EXPECT_EQ(f.key->GetTextColor(), 0u);
    // Nothing but the background: light off, marks hidden.
    const QImage img = ctltest::Render(f.key);
    // (20,20) lies under the light and (5,5) under the set mark. Black at both shows that neither
    // is drawn.
    EXPECT_EQ(img.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
}

TEST(DeviceKeyButton, LightIsTintedWithItsColourAtItsLevel) {
    ctltest::EnsureRegistered();
    KeyFixture f;
    ASSERT_NE(f.key, nullptr);
    // Colour word red | blue << 8 | green << 16: pure blue, full level.
    f.key->SetKeyLight(0x0000FF00u, 255, true);
    EXPECT_EQ(ctltest::Render(f.key).pixel(20, 20), qRgb(0, 0, 255));
    // Green in byte 2, at half level over black.
    f.key->SetKeyLight(0x00FF0000u, 128, true);
    // White tinted green at level 128 over black should give about 128 green; the tolerance of 2
    // allows for rounding in blending.
    const QRgb half = ctltest::Render(f.key).pixel(20, 20);
    EXPECT_EQ(qRed(half), 0);
    EXPECT_NEAR(qGreen(half), 128, 2);
    EXPECT_EQ(qBlue(half), 0);
    // Level 0 or the switch off shows no light.
    f.key->SetKeyLight(0x000000FFu, 0, true);
    EXPECT_EQ(ctltest::Render(f.key).pixel(20, 20), qRgb(0, 0, 0));
    f.key->SetKeyLight(0x000000FFu, 255, false);
    EXPECT_EQ(ctltest::Render(f.key).pixel(20, 20), qRgb(0, 0, 0));
    // Byte 0 (0x11) becomes red, byte 1 (0x22) blue and byte 2 (0x33) green, with opaque alpha
    // added.
    EXPECT_EQ(CDeviceKeyButtonUI::LightColourToArgb(0x00332211u), 0xFF113322u);
}

TEST(DeviceKeyButton, ALightChangeIsRepaintedWithTheNextFrameOnly) {
    ctltest::EnsureRegistered();
    KeyFixture f;
    ASSERT_NE(f.key, nullptr);
    // Flushing first clears the repaints requested while the host was built, so each step counts
    // only its own.
    ui::CFramePacer& pacer = f.host.pm->GetFramePacer();
    pacer.Flush();
    struct Step {
        std::uint32_t colour;
        int level;
        bool show;
        int pending;  // a repaint waits for the next frame
    } steps[] = {
        {0x0000FF00u, 255, true, 1},  // switched on
        {0x0000FF00u, 255, true, 0},  // the same light again: nothing to paint
        {0x000000FFu, 255, true, 1},  // new colour
        {0x000000FFu, 90, true, 1},   // new level
        {0x00FFFFFFu, 10, false, 1},  // switched off
        {0x00123456u, 20, false, 0},  // off stays off, whatever the colour
    };
    for (const Step& s : steps) {
        f.key->SetKeyLight(s.colour, s.level, s.show);
        // Flushing after every step keeps the counts separate, and the message names the step that
        // failed.
        EXPECT_EQ(pacer.Pending(), s.pending) << std::hex << s.colour << " " << s.level;
        pacer.Flush();
    }
}

TEST(DeviceKeyButton, MarksDrawOverTheLightWhenShown) {
    ctltest::EnsureRegistered();
    KeyFixture f;
    ASSERT_NE(f.key, nullptr);
    f.key->SetKeyLight(0x000000FFu, 255, true);
    f.key->SetKeySetImageHidden(false);
    f.key->SetKeyUnsetImageHidden(false);
    const QImage img = ctltest::Render(f.key);
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 0)) << "key-set mark";
    EXPECT_EQ(img.pixel(35, 35), qRgb(255, 0, 255)) << "key-unset mark";
    // (20,20) is outside both marks, so only the tinted light shows there, and 0xFF is red.
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0)) << "red light";
    // SetAssigned is only read back here; no pixel is checked for it.
    f.key->SetAssigned(true);
    EXPECT_TRUE(f.key->IsAssigned());
}

TEST(DeviceKeyButton, DoubleClickSendsDbclickOnlyWhenEnabled) {
    ctltest::EnsureRegistered();
    KeyFixture f;
    ASSERT_NE(f.key, nullptr);
    // While enabled, one double click at the key's centre records exactly one dbclick from this
    // key.
    QTest::mouseDClick(f.key, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(f.host.recorder.Count(QStringLiteral("dbclick"), f.key), 1);
    f.host.recorder.Clear();
    f.key->SetEnabled(false);
    QTest::mouseDClick(f.key, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Count is called without a sender here, so no control at all may have sent dbclick or click
    // while the key is disabled.
    EXPECT_EQ(f.host.recorder.Count(QStringLiteral("dbclick")), 0);
    EXPECT_EQ(f.host.recorder.Count(QStringLiteral("click")), 0);
}

}  // namespace
