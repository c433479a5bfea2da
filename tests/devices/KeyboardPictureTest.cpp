// The generated key picture of the keyboard page: every key of the UI key
// table once as key and light, wide keys only over cells without a key, no
// two buttons overlapping, all inside the picture at 96 and 192 DPI, and
// bound by the keyboard device.
#include "KeyboardPicture.h"
#include "KeyboardTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/light/KeyboardTables.h"

#include <gtest/gtest.h>
#include <set>

using namespace devices::keyboard;

namespace {

// A key has a button only when it lies inside the UI key table and is marked present there.
bool KeyHasButton(int key) {
    return key >= 0 && key < kUiKeyCount && UiKeyTable()[std::size_t(key)].present;
}

}  // namespace

// PlaceKeys must place each present key exactly once, 122 in all. Each cell that a span covers
// must belong to the key itself or hold no button. Key 108 starts at column 5 and spans 5 cells.
TEST(KeyboardPicture, EveryKeyOnceAndWideKeysOnlyOverEmptyCells) {
    const keyboard_picture::Geometry g;
    const auto placed = keyboard_picture::PlaceKeys(g);
    std::set<int> keys;
    for (const auto& p : placed)
        EXPECT_TRUE(keys.insert(p.key).second) << p.key;
    for (int k = 0; k < kUiKeyCount; ++k)
        EXPECT_EQ(keys.count(k), KeyHasButton(k) ? 1u : 0u) << k;
    EXPECT_EQ(placed.size(), 122u);
    for (const auto& p : placed) {
        for (int c = p.column; c < p.column + p.span; ++c) {
            const int there = light::KeyAt(c, p.row);
            EXPECT_TRUE(there == p.key || !KeyHasButton(there))
                << "key " << p.key << " covers the cell of key " << there;
        }
    }
    const auto space =
        std::find_if(placed.begin(), placed.end(), [](const auto& p) { return p.key == 108; });
    ASSERT_NE(space, placed.end());
    EXPECT_EQ(space->column, 5);
    EXPECT_EQ(space->span, 5);
}

class KeyboardPictureOnPage : public ::testing::TestWithParam<int> {};

// Builds a device whose select panel comes from the generated picture XML, then initialises its
// page with 170 keys and lights. Each present key must have a button that also serves as its light
// control, carries the tooltip, lies inside the panel and overlaps no earlier button.
TEST_P(KeyboardPictureOnPage, ButtonsDoNotOverlapStayInsideAndAreBound) {
    devtest::EnsureRegistered();
    const keyboard_picture::Geometry g;
    const QString xml = QStringLiteral("<VelmoraKeyboardDevice>%1</VelmoraKeyboardDevice>")
                            .arg(keyboard_picture::SelectPanelXml(g, "tooltip=\"k\""));
    devtest::Callback callback;
    // The picture size scales by DPI / 96, so 192 DPI doubles it, and the host gets a 40-pixel
    // margin on each axis.
    const QSize size = keyboard_picture::PictureSize(g) * GetParam() / 96;
    uitest::Host host(xml, size + QSize(40, 40), GetParam(), &callback);
    auto* device = dynamic_cast<devices::CVelmoraKeyboardDevice*>(host.root);
    ASSERT_TRUE(device);
    device->SetPageXmlPath("XML\\DeviceXml\\keyboarddevice.xml");
    device->SetKeyCount(170);
    device->SetLightCount(170);
    device->InitPage();
    ui::CControlUI* panel = device->GetSelectPanel();
    ASSERT_TRUE(panel);
    const QRect area = panel->GetPos();
    std::vector<QRect> rects;
    for (int k = 0; k < 170; ++k) {
        controls::CDeviceKeyButtonUI* key = device->GetKeyButton(k);
        ASSERT_EQ(key != nullptr, KeyHasButton(k)) << k;
        if (!key)
            continue;
        EXPECT_EQ(device->GetLightControl(k), key) << k;
        EXPECT_EQ(key->GetToolTip(), "k");
        const QRect r = key->GetPos();
        EXPECT_TRUE(area.contains(r)) << k;
        for (const QRect& other : rects)
            ASSERT_FALSE(r.intersects(other)) << k;
        rects.push_back(r);
    }
}

// Runs the page test at 96 and 192 DPI.
INSTANTIATE_TEST_SUITE_P(Dpi, KeyboardPictureOnPage, ::testing::Values(96, 192));
