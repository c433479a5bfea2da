// The main window's music light with a fake capture helper named by
// NUVARO_AUDIORECORD: greeting, style colour, relaunch, the window's end,
// level frames to the keyboard page, hostile frames; and the styles window.
#include "DeviceWindowFixture.h"
#include "common/ReadOnlyFolder.h"

#include "app/MainLanguage.h"
#include "app/MainMessages.h"
#include "app/MusicLight.h"
#include "appearance/MusicWnd.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"

#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <limits>

namespace devwin {
namespace {

using app::SecondaryWindow;

// Fixture for the music light tests. It points the window at the fake helper and gives that helper
// a log file. It then reads the log back, split into one run per helper start, to check which
// records each start received.
class MusicLightTest : public DeviceWindowTest {
protected:
    // Every variable is set here, before any test calls Open, so it is already in place when the
    // window starts its first helper.
    void SetUp() override {
        DeviceWindowTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        // The log lives in the temporary folder, so each test starts with no log at all.
        logPath = runtime.filePath(QStringLiteral("helper.log"));
        // A lock folder of our own: no helper elsewhere can hold its lock.
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        // The window's helper becomes the fake one, whose path comes from NUVARO_FAKE_AUDIORECORD.
        qputenv("NUVARO_AUDIORECORD", QByteArray(NUVARO_FAKE_AUDIORECORD));
        qputenv("FAKE_AUDIORECORD_LOG", logPath.toLocal8Bit());
        // Tests that want another script call Mode before Open. The fake reads the mode once, when
        // it starts, so a later call only affects helpers started afterwards.
        Mode("quiet");
    }
    // Puts back the saved XDG_RUNTIME_DIR and removes the other variables, so later tests in the
    // binary don't start the fake helper.
    void TearDown() override {
        DeviceWindowTest::TearDown();
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qunsetenv("NUVARO_AUDIORECORD");
        qunsetenv("FAKE_AUDIORECORD_LOG");
        qunsetenv("FAKE_AUDIORECORD_MODE");
    }
    static void Mode(const char* mode) { qputenv("FAKE_AUDIORECORD_MODE", mode); }

    // Rereads the whole file on each call, because the helper appends to it while the test runs. A
    // file that doesn't exist yet gives an empty list. SkipEmptyParts drops the empty piece after
    // the final newline.
    QStringList Log() const {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log from the n-th start of a helper (0 the first).
    QStringList Run(int n) const {
        QStringList run;
        // Starts at -1, so lines before the first "start" belong to no run. For a log of "start
        // 10", "end", "start 11", "control 0 0", Run(0) is the first two lines, Run(1) the last
        // two, and Run(2) is empty.
        int starts = -1;
        for (const QString& line : Log()) {
            if (line.startsWith(QLatin1String("start ")))
                ++starts;
            if (starts == n)
                run << line;
        }
        return run;
    }
    // All asynchronous checks go through this, with five seconds unless a test passes its own
    // limit.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
        return testsupport::SpinUntil(condition, limit);
    }
    // Takes the first "control 0 0" line. It needs "control 3 0" somewhere after it, and "control
    // 1 0" at least two lines after it. A missing line gives indexOf -1, which fails both
    // comparisons. Example: a run of start, control 0 0, control 3 0, control 1 0 gives g=1, then
    // 2>1 and 3>2, so the helper was greeted.
    static bool Greeted(const QStringList& run) {
        const int g = int(run.indexOf(QStringLiteral("control 0 0")));
        return g >= 0 && run.indexOf(QStringLiteral("control 3 0"), g) > g &&
               run.indexOf(QStringLiteral("control 1 0"), g) > g + 1;
    }
    // kill with signal 0 sends nothing; it only reports whether the process can be signalled. Zero
    // and negative pids are refused first, because kill would then address process groups.
    static bool Alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

    // WriteStyles(2, 9, 0, 3), for example, writes nAudioStyle 2, nStyleR2 9, nStyleG2 0 and
    // nStyleB2 3 under Device/AudioLightInfo. The folder is created first because the data root
    // may not exist yet in a fresh test.
    void WriteStyles(int style, int r, int g, int b) {
        Json::Value doc;
        Json::Value& info = doc["Device"]["AudioLightInfo"];
        info["nAudioStyle"] = style;
        info["nStyleR" + std::to_string(style)] = r;
        info["nStyleG" + std::to_string(style)] = g;
        info["nStyleB" + std::to_string(style)] = b;
        QDir().mkpath(platform::GetUserDataRoot());
        ASSERT_EQ(profiles::WriteJsonFile(StylesFile(), doc), 0);
    }
    static QString StylesFile() {
        return platform::GetUserDataRoot() + QStringLiteral("AudioFile.json");
    }
    // Null when there is no wired keyboard page, or when the page is not that keyboard device type
    // (dynamic_cast gives null).
    light::KeyboardLightEngine* KeyboardEngine() {
        auto* k = dynamic_cast<devices::CVelmoraKeyboardDevice*>(Page(hid::kKeyboardWired));
        return k ? &k->KeyboardEngine() : nullptr;
    }

    QTemporaryDir runtime;
    QString logPath;
    QByteArray savedRuntime;
};

// Covers the order of records over a helper's whole life: greeting, then style colour, then the
// closing records once the window ends.
TEST_F(MusicLightTest, GreetsSendsTheStyleColourAndEndsTheHelperWithTheWindow) {
    WriteStyles(2, 9, 0, 3);
    Open();
    // The full log is printed on failure, so a missing or misordered record can be seen.
    ASSERT_TRUE(WaitFor([&] { return Greeted(Run(0)) && Run(0).contains("colour 9 1 3"); }))
        << Log().join(QLatin1Char('\n')).toStdString();
    // The colour follows the greeting.
    EXPECT_GT(Run(0).indexOf(QStringLiteral("colour 9 1 3")),
              Run(0).indexOf(QStringLiteral("control 1 0")));
    // The pid is taken while the helper runs, so the test can check afterwards that closing the
    // window ended this very process.
    const qint64 pid = window->Music().Launcher().ProcessId();
    ASSERT_TRUE(Alive(pid));

    CloseWindow();
    const QStringList run = Run(0);
    const int stop = int(run.indexOf(QStringLiteral("control 2 0")));
    ASSERT_GE(stop, 0) << run.join(QLatin1Char('\n')).toStdString();
    // The tail from "control 2 0" must be exactly these lines. No other record may follow, and the
    // fake writes "end" only just before it exits.
    EXPECT_EQ(run.mid(stop), (QStringList{"control 2 0", "control 4 0", "control 5 0", "end"}));
    EXPECT_TRUE(WaitFor([&] { return !Alive(pid); }, 1000ms));
    // An empty second run means no further "start" line was logged after the window closed.
    EXPECT_EQ(Run(1), QStringList());  // never relaunched on the way out
}

TEST_F(MusicLightTest, AKilledHelperIsRelaunchedAndGreetedWithinTwoSeconds) {
    Open();
    ASSERT_TRUE(WaitFor([&] { return Greeted(Run(0)); }));
    const qint64 first = window->Music().Launcher().ProcessId();
    // SIGKILL gives the fake no chance to log "end" or to answer anything. The window only learns
    // of the loss through the process ending.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    // The clock starts right after the kill. The wait allows 2500 ms so that a slow relaunch fails
    // the 2000 ms check below, not the wait itself.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return Greeted(Run(1)); }, 2500ms))
        << Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_NE(window->Music().Launcher().ProcessId(), first);
    // The relaunched helper gets the style colour again.
    EXPECT_TRUE(WaitFor([&] { return Run(1).filter(QStringLiteral("colour ")).size() == 1; }));
}

TEST_F(MusicLightTest, AHelperThatCannotStartIsReportedOnce) {
    // A path inside the empty temporary folder, so every launch attempt fails.
    qputenv("NUVARO_AUDIORECORD", runtime.filePath(QStringLiteral("missing")).toLocal8Bit());
    Open();
    // The watchdog keeps trying, once a second at first.
    ASSERT_TRUE(WaitFor([&] { return window->Music().Launcher().Launches() >= 3; }, 6000ms));
    // The extra wait lets a late duplicate message arrive before counting. At least three failed
    // launches must still yield exactly one report.
    QTest::qWait(300);
    EXPECT_EQ(messages.count(QStringLiteral("music_record_open_failed")), 1)
        << messages.join(QLatin1Char(',')).toStdString();
}

TEST_F(MusicLightTest, QuickExitsSpreadTheLaunchesOut) {
    // In "exit" mode the fake logs start and end and returns at once. Each launch succeeds, but
    // the helper never stays up.
    Mode("exit");
    Open();
    ASSERT_TRUE(WaitFor([&] { return window->Music().Launcher().CurrentBackoffMs() > 0; }, 8000ms));
    // Launches are counted once a pause is in force, and again 1.5 s later; the two counts must
    // match.
    const int launches = window->Music().Launcher().Launches();
    QTest::qWait(1500);
    // Within the pause nothing is started.
    EXPECT_EQ(window->Music().Launcher().Launches(), launches);
    EXPECT_TRUE(messages.isEmpty());  // it did start each time
}

// In "frames" mode the fake alternates all values between 0 and 1000 every 10 ms, so every band
// sees a difference of 1000.
TEST_F(MusicLightTest, BandMeansReachTheKeyboardEveryThirdFrame) {
    Plug({sim::Model::Keyboard});
    Mode("frames");
    Open();
    ASSERT_TRUE(WaitFor([&] {
        app::CDeviceOptionUI* e = EntryOf(Page(hid::kKeyboardWired));
        return e && e->IsConnected();
    }));
    // Five deliveries ensure the engine has taken in frames that differ, not just the first one.
    ASSERT_TRUE(WaitFor([&] { return window->Music().Deliveries() >= 5; }));
    // Every frame differs from the one before by 1000 in every value.
    light::KeyboardLightEngine* engine = KeyboardEngine();
    ASSERT_TRUE(engine);
    for (int band = 0; band < 25; ++band)
        EXPECT_EQ(engine->AudioLevel(band), 1000) << band;

    // Frames handed in as copy data count the same way: the third delivers.
    const int before = window->Music().Deliveries();
    // The helper is stopped first, so only the copy-data frames below can change the count.
    window->Music().Launcher().Shutdown();  // no more frames from the helper
    const int settled = window->Music().Deliveries();
    EXPECT_GE(settled, before);
    // An encoded all-zero frame with its first 8 bytes skipped, keeping 2000 bytes. The hostile
    // test shows 1999 bytes being refused.
    audiorecord::LevelFrame f{};
    const auto record = audiorecord::EncodeLevelFrame(f);
    const QByteArray payload(reinterpret_cast<const char*>(record.data()) + 8, 2000);
    int delivered = 0;
    // Nine frames handed in one by one. Only the final difference counts, and it must be exactly
    // 3.
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(window->DeliverCopyData(1, payload));
        delivered = window->Music().Deliveries() - settled;
    }
    EXPECT_EQ(delivered, 3);
}

TEST_F(MusicLightTest, HostileFramesHarmNothing) {
    Plug({sim::Model::Keyboard});
    Mode("hostile");
    Open();
    // After the oversize record the helper is dropped and a new one started.
    ASSERT_TRUE(WaitFor([&] { return Run(0).contains("hostile sent") && Greeted(Run(1)); }))
        << Log().join(QLatin1Char('\n')).toStdString();
    // The hostile script (short records, extreme values, an oversize record) must not have torn
    // the window down.
    EXPECT_TRUE(window->isVisible() || !window->Destroyed());
    // Short copy data is refused; the extremes stay within range.
    EXPECT_FALSE(window->DeliverCopyData(1, QByteArray(1999, '\x7f')));
    EXPECT_FALSE(window->DeliverCopyData(2, QByteArray(23, '\x7f')));
    EXPECT_TRUE(window->DeliverCopyData(2, QByteArray(100, '\x01')));
    light::KeyboardLightEngine* engine = KeyboardEngine();
    ASSERT_TRUE(engine);
    // After frames full of INT32_MIN and INT32_MAX, no band level may have become negative.
    for (int band = 0; band < 25; ++band)
        EXPECT_GE(engine->AudioLevel(band), 0);
}

// --- The styles window -----------------------------------------------------------

class MusicWindowTest : public MusicLightTest {
protected:
    // Opens the styles window as "music_setting_btn" does and runs `act` in it.
    void InWindow(const std::function<void(appearance::CMusicWnd*)>& act) {
        // The timer is queued before ShowMusicWindow, and ran is checked only after that call
        // returns. So the test expects ShowMusicWindow to process events until the styles window
        // closes. An ASSERT failing inside the lambda only leaves the lambda, so ran stays false
        // and is reported.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(
                WaitFor([&] { return window->GetSecondaryWindow(SecondaryWindow::Music); }));
            auto* w = dynamic_cast<appearance::CMusicWnd*>(
                window->GetSecondaryWindow(SecondaryWindow::Music));
            ASSERT_TRUE(w);
            w->GetPaintManager().UpdateLayout();
            act(w);
            ran = true;
            // Closes the window as cancelled if act left it open; otherwise ShowMusicWindow would
            // never return.
            if (window->GetSecondaryWindow(SecondaryWindow::Music))
                w->Close(appearance::CMusicWnd::kCancelled);
        });
        window->ShowMusicWindow();
        EXPECT_TRUE(ran);
    }
    // Null when the window has no control of that name.
    static ui::CControlUI* In(appearance::CMusicWnd* w, const char* name) {
        return w->FindControl(QString::fromLatin1(name));
    }
    // Clicks at the centre of the control, after asserting that it exists and is visible.
    static void ClickIn(appearance::CMusicWnd* w, const char* name) {
        ui::CControlUI* c = In(w, name);
        ASSERT_TRUE(c && c->isVisible()) << name;
        QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, c->rect().center());
    }
};

TEST_F(MusicWindowTest, EditsAStyleAndOkStoresAndSendsIt) {
    WriteStyles(0, 9, 0, 0);
    Open();
    ASSERT_TRUE(WaitFor([&] { return Greeted(Run(0)); }));
    QSize size;
    QString name3;
    InWindow([&](appearance::CMusicWnd* w) {
        size = w->size();
        // Tab 3 selects style index 2, because tabs count from 1 and styles from 0.
        ClickIn(w, "audio_select_tab3");
        EXPECT_EQ(w->Info().currentStyle, 2);
        auto* edit = dynamic_cast<ui::CEditUI*>(In(w, "audio_edit_name3"));
        ASSERT_TRUE(edit);
        // An emptied name followed by a kill-focus notification must bring back the default name,
        // "第三组", checked below.
        edit->SetText(QString());
        w->GetPaintManager().SendNotify(edit, QString::fromLatin1(ui::DUI_MSGTYPE_KILLFOCUS));
        name3 = edit->GetText();
        auto* red = dynamic_cast<ui::CProgressUI*>(In(w, "audio_r_slider"));
        auto* green = dynamic_cast<ui::CProgressUI*>(In(w, "audio_g_slider"));
        ASSERT_TRUE(red && green);
        EXPECT_EQ(red->GetMaxValue(), 9);
        red->SetValue(7);
        // The value-changed notification is sent by hand, as a drag would send it, so the window's
        // handler sees the new value.
        w->GetPaintManager().SendNotify(red, QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED));
        green->SetValue(0);
        w->GetPaintManager().SendNotify(green, QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED));
        EXPECT_EQ(In(w, "audio_r_value")->GetText(), QStringLiteral("7"));
        ClickIn(w, "okbtn");
    });
    EXPECT_EQ(size, QSize(369, 276));
    EXPECT_EQ(name3, QString::fromUtf8("第三组"));
    const Json::Value saved = profiles::readjsonFile(StylesFile())["Device"]["AudioLightInfo"];
    EXPECT_EQ(saved["nAudioStyle"].asInt(), 2);
    EXPECT_EQ(saved["nStyleR2"].asInt(), 7);
    EXPECT_EQ(saved["nStyleG2"].asInt(), 0);
    EXPECT_EQ(saved["nStyleName3"].asString(), "第三组");
    // Pressing OK must also send the edited colour to the running helper.
    EXPECT_TRUE(WaitFor([&] { return Run(0).contains("colour 7 1 0"); }))
        << Run(0).join(QLatin1Char('\n')).toStdString();
}

TEST_F(MusicWindowTest, CancelChangesNothing) {
    WriteStyles(1, 3, 4, 5);
    Open();
    const QByteArray before = [] {
        QFile f(StylesFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    InWindow([&](appearance::CMusicWnd* w) {
        // Tab 4 is style index 3. Its red is set to 9, then the window is closed without OK.
        ClickIn(w, "audio_select_tab4");
        auto* red = dynamic_cast<ui::CProgressUI*>(In(w, "audio_r_slider"));
        red->SetValue(9);
        w->GetPaintManager().SendNotify(red, QString::fromLatin1(ui::DUI_MSGTYPE_VALUECHANGED));
        ClickIn(w, "closebtn");
    });
    QFile f(StylesFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must match byte for byte. In memory, style 1 stays current, and style 3's red stays
    // 0 because WriteStyles stored only style 1.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(window->Music().Styles().currentStyle, 1);
    EXPECT_EQ(window->Music().Styles().colours[3].red, 0);
}

// The file holds a style number of 9, a red of 250, an array where a name belongs, and a
// 100-character name. The window must open on style 0 with red 9, the default first name, and the
// long name cut to 32 characters.
TEST_F(MusicWindowTest, AHostileFileOpensClamped) {
    Json::Value doc;
    Json::Value& info = doc["Device"]["AudioLightInfo"];
    info["nAudioStyle"] = 9;
    info["nStyleR0"] = 250;
    info["nStyleName1"] = Json::Value(Json::arrayValue);
    info["nStyleName2"] = std::string(100, 'n');
    QDir().mkpath(platform::GetUserDataRoot());
    ASSERT_EQ(profiles::WriteJsonFile(StylesFile(), doc), 0);
    Open();
    InWindow([&](appearance::CMusicWnd* w) {
        EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(In(w, "audio_select_tab1"))->IsSelected());
        EXPECT_EQ(dynamic_cast<ui::CProgressUI*>(In(w, "audio_r_slider"))->GetValue(), 9);
        EXPECT_EQ(In(w, "audio_edit_name1")->GetText(), QString::fromUtf8("第一组"));
        EXPECT_EQ(In(w, "audio_edit_name2")->GetText().size(), 32);
    });
}

TEST_F(MusicWindowTest, AFailedWriteIsShownAndTheEditsStay) {
    Open();
    const QString file = StylesFile();
    bool stillOpen = false;
    QString error;
    InWindow([&](appearance::CMusicWnd* w) {
        ClickIn(w, "audio_select_tab2");
        // The data root is read-only only while this guard lives, so the OK below must fail to
        // save.
        testsupport::ScopedReadOnlyFolder readOnly(platform::GetUserDataRoot());
        ASSERT_TRUE(readOnly.IsReadOnly());
        ClickIn(w, "okbtn");
        QTest::qWait(50);
        stillOpen = window->GetSecondaryWindow(SecondaryWindow::Music) != nullptr;
        error = In(w, "music_error_text")->GetText();
        // The window keeps the tab-2 style, while the main window's styles below stay at 0.
        EXPECT_EQ(w->Info().currentStyle, 1);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(window->Music().Styles().currentStyle, 0);
}

TEST_F(MusicWindowTest, FollowsTheLanguageAndTheDpiWhileOpen) {
    Open();
    // The window's own DPI is set once its start is done.
    ASSERT_TRUE(WaitFor([&] { return !window->HasTimer(app::kTimerApplyDpi); }));
    const int en = app::FindLanguageIndex(QStringLiteral("en_US"));
    const int zh = app::FindLanguageIndex(QStringLiteral("zh_CN"));
    ASSERT_GE(en, 0);
    ASSERT_GE(zh, 0);
    // English is set first, so the English texts checked below do not depend on the start-up
    // language.
    platform::Send(window->GetHWND(), app::WM_LANGUAGE_CHANGED, ui::WPARAM(en), 0);
    struct Seen {
        QString title, error, ok;
        int okHeight = 0, dpi = 0;
        QSize size;
        QPoint centre;
    };
    auto see = [](appearance::CMusicWnd* w) {
        w->GetPaintManager().UpdateLayout();
        ui::CControlUI* ok = In(w, "okbtn");
        Seen r;
        r.title = In(w, "music_title")->GetText();
        r.error = In(w, "music_error_text")->GetText();
        r.ok = ok->GetText();
        r.okHeight = ok->GetPos().height();
        r.dpi = w->GetPaintManager().GetDPI();
        r.size = w->size();
        r.centre = w->geometry().center();
        return r;
    };
    Seen english, chinese, large, back;
    InWindow([&](appearance::CMusicWnd* w) {
        // A failed save leaves its message, which must follow too.
        {
            // The guard closes before the readings, but the message from the failed save must stay
            // on screen and follow each language change.
            testsupport::ScopedReadOnlyFolder readOnly(platform::GetUserDataRoot());
            ASSERT_TRUE(readOnly.IsReadOnly());
            ClickIn(w, "okbtn");
        }
        english = see(w);
        platform::Send(window->GetHWND(), app::WM_LANGUAGE_CHANGED, ui::WPARAM(zh), 0);
        EXPECT_TRUE(WaitFor([&] { return In(w, "music_error_text")->GetText() != english.error; }));
        chinese = see(w);
        // At 192 DPI everything doubles: 369x276 becomes 738x552, and the OK button becomes twice
        // as tall. The centre stays where it was.
        platform::Send(window->GetHWND(), ui::WM_DPICHANGED, 192, 0);
        EXPECT_TRUE(WaitFor([&] { return w->size() != english.size; }));
        large = see(w);
        platform::Send(window->GetHWND(), ui::WM_DPICHANGED, 96, 0);
        EXPECT_TRUE(WaitFor([&] { return w->size() == english.size; }));
        back = see(w);
    });
    EXPECT_EQ(english.title, QStringLiteral("Music light styles"));
    EXPECT_EQ(english.error, QStringLiteral("Could not be saved; your changes are kept here."));
    EXPECT_EQ(chinese.title, QString::fromUtf8("音乐灯效风格"));
    EXPECT_EQ(chinese.error, QString::fromUtf8("无法保存，修改仍保留在此窗口中。"));
    EXPECT_EQ(chinese.ok, QString::fromUtf8("确定"));
    EXPECT_EQ(large.size, QSize(738, 552));
    EXPECT_EQ(large.centre, english.centre);
    EXPECT_EQ(large.dpi, 192);
    EXPECT_EQ(large.okHeight, chinese.okHeight * 2);
    EXPECT_EQ(back.size, QSize(369, 276));
    EXPECT_EQ(back.dpi, 96);
    // Puts English back, so later tests are not left in Chinese.
    platform::Send(window->GetHWND(), app::WM_LANGUAGE_CHANGED, ui::WPARAM(en), 0);
}

}  // namespace
}  // namespace devwin

namespace devwin {
namespace {

// Pictures of the styles window for a person to look at:
// <build>/screenshots/music_<language>_<dpi>.png.
TEST_F(MusicWindowTest, Screenshots) {
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    // The styles window gets its data directly, with no main window and a save callback that
    // always succeeds.
    audiolight::AudioLightInfo info;
    for (int i = 0; i < audiolight::kStyleCount; ++i)
        info.names[size_t(i)] = audiolight::DefaultStyleName(i);
    info.currentStyle = 1;
    info.colours[1] = {2, 9, 6};
    info.names[3] = QStringLiteral("Party");
    // The resource manager is shared by all windows, so the language switched here is put back to
    // English at the end.
    auto* rm = ui::CResourceManager::GetInstance();
    for (const char* language : {"en", "cn"}) {
        rm->LoadLanguageByName(QString::fromLatin1(language));
        rm->ReloadText();
        for (int dpi : {96, 192}) {
            QImage shot;
            // A 50 ms timer grabs and closes the window. The shot is checked only after
            // ShowMusicWnd returns, which happens once the window has closed.
            appearance::CMusicWnd::ShowMusicWnd(
                nullptr, info, dpi, [](const audiolight::AudioLightInfo&) { return true; },
                [&](appearance::CMusicWnd* w) {
                    QTimer::singleShot(50, w, [&, w] {
                        w->GetPaintManager().UpdateLayout();
                        shot = w->grab().toImage();
                        w->Close(appearance::CMusicWnd::kCancelled);
                    });
                });
            ASSERT_FALSE(shot.isNull());
            // At 192 DPI this expects 738x552.
            EXPECT_EQ(shot.size(), QSize(369, 276) * dpi / 96);
            EXPECT_TRUE(shot.save(QStringLiteral("%1/music_%2_%3.png")
                                      .arg(folder, QString::fromLatin1(language))
                                      .arg(dpi)));
        }
    }
    rm->LoadLanguageByName(QStringLiteral("en"));
    rm->ReloadText();
}

}  // namespace
}  // namespace devwin
