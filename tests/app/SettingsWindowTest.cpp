// The settings window and the skin picker on the real main window, offscreen,
// with a virtual mouse, the local HTTPS update service and a stub firmware
// update tool that reports over D-Bus, as a person would use them.
#include "DeviceWindowFixture.h"
#include "MainWndFixture.h"
#include "update/UpdateTestServer.h"

#include "app/Autostart.h"
#include "app/MainLanguage.h"
#include "appearance/SetWnd.h"
#include "appearance/SkinFrame.h"
#include "platform/Bus.h"
#include "ui/UICombo.h"
#include "update/FirmwareTool.h"
#include "update/UpdateFiles.h"
#include "update/UpdateStatus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using appearance::CSetWnd;
using appearance::CSkinFrame;
using updatetest::SharedServer;

// Builds one answer of the update service; the values in braces are placeholders handed to the
// shared server as they are, in place of the served file's address, hash and size.
QJsonObject Package(const QString& path, const QString& version, int deviceId) {
    return {{"path", "{base}" + path}, {"name", "x"},           {"version_name", "spring"},
            {"version", version},      {"device_id", deviceId}, {"sha256", "{sha256}"},
            {"size", "{size}"}};
}

// Keys the shared server is primed with in SetUp: the first gets the mouse's firmware package, the
// second the program's package.
constexpr char kMouseKey[] = "BRIXEL_1_RX41M_MS_1";
constexpr char kProgramKey[] = "BRIXEL_0_ALL_PT77_BQ2_BQ3_1";

// Each test gets its own instance folder and configuration folder, the shared HTTPS server primed
// with fresh answers and no recorded requests, and a private bus handed to every main window it
// opens.
class SettingsWindowTest : public devwin::DeviceWindowTest {
protected:
    // The order matters: the update variables are set before any window opens so its check reaches
    // the local server and trusts its certificate, and the resource path is recomputed only after
    // the instance folder has been switched.
    void SetUp() override {
        DeviceWindowTest::SetUp();
        ASSERT_TRUE(SharedServer().error().isEmpty()) << SharedServer().error().toStdString();
        ASSERT_TRUE(SharedServer().SetAnswers({
            {kMouseKey, Package("/files/good.bin", "0105", 2)},
            {kProgramKey, Package("/files/good.bin", "9999", 1)},
        }));
        SharedServer().ClearRequests();
        qputenv("NUVARO_UPDATE_URL", (SharedServer().Base() + "/api/").toUtf8());
        qputenv("NUVARO_UPDATE_CA", SharedServer().CaFile().toUtf8());
        // Settings read through XDG_CONFIG_HOME during the test go to its own temporary folder.
        qputenv("XDG_CONFIG_HOME", (config_.path()).toUtf8());
        // An instance folder of our own, with the real resources and a stub
        // firmware update tool in "Update/".
        realInstance_ = platform::InstanceFolder();
        // Links, not copies, give the temporary instance the real skin, data, font and SDK
        // folders, while "Update/" stays a real folder the test can write its stub tool into.
        for (const char* folder : {"skin", "DefaultData", "Font", "SDK"})
            QFile::link(realInstance_ + QLatin1String(folder),
                        instance_.filePath(QLatin1String(folder)));
        QDir().mkpath(ToolFolder());
        platform::SetInstanceFolder(instance_.path());
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        ASSERT_TRUE(bus_.Start());
    }
    // The base TearDown runs first, closing windows while the bus they use is still up; the
    // instance folder and resource path are then reset and the update variables cleared.
    void TearDown() override {
        DeviceWindowTest::TearDown();
        bus_.Stop();
        platform::SetInstanceFolder(QString());
        ui::CPaintManagerUI::SetResourcePath(platform::SkinFolder());
        qunsetenv("NUVARO_UPDATE_URL");
        qunsetenv("NUVARO_UPDATE_CA");
    }

    // Ends with a slash so a file name can be appended directly.
    QString ToolFolder() const { return instance_.filePath(QStringLiteral("Update")) + '/'; }
    // Returns an empty string for a missing file, which the tests read as the tool never having
    // written it.
    QString ToolFile(const QString& name) const {
        QFile f(ToolFolder() + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The stub tool: notes its arguments, reports 50 % over D-Bus, waits for
    // "go", reports success and exits with a failure (so only the D-Bus
    // result can make the row succeed).
    void InstallStubTool() {
        // The script names args.txt and go with no folder, so they are relative to its working
        // folder; the tests look for both in ToolFolder.
        QFile tool(ToolFolder() + QString::fromLatin1(update::kFirmwareToolName));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        // The shared start of both D-Bus calls; each call appends its own two arguments.
        const QByteArray post =
            "dbus-send --session --type=method_call --dest=org.nuvaro.Zr7 /org/nuvaro/Zr7 "
            "org.nuvaro.Zr7.PostMessage string:'{4695579F-999A-41d4-9FAF-EFFCE93EBF15}' ";
        // The wait loop polls every 0.05 s for at most 400 rounds, about 20 s, before reporting
        // anyway; the test creates "go" once it has seen 50 %.
        tool.write(
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > args.txt\n" +
            post + "uint32:4 int64:50\n" +
            "i=0; while [ ! -f go ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n" + post +
            "uint32:1 int64:0\n" + "sleep 0.5\nexit 3\n");
        tool.close();
        // Without the owner's execute bit the tool could not be started at all.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Every window opened here uses the test's bus and records each message box text in boxes;
    // onBox, when set, chooses the answer, otherwise 1 is returned. customFile stands in for the
    // skin picker's file dialog and its messages also go to boxes.
    app::CMainWnd* OpenMain(app::CMainWnd::Options o = {}) {
        o.bus = &bus_;
        o.settingsWindow = [this](appearance::SetWndOptions& s) {
            s.messageBox = [this](const QString& text, bool isId, int buttons) {
                boxes << text;
                if (onBox)
                    return onBox(text, isId, buttons);
                return 1;
            };
        };
        o.skinHooks.chooseFile = [this](QWidget*) { return customFile; };
        o.skinHooks.showMessage = [this](QWidget*, const QString& id) { boxes << id; };
        return Open(o);
    }

    // Opens the settings window with "setbtn" and runs `body` while it is
    // open; the window is closed for the program's exit if `body` left it open.
    void WithSettingsWindow(const std::function<void(CSetWnd*)>& body) {
        // Click does not return until the window is gone, as the checks after it show, so the body
        // is queued on a zero-delay timer beforehand to run while the window is open; ran proves
        // it did.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            ASSERT_TRUE(testsupport::SpinUntil([] { return CSetWnd::Current() != nullptr; }));
            CSetWnd* w = CSetWnd::Current();
            body(w);
            // Closing for exit here lets Click return even when the body left the window open.
            if (CSetWnd* still = CSetWnd::Current())
                still->CloseForExit();
        });
        Click("setbtn");
        EXPECT_TRUE(ran);
        EXPECT_EQ(CSetWnd::Current(), nullptr);
    }
    // Checking counts as done once the overall state leaves kOverallChecking, whichever state it
    // lands in, within 10 s.
    static bool WaitChecked(CSetWnd* w) {
        return testsupport::SpinUntil([w] { return w->ShownOverall() != update::kOverallChecking; },
                                      10s);
    }
    // The layout is brought up to date first so the control's rect is current, and a hidden
    // control fails instead of taking a click a person could not make.
    static void ClickIn(ui::WindowImplBase* w, ui::CControlUI* c) {
        ASSERT_TRUE(c);
        w->GetPaintManager().UpdateLayout();
        ASSERT_TRUE(c->isVisible()) << c->GetName().toStdString();
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    }
    static void ClickIn(ui::WindowImplBase* w, const char* name) {
        ClickIn(w, w->FindControl(QString::fromLatin1(name)));
    }
    static void Shot(QWidget* w, const QString& name) {
        const QString dir =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
        QDir().mkpath(dir);
        // A short wait lets pending paints land before the grab.
        QTest::qWait(50);
        w->grab().save(dir + name + QStringLiteral(".png"));
    }

    QTemporaryDir instance_, config_;
    QString realInstance_;
    platform::Bus bus_;
    QStringList boxes;
    // Stays set across the windows of one test, so each test sets it before the boxes it cares
    // about appear.
    std::function<int(const QString&, bool, int)> onBox;
    // An empty optional stands for a cancelled file dialog.
    std::optional<QString> customFile;
};

// Both rows need updating, but only the mouse's is chosen; its firmware must not be handed to the
// tool until the question is answered yes, and the row succeeds only through the D-Bus report.
TEST_F(SettingsWindowTest, NewerFirmwareIsDownloadedAndInstalledOnlyAfterYes) {
    DebugLines debug;
    InstallStubTool();
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    bool refusedAtQuestion = false;
    // Every box is answered yes; the one shown with a buttons value of 1 is where closing is tried
    // and where no tool run may have begun.
    onBox = [&](const QString&, bool, int buttons) {
        if (buttons == 1) {
            // Downloaded and waiting for the answer: closing is refused.
            refusedAtQuestion = !CSetWnd::Current()->RequestClose() && CSetWnd::Current();
            EXPECT_FALSE(QFile::exists(ToolFolder() + "args.txt"));  // nothing started yet
        }
        return 1;
    };
    WithSettingsWindow([&](CSetWnd* w) {
        ASSERT_TRUE(WaitChecked(w));
        // The mouse's firmware and the program, in table order.
        ASSERT_EQ(w->RowItemCount(), 2);
        EXPECT_EQ(w->RowItem(0)->Check()->GetText(), "MS");
        EXPECT_EQ(w->RowItem(1)->Check()->GetText(), "AP");
        EXPECT_EQ(w->RowItem(0)->StatusTextId(), "NeedUpdateText");
        EXPECT_EQ(w->RowItem(1)->StatusTextId(), "NeedUpdateText");
        EXPECT_EQ(w->ShownOverall(), update::kOverallHaveUpdates);
        // Only the mouse: the program's row is cleared by its check box.
        ClickIn(w, w->RowItem(1)->Check());
        EXPECT_FALSE(w->Session()->Row(1).selected);
        ClickIn(w, "update_fw_and_ap");
        ClickIn(w, "update_OK_btn");
        // 50 % is the stub's first D-Bus report, so seeing it proves the tool started and its
        // messages reach the row.
        ASSERT_TRUE(
            testsupport::SpinUntil([&] { return w->RowItem(0)->ProgressText() == "50%"; }, 10s));
        EXPECT_EQ(w->RowItem(0)->StatusTextId(), "UpdateIngText");
        EXPECT_FALSE(w->RequestClose());  // installing
        // Creating "go" lets the stub send its success report; it then exits with 3, so the window
        // closing shows the D-Bus result decided the row.
        QFile(ToolFolder() + "go").open(QIODevice::WriteOnly);
        // Result 1 over D-Bus: the row is current, and the window closes.
        EXPECT_TRUE(testsupport::SpinUntil([w] { return w->IsClosing(); }, 10s));
    });
    EXPECT_TRUE(refusedAtQuestion);
    EXPECT_TRUE(debug.Has(QStringLiteral("update row 0 (MS): UpdateOkText")));
    // The stub wrote one argument per line; exactly one line means only the mouse's file was
    // passed.
    const QStringList args = ToolFile("args.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args[0].endsWith("/UpdateData/MS.bin")) << args[0].toStdString();
    // The firmware file handed to the tool does not have to be executable, unlike the tool itself.
    EXPECT_FALSE(QFileInfo(args[0]).isExecutable());
    EXPECT_EQ(boxes.size(), 1);  // the one question, no failure message
}

// Both cases must fail the mouse's row and start no tool: one answers no, the other says yes with
// the tool removed and must then show the missing-tool message.
TEST_F(SettingsWindowTest, NoAtTheQuestionOrNoToolFailsTheRowAndStartsNothing) {
    struct Case {
        const char* what;
        bool tool;
        int answer;
        QStringList messagesAfterQuestion;
    } cases[] = {
        {"no at the question", true, 0, {}},
        {"yes without a tool", false, 1, {QStringLiteral("setwnd_tool_missing")}},
    };
    Plug({sim::Model::Mouse});
    for (const Case& c : cases) {
        // Removing the tool first gives every case a known state; the stub is put back only when
        // the case wants it.
        QFile::remove(ToolFolder() + QString::fromLatin1(update::kFirmwareToolName));
        if (c.tool)
            InstallStubTool();
        boxes.clear();
        OpenMain();
        ASSERT_TRUE(WaitMouseReady());
        onBox = [&c](const QString&, bool, int) { return c.answer; };
        WithSettingsWindow([&](CSetWnd* w) {
            ASSERT_TRUE(WaitChecked(w));
            ClickIn(w, w->RowItem(1)->Check());
            ClickIn(w, "update_fw_and_ap");
            ClickIn(w, "update_OK_btn");
            ASSERT_TRUE(testsupport::SpinUntil(
                [&] { return w->RowItem(0)->StatusTextId() == "UpdateFailText"; }, 10s))
                << c.what;
            QTest::qWait(50);
            // A failed row may be tried again; the window stays open until closed.
            EXPECT_TRUE(w->RowItem(0)->Check()->IsEnabled()) << c.what;
            EXPECT_FALSE(w->IsClosing()) << c.what;
            EXPECT_TRUE(w->RequestClose()) << c.what;
        });
        // The first box is the question, so mid(1) keeps only the messages that followed it.
        EXPECT_EQ(boxes.mid(1), c.messagesAfterQuestion) << c.what;
        EXPECT_FALSE(QFile::exists(ToolFolder() + "args.txt")) << c.what;
        // Each case closes its main window so the next opens a fresh one.
        CloseWindow();
    }
}

// With no firmware tool involved, the openPackage hook records where the program's package went
// and on which thread the call arrived.
TEST_F(SettingsWindowTest, AProgramPackageIsHandedToThePackageInstaller) {
    Plug({sim::Model::Mouse});
    QStringList opened;
    bool onUiThread = false;
    app::CMainWnd::Options o;
    o.settingsWindow = [&](appearance::SetWndOptions& s) {
        s.messageBox = [this](const QString& text, bool, int) {
            boxes << text;
            return 1;
        };
        s.openPackage = [&](const QString& path) {
            opened << path;
            // Recorded inside the hook itself, since only there is the calling thread known.
            onUiThread = QThread::currentThread() == qApp->thread();
            return true;
        };
    };
    o.bus = &bus_;
    Open(o);
    ASSERT_TRUE(WaitMouseReady());
    WithSettingsWindow([&](CSetWnd* w) {
        ASSERT_TRUE(WaitChecked(w));
        // Clearing row 0 leaves only the program's row selected.
        ClickIn(w, w->RowItem(0)->Check());  // the program only
        ClickIn(w, "update_fw_and_ap");
        ClickIn(w, "update_OK_btn");
        ASSERT_TRUE(testsupport::SpinUntil(
            [&] { return w->RowItem(1)->StatusTextId() == "UpdateHandedText"; }, 10s));
        // The window stays so that the person sees where the package went.
        QTest::qWait(100);
        EXPECT_FALSE(w->IsClosing());
    });
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/UpdateData/AP.deb")) << opened[0].toStdString();
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(boxes.size(), 1);  // the question only
}

// Only the mouse is answered, from a file this test expects to keep the download running, so the
// exit happens mid-download.
TEST_F(SettingsWindowTest, TheProgramsExitCancelsARunningDownload) {
    ASSERT_TRUE(SharedServer().SetAnswers({{kMouseKey, Package("/files/stall.bin", "0105", 2)}}));
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    WithSettingsWindow([&](CSetWnd* w) {
        ASSERT_TRUE(WaitChecked(w));
        ClickIn(w, "update_fw_and_ap");
        ClickIn(w, "update_OK_btn");
        ASSERT_TRUE(testsupport::SpinUntil(
            [&] { return w->RowItem(0)->StatusTextId() == "DownloadIngText"; }, 10s));
        EXPECT_FALSE(w->RequestClose());
        EXPECT_NE(CSetWnd::Current(), nullptr);
        const auto start = std::chrono::steady_clock::now();
        // Called from inside the settings window, exit must return within 2 s despite the running
        // download.
        window->ExitProgram();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    });
    EXPECT_TRUE(window->Destroyed());
    // Nothing, hidden partial files included, may remain in the download folder after the exit.
    const QString folder = QDir::homePath() + "/.cache/NUVARO ZR7/UpdateData";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Without an update address the page shows its note, hides the update button and sends the server
// no request at all.
TEST_F(SettingsWindowTest, WithoutAServiceThePageSaysSoAndAsksNobody) {
    qunsetenv("NUVARO_UPDATE_URL");
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    WithSettingsWindow([&](CSetWnd* w) {
        ASSERT_TRUE(WaitChecked(w));
        EXPECT_EQ(w->ShownOverall(), update::kOverallNoInfo);
        EXPECT_TRUE(w->FindControl("update_service_note")->IsOwnVisible());
        EXPECT_FALSE(w->FindControl("update_fw_and_ap")->IsOwnVisible());
    });
    EXPECT_TRUE(SharedServer().Requests().isEmpty());
}

TEST_F(SettingsWindowTest, UpToDateShowsTheCheckDateAndClearsTheUpdateMark) {
    // Versions the page must treat as not newer, so both rows are current.
    ASSERT_TRUE(SharedServer().SetAnswers({
        {kMouseKey, Package("/files/good.bin", "0100", 2)},
        {kProgramKey, Package("/files/good.bin", "0", 1)},
    }));
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    ui::CControlUI* setbtn = Find("setbtn");
    const QString icon = setbtn->GetBkImage();
    // Puts a fore image on the button by hand so the test can see the check remove it.
    setbtn->SetForeImage(QStringLiteral("main/ic_settings.png"));  // an update mark
    WithSettingsWindow([&](CSetWnd* w) {
        ASSERT_TRUE(WaitChecked(w));
        EXPECT_EQ(w->ShownOverall(), update::kOverallLatest);
        EXPECT_TRUE(w->OverallText().endsWith(update::CheckDateText(QDate::currentDate())))
            << w->OverallText().toStdString();
        EXPECT_EQ(w->RowItem(0)->StatusTextId(), "UpdateOkText");
        // A row that is already current cannot be selected.
        EXPECT_FALSE(w->RowItem(0)->Check()->IsEnabled());
        EXPECT_TRUE(testsupport::SpinUntil([&] { return setbtn->GetForeImage().isEmpty(); }));
    });
    EXPECT_EQ(setbtn->GetBkImage(), icon);  // the button keeps its icon
    EXPECT_FALSE(icon.isEmpty());
}

TEST_F(SettingsWindowTest, LanguageChoiceIsKeptAcrossRestarts) {
    const int en = app::FindLanguageIndex(QStringLiteral("en_US"));
    const int zh = app::FindLanguageIndex(QStringLiteral("zh_CN"));
    ASSERT_GE(en, 0);
    ASSERT_GE(zh, 0);
    Plug({sim::Model::Mouse});
    // Away from the language the window starts in, and back.
    const int first = app::StartLanguageIndex() == en ? zh : en;
    for (int wanted : {first, first == en ? zh : en}) {
        OpenMain();
        ASSERT_TRUE(WaitMouseReady());
        WithSettingsWindow([&](CSetWnd* w) {
            auto* combo = dynamic_cast<ui::CComboUI*>(w->FindControl("Language_combox_info"));
            ASSERT_TRUE(combo);
            EXPECT_EQ(combo->GetCurSel(), window->LanguageIndex());
            // The last argument marks the selection as the user's, so the window acts on it as it
            // would on a click.
            combo->SelectItem(wanted, false, true);  // as the user's choice
            ASSERT_TRUE(testsupport::SpinUntil([&] { return window->LanguageIndex() == wanted; }));
            EXPECT_EQ(w->FindControl("setwnd_caption")->GetText(),
                      wanted == en ? QStringLiteral("Settings") : QStringLiteral("设置"));
        });
        CloseWindow();
        // The choice must be stored on closing, and a reopened window must start in it.
        EXPECT_TRUE(app::HasStoredLanguage());
        EXPECT_EQ(app::LoadLanguageIndex(), wanted);
        OpenMain();
        ASSERT_TRUE(WaitMouseReady());
        EXPECT_EQ(window->LanguageIndex(), wanted);
        CloseWindow();
    }
}

TEST_F(SettingsWindowTest, AutostartBoxWritesAndRemovesTheEntry) {
    const QString entry = app::AutostartFilePath();
    ASSERT_TRUE(entry.endsWith("/autostart/org.nuvaro.Zr7.desktop"));
    // Removed first so the box starts unchecked and the first pass turns the entry on.
    QFile::remove(entry);
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    for (bool on : {true, false}) {
        WithSettingsWindow([&](CSetWnd* w) {
            ClickIn(w, "setwnd_general_opt");
            auto* box = dynamic_cast<ui::CCheckBoxUI*>(w->FindControl("setwnd_autostart_check"));
            ASSERT_TRUE(box);
            // The box shows the file's state at opening: unchecked on the first pass, checked on
            // the second after the first click wrote the entry.
            EXPECT_EQ(box->GetCheck(), !on);  // the file's real state
            ClickIn(w, box);
            EXPECT_EQ(QFile::exists(entry), on);
        });
    }
}

TEST_F(SettingsWindowTest, SkinColourPictureResetAndCancelledCustomFile) {
    Plug({sim::Model::Mouse});
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    ui::CControlUI* root = Find("root");
    EXPECT_EQ(root->GetBkImage(), "common/background.png");
    // Opens the skin picker, switches to the picture page if asked, clicks the nth button with the
    // given name in tree order, closes the picker if the click left it open and waits until it is
    // gone.
    auto pick = [&](const char* name, int nth, bool imagePage) {
        Click("skinbtn");
        ASSERT_TRUE(testsupport::SpinUntil([] { return CSkinFrame::Current() != nullptr; }));
        CSkinFrame* f = CSkinFrame::Current();
        if (imagePage)
            ClickIn(f, "skin_image_btn");
        auto& pm = f->GetPaintManager();
        int seen = 0;
        for (ui::CControlUI* c : pm.FindSubControlsByClass(pm.GetRoot(), "ButtonUI"))
            if (c->GetName() == QLatin1String(name) && seen++ == nth) {
                ClickIn(f, c);
                break;
            }
        if (CSkinFrame::Current())
            CSkinFrame::Current()->close();
        ASSERT_TRUE(testsupport::SpinUntil([] { return CSkinFrame::Current() == nullptr; }));
    };
    pick("skin_color", 2, false);
    EXPECT_TRUE(root->GetBkImage().isEmpty());
    // A colour drops the picture and sets a non-zero background colour.
    EXPECT_NE(root->GetBkColor(), 0u);
    pick("skin_image", 1, true);
    const QString picture = root->GetBkImage();
    EXPECT_TRUE(picture.startsWith("skin/")) << picture.toStdString();
    // Kept for the next start.
    CloseWindow();
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    EXPECT_EQ(Find("root")->GetBkImage(), picture);
    // A cancelled custom file changes nothing.
    customFile.reset();
    pick("skin_Custom", 0, false);
    QTest::qWait(50);
    EXPECT_EQ(Find("root")->GetBkImage(), picture);
    // Reset must bring back the default background, and a restart must keep it.
    pick("skin_reset", 0, false);
    EXPECT_EQ(Find("root")->GetBkImage(), "common/background.png");
    CloseWindow();
    OpenMain();
    ASSERT_TRUE(WaitMouseReady());
    EXPECT_EQ(Find("root")->GetBkImage(), "common/background.png");
}

// Pictures of the windows for people to look at (build/bin/screenshots).
TEST_F(SettingsWindowTest, Screenshots) {
    InstallStubTool();
    Plug({sim::Model::Mouse});
    // Four passes: two languages at two DPI settings each, tagged into the file names.
    for (const char* language : {"en_US", "zh_CN"}) {
        for (int dpi : {96, 192}) {
            const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(language)).arg(dpi);
            app::CMainWnd::Options o;
            o.language = QLatin1String(language);
            o.forcedDpi = dpi;
            OpenMain(o);
            ASSERT_TRUE(WaitMouseReady());
            // Every box is answered no, so confirming ends in the failed row shown in the last
            // picture.
            onBox = [](const QString&, bool, int) { return 0; };
            WithSettingsWindow([&](CSetWnd* w) {
                ASSERT_TRUE(WaitChecked(w));
                Shot(w, "setwnd_update_" + tag);
                ClickIn(w, "setwnd_general_opt");
                Shot(w, "setwnd_general_" + tag);
                ClickIn(w, "setwnd_update_opt");
                ClickIn(w, w->RowItem(1)->Check());
                ClickIn(w, "update_fw_and_ap");
                Shot(w, "setwnd_confirm_" + tag);
                ClickIn(w, "update_OK_btn");
                ASSERT_TRUE(testsupport::SpinUntil(
                    [&] { return w->RowItem(0)->StatusTextId() == "UpdateFailText"; }, 10s));
                Shot(w, "setwnd_rows_" + tag);
            });
            Click("skinbtn");
            ASSERT_TRUE(testsupport::SpinUntil([] { return CSkinFrame::Current() != nullptr; }));
            Shot(CSkinFrame::Current(), "skin_colours_" + tag);
            ClickIn(CSkinFrame::Current(), "skin_image_btn");
            Shot(CSkinFrame::Current(), "skin_pictures_" + tag);
            // Picks a picture without a click, for the main window's picture.
            CSkinFrame::Current()->ChoosePicture(QStringLiteral("skin/bg_ember.png"));
            CSkinFrame::Current()->close();
            Shot(window.get(), "main_picture_" + tag);
            // Reopened directly to call Reset, because the chosen picture would otherwise carry
            // over to the next start.
            CSkinFrame* again = CSkinFrame::ShowSkinWindow(window.get(), Find("skinbtn"), dpi);
            again->Reset();
            again->close();
            ASSERT_TRUE(testsupport::SpinUntil([] { return CSkinFrame::Current() == nullptr; }));
            CloseWindow();
        }
    }
}

}  // namespace
