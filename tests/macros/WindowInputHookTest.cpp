/*
 * Tests CDeviceHook's window backend, which sees only the input that the application's own window
 * receives. FeedingWindow passes every event of itself and its line edit to the backend's
 * FeedEvent and swallows those it returns true for. A HookLog window collects the WM_HOOK_
 * messages the hook sends. The fixture selects the window backend through the config and unsets
 * NUVARO_INPUT_BACKEND for each test. The tests check recorded keys and clicks, how repeats and
 * double clicks collapse into steps, that shortcuts are consumed, and which input each mode
 * captures.
 */
#include "HookTestSupport.h"
#include "TestSupport.h"
#include "macros/CDeviceHook.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

using hooktest::HookLog;
using hooktest::ScopedEnv;
using testsupport::SpinUntil;

namespace {

// A plain window that hands what it receives to the window backend and
// consumes what the backend takes, as the main window does.
class FeedingWindow : public QWidget {
public:
    explicit FeedingWindow(macros::WindowInputHook& backend) : backend_(backend) {
        edit = new QLineEdit(this);
        edit->setGeometry(0, 0, 200, 30);
        resize(400, 300);
        // Keys reach the focused edit and clicks reach the window, so both need the filter; clicks
        // at y 40 or 200 fall below the 30-pixel edit.
        edit->installEventFilter(this);
        installEventFilter(this);
    }
    // Returning true stops Qt from delivering the event, so a consumed key never reaches the edit
    // or a shortcut.
    bool eventFilter(QObject*, QEvent* event) override { return backend_.FeedEvent(event); }

    QLineEdit* edit = nullptr;

private:
    macros::WindowInputHook& backend_;
};

class WindowInputHookTest : public ::testing::Test {
protected:
    // The edit gets focus so QTest key clicks land where the filter sees them.
    void SetUp() override {
        macros::InputHookConfig config;
        config.backend = "window";
        hook.SetConfig(config);
        hook.SetTargetWindow(log.Handle());
        window.show();
        window.edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void Settle() {
        // The predicate is never true, so this waits 30 ms for messages the hook sends.
        SpinUntil([] { return false; }, std::chrono::milliseconds(30));
    }

    // Members are built in order: hook must exist before window, which binds to hook.Window(), and
    // env is restored last.
    ScopedEnv env{{"NUVARO_INPUT_BACKEND", nullptr}};
    HookLog log;
    macros::CDeviceHook hook;
    FeedingWindow window{hook.Window()};
};

}  // namespace

TEST_F(WindowInputHookTest, KeysAndClicksOfTheWindowAreRecordedAndKeysConsumed) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.BackendName(), "window");
    QTest::keyClick(window.edit, Qt::Key_A);
    QTest::keyClick(window.edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(window.edit, Qt::Key_Tab);
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(30, 40));
    Settle();
    EXPECT_TRUE(window.edit->text().isEmpty());  // nothing was typed
    // Six key messages (A, keypad Enter, Tab, each down and up) and two for the right click.
    ASSERT_EQ(log.received.size(), 8u);
    struct Expect {
        std::uint32_t wParam, scan, flags;
    };
    // Keypad Enter uses Enter's scan 0x1C with the extended bit, so its release has flags 0x81.
    const Expect keys[] = {
        {0x100, 0x1E, 0x00}, {0x101, 0x1E, 0x80}, {0x100, 0x1C, 0x01},
        {0x101, 0x1C, 0x81}, {0x100, 0x0F, 0x00}, {0x101, 0x0F, 0x80},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.received[i].name, "WM_HOOK_KEY_KBMACRO_MSG");
        EXPECT_EQ(log.received[i].wParam, keys[i].wParam);
        EXPECT_EQ(log.received[i].key.scanCode, keys[i].scan);
        EXPECT_EQ(log.received[i].key.flags, keys[i].flags);
    }
    // The expected position is the click point in global device pixels.
    const QPoint global = macros::DevicePixelsFromLogical(window.mapToGlobal(QPointF(30, 40)));
    for (int i = 6; i < 8; ++i) {
        EXPECT_EQ(log.received[i].name, "WM_HOOK_KEY_MSMACRO_MSG");
        EXPECT_EQ(log.received[i].mouse.x, global.x());
        EXPECT_EQ(log.received[i].mouse.y, global.y());
        EXPECT_EQ(log.received[i].mouse.positionKnown, 1);
    }
    EXPECT_EQ(log.received[6].wParam, 0x204u);
    EXPECT_EQ(log.received[7].wParam, 0x205u);
}

TEST_F(WindowInputHookTest, RepeatsAndDoubleClicksGiveOneStepEach) {
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b", true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, "b");
    QCoreApplication::sendEvent(window.edit, &press);
    QCoreApplication::sendEvent(window.edit, &repeat);
    QCoreApplication::sendEvent(window.edit, &repeat);
    QCoreApplication::sendEvent(window.edit, &release);
    // A double click reaches a window with its second press, as a double
    // click event, or both.
    const QPointF at(5, 200);
    auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, at, window.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &e);
    };
    using T = QEvent::Type;
    // Press, release, press, double click, release gives one pair: the double click right after a
    // press is not counted again. The final release, double click, release pair counts the double
    // click as the press, giving four down/up pairs in all.
    for (T type : {T::MouseButtonPress, T::MouseButtonRelease, T::MouseButtonPress,
                   T::MouseButtonDblClick, T::MouseButtonRelease, T::MouseButtonPress,
                   T::MouseButtonRelease, T::MouseButtonDblClick, T::MouseButtonRelease})
        send(type);
    Settle();
    std::vector<std::uint32_t> messages;
    for (const auto& r : log.received)
        messages.push_back(r.wParam);
    // Both repeats are dropped, leaving one key down and one key up.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{0x100, 0x101, 0x201, 0x202, 0x201, 0x202, 0x201,
                                                    0x202, 0x201, 0x202}));
    EXPECT_TRUE(window.edit->text().isEmpty());
}

TEST_F(WindowInputHookTest, AShortcutKeyIsRecordedNotTriggered) {
    int triggered = 0;
    QAction action(&window);
    action.setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(&action, &QAction::triggered, [&] { ++triggered; });
    window.addAction(&action);
    QTest::keyClick(window.edit, Qt::Key_F5);
    // Before Install, F5 triggers the action once.
    EXPECT_EQ(triggered, 1);
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    QTest::keyClick(window.edit, Qt::Key_F5);
    Settle();
    EXPECT_EQ(triggered, 1);
    ASSERT_EQ(log.received.size(), 2u);
    // 63 is the Linux code of F5; the action stays untriggered because the hook consumed the key.
    EXPECT_EQ(log.received[0].key.linuxCode, 63);
}

TEST_F(WindowInputHookTest, WithoutCaptureTheWindowKeepsItsKeys) {
    QTest::keyClicks(window.edit, "ab");
    EXPECT_EQ(window.edit->text(), "ab");
    ASSERT_TRUE(hook.Install(macros::kHookSingleKey, true, true));
    // In single-key mode C is recorded and kept from the edit, and the click is ignored.
    QTest::keyClick(window.edit, Qt::Key_C);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 200));
    Settle();
    hook.Uninstall();
    // After Uninstall the key reaches the edit again.
    QTest::keyClick(window.edit, Qt::Key_D);
    Settle();
    EXPECT_EQ(window.edit->text(), "abd");
    ASSERT_EQ(log.received.size(), 2u);  // key capture takes keys only
    EXPECT_EQ(log.received[0].name, "WM_HOOK_KEY_SINGLEKEY_MSG");
    EXPECT_EQ(log.received[0].key.linuxCode, 46);
}

TEST(WindowKeyCodes, QtKeysMapToTheirPhysicalKeys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int linux;
    };
    // The keypad modifier moves a key to its keypad code, so 1 maps to 79 rather than 2, and an
    // unknown key maps to 0.
    const Case kCases[] = {
        {Qt::Key_Z, {}, 44},
        {Qt::Key_1, {}, 2},
        {Qt::Key_0, {}, 11},
        {Qt::Key_1, Qt::KeypadModifier, 79},
        {Qt::Key_F12, {}, 88},
        {Qt::Key_Escape, {}, 1},
        {Qt::Key_Slash, Qt::KeypadModifier, 98},
        {Qt::Key_Up, {}, 103},
        {Qt::Key_Control, {}, 29},
        {Qt::Key_unknown, {}, 0},
    };
    for (const Case& c : kCases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(macros::LinuxKeyCodeFromKeyEvent(e), c.linux) << c.key;
    }
    // Back and forward map to the side and extra buttons; a button with no mapping gives 0.
    EXPECT_EQ(macros::LinuxButtonFromQt(Qt::BackButton), macros::kButtonSide);
    EXPECT_EQ(macros::LinuxButtonFromQt(Qt::ForwardButton), macros::kButtonExtra);
    EXPECT_EQ(macros::LinuxButtonFromQt(Qt::TaskButton), 0);
}
