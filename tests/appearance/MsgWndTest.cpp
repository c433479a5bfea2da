// The message box and the about window on the real skin files.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TestSupport.h"
#include "appearance/AboutWnd.h"
#include "appearance/MsgWnd.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "ui/UIlib.h"

using namespace appearance;

namespace {

// Each test starts with the skin's resources and the English texts loaded.
class SkinEnv : public ::testing::Test {
protected:
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource(QStringLiteral("res.xml")));
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguageByName(QStringLiteral("en")));
    }
};

// Returns the first visible top-level window of type W, or null when none is shown.
template <class W>
W* OpenWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = dynamic_cast<W*>(w); m && m->isVisible())
            return m;
    return nullptr;
}

// Runs `step` on the open message box once it shows, then ShowMessageBox.
int RunBox(const std::function<void(CMsgWnd*)>& step, const QString& title, const QString& text,
           int dpi, bool isId, int buttons) {
    // The step is queued before ShowMessageBox enters its modal loop. It waits for the box to
    // appear and become active, so that keys and clicks reach it.
    QTimer::singleShot(0, [step] {
        ASSERT_TRUE(testsupport::SpinUntil([] { return OpenWindow<CMsgWnd>() != nullptr; }));
        CMsgWnd* box = OpenWindow<CMsgWnd>();
        // As on a desktop, the box becomes the active window.
        EXPECT_TRUE(testsupport::SpinUntil([box] { return box->isActiveWindow(); }));
        step(box);
    });
    return ShowMessageBox(nullptr, title, text, dpi, isId, buttons);
}

void Click(CMsgWnd* w, const char* name) {
    ui::CControlUI* c = w->FindControl(QString::fromLatin1(name));
    ASSERT_NE(c, nullptr) << name;
    // A hidden button fails here instead of taking a click that does nothing.
    ASSERT_TRUE(c->IsVisible()) << name;
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
}

TEST_F(SkinEnv, ConfirmGivesOneCancelAndCloseGiveZero) {
    // With isId true the text argument is looked up as a text id. The expected codes are 1 for
    // confirm and 0 for cancel, the close button and a window close.
    EXPECT_EQ(RunBox([](CMsgWnd* w) { Click(w, "confirm_btn"); }, QString(),
                     QStringLiteral("message_text_4"), 96, true, 1),
              1);
    EXPECT_EQ(RunBox([](CMsgWnd* w) { Click(w, "cancel_btn"); }, QString(),
                     QStringLiteral("message_text_4"), 96, true, 1),
              0);
    EXPECT_EQ(RunBox([](CMsgWnd* w) { Click(w, "closebtn"); }, QString(),
                     QStringLiteral("message_text_4"), 96, true, 1),
              0);
    // A system close request ends it with 0 too.
    EXPECT_EQ(RunBox([](CMsgWnd* w) { w->close(); }, QString(), QStringLiteral("x"), 96, false, 1),
              0);
}

// Keys as the desktop delivers them: to the window, then its focus widget.
void Key(CMsgWnd* w, Qt::Key key) {
    QTest::keyClick(w->windowHandle(), key);
}

TEST_F(SkinEnv, AnsweredFromTheKeyboard) {
    // The codes show that Enter answers through the focused button. One Tab moves focus to cancel
    // (0), and a second Tab moves it on to a control where Enter gives 1 again.
    struct Case {
        const char* keys;
        std::function<void(CMsgWnd*)> press;
        int code;
    } cases[] = {
        {"Enter", [](CMsgWnd* w) { Key(w, Qt::Key_Return); }, 1},
        {"keypad Enter", [](CMsgWnd* w) { Key(w, Qt::Key_Enter); }, 1},
        {"Escape", [](CMsgWnd* w) { Key(w, Qt::Key_Escape); }, 0},
        {"Tab, Enter",
         [](CMsgWnd* w) {
             Key(w, Qt::Key_Tab);
             Key(w, Qt::Key_Return);
         },
         0},
        {"Tab, Tab, Enter",
         [](CMsgWnd* w) {
             Key(w, Qt::Key_Tab);
             Key(w, Qt::Key_Tab);
             Key(w, Qt::Key_Return);
         },
         1},
        {"Space", [](CMsgWnd* w) { Key(w, Qt::Key_Space); }, 1},
    };
    for (const Case& c : cases) {
        QString focused;
        // The lambda captures by reference; this is safe only because it runs and finishes inside
        // RunBox, before `focused` is read.
        const int code = RunBox(
            [&](CMsgWnd* w) {
                // The confirm button has the window's focus and is the default.
                auto* control = dynamic_cast<ui::CControlUI*>(w->focusWidget());
                focused = control ? control->GetName() : QString();
                c.press(w);
            },
            QString(), QStringLiteral("message_text_26"), 96, true, 1);
        EXPECT_EQ(code, c.code) << c.keys;
        EXPECT_EQ(focused, QStringLiteral("confirm_btn")) << c.keys;
    }
}

TEST_F(SkinEnv, TheFocusedButtonShowsTheAccentOutline) {
    // Top edge and, inside the ring, the dark line of each button.
    struct Look {
        // edge is the top pixel row at mid-width. inner is two rows down, inside any focus ring.
        QRgb edge, inner;
    };
    Look cancelBefore{}, cancelFocused{}, confirmAtOpen{}, confirmAfter{};
    RunBox(
        [&](CMsgWnd* w) {
            auto look = [w](const char* name) {
                ui::CControlUI* b = w->FindControl(QString::fromLatin1(name));
                // Converting to RGB32 makes the pixel comparisons ignore alpha.
                const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
                return Look{img.pixel(img.width() / 2, 0), img.pixel(img.width() / 2, 2)};
            };
            confirmAtOpen = look("confirm_btn");
            cancelBefore = look("cancel_btn");
            Key(w, Qt::Key_Tab);
            cancelFocused = look("cancel_btn");
            confirmAfter = look("confirm_btn");
            Key(w, Qt::Key_Escape);
        },
        QString(), QStringLiteral("message_text_4"), 96, true, 1);
    // The cancel button's top edge turns accent only when focused. The confirm button is
    // accent-coloured from the start and shows focus instead by a dark inner line (grey below 40),
    // which is gone after Tab (grey above 100).
    const QRgb accent = qRgb(0x19, 0xC6, 0xE6);
    EXPECT_EQ(cancelFocused.edge, accent);
    EXPECT_NE(cancelBefore.edge, accent);
    // The accent button shows its ring by the dark line inside it.
    EXPECT_EQ(confirmAtOpen.edge, accent);
    EXPECT_LT(qGray(confirmAtOpen.inner), 40);
    EXPECT_GT(qGray(confirmAfter.inner), 100);  // focus moved on: no line
}

TEST_F(SkinEnv, AScreenReaderHearsEveryPartOfTheBoxInBothLanguages) {
    for (const char* lang : {"en", "cn"}) {
        // Loading the language before each run makes the box build with that language's texts.
        // SetUp had already loaded English.
        ASSERT_TRUE(
            ui::CResourceManager::GetInstance()->LoadLanguageByName(QString::fromLatin1(lang)));
        QAccessible::Role role = QAccessible::NoRole;
        QString title;
        QStringList shown;  // "role:name" of every shown part
        RunBox(
            [&](CMsgWnd* w) {
                QAccessibleInterface* box = QAccessible::queryAccessibleInterface(w);
                role = box->role();
                title = box->text(QAccessible::Name);
                for (int i = 0; i < box->childCount(); ++i) {
                    QAccessibleInterface* part = box->child(i);
                    // Only parts not marked invisible are recorded, each as the role's numeric
                    // value and its accessible name.
                    if (!part->state().invisible)
                        shown << QStringLiteral("%1:%2")
                                     .arg(part->role())
                                     .arg(part->text(QAccessible::Name));
                }
                Key(w, Qt::Key_Escape);
            },
            QStringLiteral("UpdateTiShi"), QStringLiteral("message_text_26"), 96, true, 1);
        EXPECT_EQ(role, QAccessible::Dialog) << lang;
        EXPECT_EQ(title,
                  ui::CResourceManager::GetInstance()->GetText(QStringLiteral("UpdateTiShi")))
            << lang;
        // Title, close button, icon, text, cancel and confirm: all named.
        EXPECT_EQ(shown.size(), 6) << lang << ": " << shown.join(' ').toStdString();
        for (const QString& part : shown)
            EXPECT_FALSE(part.section(':', 1).trimmed().isEmpty())
                << lang << ": " << part.toStdString();
        // The expected entries are built from the loaded text table, so one check works in both
        // languages.
        auto has = [&](QAccessible::Role r, const char* id) {
            return shown.contains(QStringLiteral("%1:%2").arg(r).arg(
                ui::CResourceManager::GetInstance()->GetText(QString::fromLatin1(id))));
        };
        EXPECT_TRUE(has(QAccessible::PushButton, "confirm_text")) << lang;
        EXPECT_TRUE(has(QAccessible::PushButton, "cancel_text")) << lang;
        EXPECT_TRUE(has(QAccessible::PushButton, "close_tip")) << lang;
        EXPECT_TRUE(has(QAccessible::StaticText, "message_text_26")) << lang;
        EXPECT_TRUE(has(QAccessible::Graphic, "msg_acc_info")) << lang;
    }
}

TEST_F(SkinEnv, ButtonsTitleTextAndDpi) {
    int dpiUsed = 0;
    QString title, text;
    bool cancelVisible = true, confirmVisible = false;
    QSize size;
    platform::SetDebugSink({});
    QStringList lines;
    // Clearing and then installing the sink makes `lines` hold only messages from this box.
    platform::SetDebugSink([&](const QString& l) { lines << l; });
    RunBox(
        [&](CMsgWnd* w) {
            dpiUsed = w->GetMsgDpi();
            title = w->FindControl(QStringLiteral("MessageTitle"))->GetText();
            text = w->FindControl(QStringLiteral("MessageText"))->GetText();
            cancelVisible = w->FindControl(QStringLiteral("cancel_btn"))->IsVisible();
            confirmVisible = w->FindControl(QStringLiteral("confirm_btn"))->IsVisible();
            size = w->size();
            Click(w, "confirm_btn");
        },
        QString(), QStringLiteral("message_text_31"), 100, true, 0);
    platform::SetDebugSink({});
    EXPECT_EQ(dpiUsed, 96);
    EXPECT_TRUE(lines.contains(QStringLiteral("MSG_WND DPI SET ERROR")));
    EXPECT_EQ(title, "Notice");  // empty title keeps the skin's
    EXPECT_EQ(text, "The delay cannot be shorter than 10 ms.");
    EXPECT_FALSE(cancelVisible);
    EXPECT_TRUE(confirmVisible);
    EXPECT_EQ(size, QSize(400, 200));

    RunBox(
        [&](CMsgWnd* w) {
            dpiUsed = w->GetMsgDpi();
            title = w->FindControl(QStringLiteral("MessageTitle"))->GetText();
            text = w->FindControl(QStringLiteral("MessageText"))->GetText();
            cancelVisible = w->FindControl(QStringLiteral("cancel_btn"))->IsVisible();
            size = w->size();
            Click(w, "cancel_btn");
        },
        QStringLiteral("UpdateTiShi"), QStringLiteral("literal text"), 144, false, 1);
    EXPECT_EQ(dpiUsed, 144);
    EXPECT_EQ(size, QSize(600, 300));
    EXPECT_EQ(title, "Update");  // a known id shows its text
    EXPECT_EQ(text, "literal text");
    EXPECT_TRUE(cancelVisible);
}

TEST_F(SkinEnv, AboutWindowShowsVersionLineAndFollowsLanguage) {
    int calls = 0;
    QString line, lineCn;
    QSize size;
    // ShowAboutWindow blocks until the window closes, so the checks are queued to run while it is
    // open. `calls` proves the step ran exactly once.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(testsupport::SpinUntil([] { return OpenWindow<CAboutWnd>() != nullptr; }));
        CAboutWnd* w = OpenWindow<CAboutWnd>();
        EXPECT_EQ(CAboutWnd::Current(), w);
        // A second request only brings the open one forward.
        EXPECT_EQ(CAboutWnd::ShowAboutWindow(nullptr), 0);
        ++calls;
        line = w->GetVersionLine();
        size = w->size();
        // No homepage configured: no button leading nowhere.
        EXPECT_FALSE(w->FindControl(QStringLiteral("homepage_btn"))->IsVisible());
        // A language switch needs three steps: load the language, reload the texts, then send
        // kLanguageChangedMessage, after which the version line is expected in Chinese.
        ui::CResourceManager::GetInstance()->LoadLanguageByName(QStringLiteral("cn"));
        ui::CResourceManager::GetInstance()->ReloadText();
        w->SendMessage(kLanguageChangedMessage);
        lineCn = w->GetVersionLine();
        ui::CControlUI* close = w->FindControl(QStringLiteral("closebtn"));
        QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, close->rect().center());
    });
    EXPECT_EQ(CAboutWnd::ShowAboutWindow(nullptr), 0);
    EXPECT_EQ(calls, 1);
    // The build's project version, from one place.
    EXPECT_EQ(AppVersionText(), QStringLiteral(NUVARO_TEST_VERSION));
    EXPECT_EQ(line, "Software version " + AppVersionText());
    EXPECT_EQ(lineCn, QString::fromUtf8("软件版本 ") + AppVersionText());
    EXPECT_EQ(size, QSize(800, 572));
    // After closing, Current() is expected to return null again.
    EXPECT_EQ(CAboutWnd::Current(), nullptr);
}

}  // namespace
