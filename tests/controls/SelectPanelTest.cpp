// Rubber-band selection over key buttons.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>

#include "ControlsTestSupport.h"
#include "controls/DeviceKeyButtonUI.h"
#include "controls/SelectPanelUI.h"

namespace {

using controls::CDeviceKeyButtonUI;
using controls::CSelectPanelUI;

// Panel at (0,0) 200x100; key_0 covers x 20..59, y 20..59; key_1 x 100..139.
struct PanelFixture {
    // Builds a 200x100 host whose panel holds two key buttons and one plain Button. The `pos`
    // values are left, top, right and bottom, so key_0 becomes QRect(20,20,40,40), as the band
    // test asserts.
    PanelFixture()
        : host(QStringLiteral(
                   "<CSelectPanelUI name=\"panel\">"
                   "<CDeviceKeyButtonUI name=\"key_0\" float=\"true\" pos=\"20,20,60,60\"/>"
                   "<CDeviceKeyButtonUI name=\"key_1\" float=\"true\" pos=\"100,20,140,60\"/>"
                   "<Button name=\"other\" float=\"true\" pos=\"150,20,190,60\"/>"
                   "</CSelectPanelUI>"),
               QSize(200, 100)) {
        // Lookups return null when a name or type does not match. Every test asserts these
        // pointers before using them.
        panel = host.Find<CSelectPanelUI>(QStringLiteral("panel"));
        k0 = host.Find<CDeviceKeyButtonUI>(QStringLiteral("key_0"));
        k1 = host.Find<CDeviceKeyButtonUI>(QStringLiteral("key_1"));
    }
    // Sends a press, a move to the midpoint, a move to the end and a release. For example, (10,10)
    // to (30,30) passes through (20,20). The band is therefore built from real movement and not
    // from press and release alone.
    void Drag(QPoint from, QPoint to) {
        ctltest::Send(panel, ui::UIEVENT_BUTTONDOWN, from, Qt::LeftButton);
        ctltest::Send(panel, ui::UIEVENT_MOUSEMOVE, (from + to) / 2, Qt::LeftButton);
        ctltest::Send(panel, ui::UIEVENT_MOUSEMOVE, to, Qt::LeftButton);
        ctltest::Send(panel, ui::UIEVENT_BUTTONUP, to);
    }
    // Counts the "click_select_end" notifications sent by the panel. A finished band is expected
    // to produce exactly one, and a click without movement none.
    int Ends() const { return host.recorder.Count(QStringLiteral("click_select_end"), panel); }
    uitest::Host host;
    CSelectPanelUI* panel = nullptr;
    CDeviceKeyButtonUI* k0 = nullptr;
    CDeviceKeyButtonUI* k1 = nullptr;
};

// A drag from `from` to `to` in panel coordinates, with the selection state each key must have
// afterwards.
struct BandCase {
    const char* what;
    QPoint from, to;
    bool select0, select1;
};

class SelectPanelBand : public ::testing::TestWithParam<BandCase> {};

// The band ends one pixel short of the release point, as the real-pointer test shows. So (0,0) to
// (20,90) covers x 0..19 and misses key_0 at x 20. (90,0) to (101,21) covers x 90..100 and y
// 0..20, which overlaps key_1 only at pixel (100,20). The backwards drag is normalised to x
// 50..149 and y 50..89, which reaches both keys.
TEST_P(SelectPanelBand, SelectsByOverlapArea) {
    ctltest::EnsureRegistered();
    PanelFixture f;
    ASSERT_TRUE(f.panel && f.k0 && f.k1);
    ASSERT_EQ(f.k0->GetPos(), QRect(20, 20, 40, 40));
    // Both selected beforehand, so "unselected" is visible too.
    f.k0->SetSelected(true);
    f.k1->SetSelected(true);
    // A key the band misses ends up unselected. The band replaces the earlier selection and does
    // not add to it.
    const BandCase c = GetParam();
    f.Drag(c.from, c.to);
    EXPECT_EQ(f.k0->IsSelected(), c.select0) << c.what;
    EXPECT_EQ(f.k1->IsSelected(), c.select1) << c.what;
    EXPECT_EQ(f.Ends(), 1) << c.what;
    // After the release the panel must be idle again, neither selecting nor waiting to start a
    // band.
    EXPECT_FALSE(f.panel->IsSelecting());
    EXPECT_FALSE(f.panel->IsSelectionPending());
}

INSTANTIATE_TEST_SUITE_P(
    Bands, SelectPanelBand,
    ::testing::Values(BandCase{"over key_0", {10, 10}, {30, 30}, true, false},
                      BandCase{"dragged backwards over both", {150, 90}, {50, 50}, true, true},
                      BandCase{"touching key_0's left edge", {0, 0}, {20, 90}, false, false},
                      BandCase{"touching key_0's right edge", {60, 0}, {100, 90}, false, false},
                      BandCase{"touching key_0's top edge", {0, 5}, {90, 20}, false, false},
                      BandCase{"one pixel into key_1", {90, 0}, {101, 21}, false, true},
                      BandCase{"over no button", {0, 70}, {199, 99}, false, false}));

// A press and release at one point must leave an existing selection alone and report no end.
TEST(SelectPanel, ClickWithoutMovementChangesNothing) {
    ctltest::EnsureRegistered();
    PanelFixture f;
    ASSERT_TRUE(f.panel && f.k0 && f.k1);
    f.k1->SetSelected(true);
    ctltest::Send(f.panel, ui::UIEVENT_BUTTONDOWN, {30, 30}, Qt::LeftButton);
    // Moving to the press point itself gives no band.
    ctltest::Send(f.panel, ui::UIEVENT_MOUSEMOVE, {30, 30}, Qt::LeftButton);  // no distance
    ctltest::Send(f.panel, ui::UIEVENT_BUTTONUP, {30, 30});
    EXPECT_FALSE(f.k0->IsSelected());
    EXPECT_TRUE(f.k1->IsSelected());
    EXPECT_EQ(f.Ends(), 0);
}

// A disabled panel ignores the whole drag.
TEST(SelectPanel, DisabledPanelAndLostReleaseSelectNothing) {
    ctltest::EnsureRegistered();
    PanelFixture f;
    ASSERT_TRUE(f.panel && f.k0);
    f.panel->SetEnabled(false);
    f.Drag({10, 10}, {70, 70});
    EXPECT_FALSE(f.k0->IsSelected());
    EXPECT_EQ(f.Ends(), 0);

    // A press whose release went elsewhere: later bare moves start no band.
    f.panel->SetEnabled(true);
    ctltest::Send(f.panel, ui::UIEVENT_BUTTONDOWN, {10, 10}, Qt::LeftButton);
    // The button state is 0, so no button is held. Moves like this must not start a band from the
    // stale press.
    ctltest::Send(f.panel, ui::UIEVENT_MOUSEMOVE, {70, 70}, 0);
    ctltest::Send(f.panel, ui::UIEVENT_MOUSEMOVE, {90, 90}, 0);
    EXPECT_FALSE(f.panel->IsSelecting());
    EXPECT_FALSE(f.panel->IsSelectionPending());
}

// Drives the panel as a real widget through Qt's test events instead of the UI event path.
TEST(SelectPanel, RealPointerDragSelects) {
    ctltest::EnsureRegistered();
    PanelFixture f;
    ASSERT_TRUE(f.panel && f.k0 && f.k1);
    QTest::mousePress(f.panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseMove(f.panel, QPoint(40, 40));
    QTest::mouseMove(f.panel, QPoint(80, 80));
    QTest::mouseRelease(f.panel, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
    EXPECT_TRUE(f.k0->IsSelected());
    EXPECT_FALSE(f.k1->IsSelected());
    EXPECT_EQ(f.Ends(), 1);
    // Dragging from (5,5) to (80,80) gives QRect(5,5,75,75). Its inclusive corner is (79,79),
    // which reaches key_0 but not key_1 at x 100.
    EXPECT_EQ(f.panel->GetSelectionRect(), QRect(QPoint(5, 5), QPoint(79, 79)));
}

// Records the paint events of one widget and the area they covered.
struct PaintLog : QObject {
    int paints = 0;
    QRegion area;
    // Returns false so that every paint event still reaches the widget. `area` collects the union
    // of all painted regions.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            area += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

TEST(SelectPanel, PaintsItsKeysInOnePassAndKeyRepaintsReachIt) {
    ctltest::EnsureRegistered();
    uitest::Host host(
        QStringLiteral("<CSelectPanelUI name=\"panel\" bkcolor=\"#FF000000\">"
                       "<CDeviceKeyButtonUI name=\"key_0\" float=\"true\" pos=\"20,20,60,60\" "
                       "bkcolor=\"#FFFF0000\" hotbkcolor=\"#FF00FF00\" lightimage=\"light.png\"/>"
                       "<CDeviceKeyButtonUI name=\"key_1\" float=\"true\" pos=\"100,20,140,60\" "
                       "bkcolor=\"#FFFF0000\" hotbkcolor=\"#FF00FF00\" borderround=\"8,8\"/>"
                       "<Button name=\"other\" float=\"true\" pos=\"150,20,190,60\"/>"
                       "</CSelectPanelUI>"),
        QSize(200, 100));
    // Registers a 40x40 white image under the name key_0's `lightimage` refers to, so the light
    // has an image to draw.
    ctltest::AddSolidImage(host.pm.get(), QStringLiteral("light.png"), QSize(40, 40), Qt::white);
    auto* panel = host.Find<CSelectPanelUI>(QStringLiteral("panel"));
    auto* k0 = host.Find<CDeviceKeyButtonUI>(QStringLiteral("key_0"));
    auto* k1 = host.Find<CDeviceKeyButtonUI>(QStringLiteral("key_1"));
    auto* other = host.Find<ui::CControlUI>(QStringLiteral("other"));
    ASSERT_TRUE(panel && k0 && k1 && other);
    // Key buttons inside the select panel are drawn by the panel, while the plain Button draws
    // itself.
    EXPECT_TRUE(k0->IsPaintedByParent());
    EXPECT_TRUE(k1->IsPaintedByParent());
    EXPECT_FALSE(other->IsPaintedByParent());
    // Lets the first paints finish before the logs are attached, so they count only what the later
    // steps cause.
    QCoreApplication::processEvents();

    PaintLog panelLog, keyLog;
    panel->installEventFilter(&panelLog);
    k0->installEventFilter(&keyLog);
    // Clears the counters, flushes the frame pacer and waits 30 ms. `keyLog.area` is not cleared,
    // because only its paint count is checked.
    auto frame = [&] {
        panelLog.paints = keyLog.paints = 0;
        panelLog.area = QRegion();
        host.pm->GetFramePacer().Flush();
        QTest::qWait(30);  // the window paints (an update may wait a few ms)
    };

    // A light change: the panel repaints the key, the key gets no paint
    // event of its own, and the window shows the light.
    k0->SetKeyLight(0x0000FF00u, 255, true);  // blue
    frame();
    EXPECT_GE(panelLog.paints, 1);
    EXPECT_TRUE(panelLog.area.contains(k0->geometry()));
    EXPECT_EQ(keyLog.paints, 0);
    // (40,40) is the middle of key_0.
    EXPECT_EQ(host.widget->grab().toImage().pixel(40, 40), qRgb(0, 0, 255));
    // Rounded corners: the panel's black shows outside the round key cap.
    EXPECT_EQ(host.widget->grab().toImage().pixel(100, 20), qRgb(0, 0, 0));
    EXPECT_EQ(host.widget->grab().toImage().pixel(120, 40), qRgb(255, 0, 0));

    // Hover on a key repaints its area through the panel.
    ctltest::Send(k1, ui::UIEVENT_MOUSEENTER, {120, 40});
    frame();
    EXPECT_TRUE(panelLog.area.contains(k1->geometry()));
    EXPECT_EQ(host.widget->grab().toImage().pixel(120, 40), qRgb(0, 255, 0));

    // A key hidden and shown again: its area is repainted each time.
    k1->SetVisible(false);
    // While key_1 is hidden, its middle shows the panel's black.
    frame();
    EXPECT_TRUE(panelLog.area.contains(k1->geometry()));
    EXPECT_EQ(host.widget->grab().toImage().pixel(120, 40), qRgb(0, 0, 0));
    k1->SetVisible(true);
    frame();
    EXPECT_TRUE(panelLog.area.contains(k1->geometry()));

    // A key taken out of the panel (kept alive) paints itself again.
    ASSERT_TRUE(panel->Remove(k0, true));
    EXPECT_FALSE(k0->IsPaintedByParent());
    // Once k0 is out of the panel it paints itself again, so its own widget updates must be
    // enabled.
    EXPECT_TRUE(k0->updatesEnabled());
    panel->removeEventFilter(&panelLog);
    k0->removeEventFilter(&keyLog);
    delete k0;
}

}  // namespace
