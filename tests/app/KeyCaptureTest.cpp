// Key capture through the window: keys pressed while the key panel's key
// edit has the focus in the active window reach the panel by Linux code
// and nothing else; elsewhere the keyboard works as always.
#include <gtest/gtest.h>

#include "app/KeyCapture.h"
#include "panels/KeyActionCodes.h"
#include "panels/PanelHost.h"

#include <linux/input-event-codes.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {

using panels::CKeySetControlUI;

struct CaptureRig {
    CaptureRig()
        : capture([this](CKeySetControlUI& panel, int code) {
              codes.push_back(code);
              panel.CaptureKey(code);
          }) {
        host.panel->BindKeyControls();
        host.panel->SetKeyFamily(2);
        host.panel->SetKeyEntry({0, {0x20, 0x00, 0x05}, 0, {0x10, 0x02, 0}});
        quit = new QAction(host.host->widget.get());
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        QObject::connect(quit, &QAction::triggered, [this] { ++quitCount; });
        host.host->widget->addAction(quit);
        otherLine = new QLineEdit(host.host->widget.get());
        otherLine->setGeometry(0, 0, 50, 20);
        otherLine->show();
        capture.Install();
        Activate(host.host->widget.get());
        Line()->setFocus();
    }
    QLineEdit* Line() const {
        return host.As<ui::CEditUI>(app::KeyCapture::kCaptureEditName)->GetLineEdit();
    }
    static void Activate(QWidget* w) {
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        (void)QTest::qWaitForWindowActive(w, 1000);
    }

    paneltest::PanelHost<CKeySetControlUI> host{CKeySetControlUI::kSkinFile, QSize(440, 470), 96,
                                                "en"};
    std::vector<int> codes;
    app::KeyCapture capture;
    QAction* quit = nullptr;
    int quitCount = 0;
    QLineEdit* otherLine = nullptr;
};

TEST(KeyCapture, KeysOfTheFocusedKeyEditReachThePanelOnly) {
    CaptureRig r;
    ASSERT_NE(r.host.panel, nullptr);
    ASSERT_EQ(r.host.panel->GetShownPage(), panels::keycodes::kFnKeyboard);
    ASSERT_EQ(app::KeyCapture::CapturingPanel(r.Line()), r.host.panel);

    QTest::keyClick(r.Line(), Qt::Key_A);
    QTest::keyClick(r.Line(), Qt::Key_Tab);  // a key, not a focus move
    EXPECT_TRUE(r.Line()->hasFocus());
    QTest::keyClick(r.Line(), Qt::Key_Escape);
    // Ctrl+Q: QTest presses Ctrl as a key of its own; no shortcut fires.
    QTest::keyClick(r.Line(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(r.quitCount, 0);
    EXPECT_EQ(r.codes, (std::vector<int>{KEY_A, KEY_TAB, KEY_ESC, KEY_LEFTCTRL, KEY_Q}));
    EXPECT_EQ(r.host.panel->ReadAction(), (profiles::KeyAction{0x20, 0x01, 0x14}));
    EXPECT_EQ(r.Line()->text(), QStringLiteral("Q"));

    // Releases and auto-repeats do nothing.
    const std::size_t before = r.codes.size();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QApplication::sendEvent(r.Line(), &repeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(r.Line(), &release);
    EXPECT_EQ(r.codes.size(), before);
}

TEST(KeyCapture, TheKeyboardIsFreeOnceFocusOrWindowLeaves) {
    CaptureRig r;
    // Focus on another edit: typing works, nothing is captured, shortcuts
    // fire.
    r.otherLine->setFocus();
    QTest::keyClicks(r.otherLine, QStringLiteral("ok"));
    EXPECT_EQ(r.otherLine->text(), QStringLiteral("ok"));
    QTest::keyClick(r.otherLine, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(r.quitCount, 1);
    EXPECT_TRUE(r.codes.empty());
    // Back on the key edit, then another window becomes the active one.
    r.Line()->setFocus();
    EXPECT_NE(app::KeyCapture::CapturingPanel(r.Line()), nullptr);
    QWidget other;
    other.resize(100, 100);
    CaptureRig::Activate(&other);
    EXPECT_EQ(app::KeyCapture::CapturingPanel(r.Line()), nullptr);
    QTest::keyClick(r.Line(), Qt::Key_C);
    EXPECT_TRUE(r.codes.empty());
    // Uninstalled: nothing is taken even with the focus on the edit.
    CaptureRig::Activate(r.host.host->widget.get());
    r.Line()->setFocus();
    r.capture.Uninstall();
    QTest::keyClick(r.Line(), Qt::Key_C);
    EXPECT_TRUE(r.codes.empty());
}

}  // namespace
