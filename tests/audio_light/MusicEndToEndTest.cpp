// The whole way with a real (private) sound server, as a person does it: the
// keyboard's lighting tab put on the music effect through its effect list, a
// gated tone played into the default output, the real helper recording its
// monitor, the main window offscreen turning its frames into band means. The
// keys of the keyboard page and the frames streamed to the virtual keyboard
// light during the tone and fall dark after it; a killed helper is replaced
// and the keys react again.
#include "KeyboardWindowFixture.h"
#include "SoundServer.h"

#include "app/MusicLight.h"
#include "controls/DeviceKeyButtonUI.h"
#include "devices/light/KeyboardLightEngine.h"
#include "ui/UICombo.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

namespace devwin {
namespace {

using testsupport::PrivateSoundServer;
using Clock = std::chrono::steady_clock;

constexpr int kMusicEffect = 29;
constexpr int kToneBand = 13;  // 1 kHz
constexpr int kMostKeys = 160;

class MusicEndToEnd : public KeyboardWindowTest {
protected:
    static void SetUpTestSuite() {
        KeyboardWindowTest::SetUpTestSuite();
        server_ = new PrivateSoundServer;
        if (server_->Start())
            std::cout << "sound server: " << server_->Which().toStdString() << "\n";
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->Running())
            GTEST_SKIP() << "no sound server could start: " << server_->Error().toStdString();
        KeyboardWindowTest::SetUp();
        // The helper (our child) finds the private server and its own lock
        // folder through our environment.
        server_->ExportEnvironment();
        qputenv("NUVARO_AUDIORECORD", QByteArray(NUVARO_AUDIORECORD_PATH));
        Plug({sim::Model::Keyboard});
        Open();
        ASSERT_TRUE(WaitKeyboardReady());
    }
    void TearDown() override {
        KeyboardWindowTest::TearDown();
        qunsetenv("NUVARO_AUDIORECORD");
    }

    // How much light the page's keys show: every lit key's colour times its
    // level.
    int64_t PageLight() {
        int64_t sum = 0;
        for (int i = 0; i < kMostKeys; ++i) {
            auto* key =
                KbAs<controls::CDeviceKeyButtonUI>(qPrintable(QStringLiteral("key_%1").arg(i)));
            if (!key || !key->IsLightOn())
                continue;
            const uint32_t c = key->GetLightColour();
            sum += int64_t((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) * key->GetLightLevel();
        }
        return sum;
    }
    // How much light the last frame the virtual keyboard received shows.
    int64_t DeviceLight() {
        const auto frame = Virtual(sim::DeviceKind::Keyboard)->RegionBytes(QStringLiteral("frame"));
        return std::accumulate(frame.begin(), frame.end(), int64_t(0));
    }

    struct Light {
        int64_t page = 0, device = 0;
        bool Above(const Light& quiet) const { return page > quiet.page && device > quiet.device; }
        bool AtMost(const Light& quiet) const {
            return page <= quiet.page && device <= quiet.device;
        }
    };
    Light Now() { return {PageLight(), DeviceLight()}; }

    // Plays gated 1 kHz tones on a worker, one after another, until `stop`;
    // the event loop keeps running meanwhile.
    class TonePlayer {
    public:
        explicit TonePlayer(int gateMs, int cycles, bool once)
            : thread_([this, gateMs, cycles, once] {
                  const auto tone = testsupport::GatedTone(1000, 0.5, gateMs, cycles);
                  do
                      server_->Play(QString::fromLatin1(PrivateSoundServer::kSinkName), tone);
                  while (!once && !stop_);
                  finished_ = Clock::now();
                  done_ = true;
              }) {}
        ~TonePlayer() {
            stop_ = true;
            thread_.join();
        }
        bool Done() const { return done_; }
        Clock::time_point Finished() const { return finished_; }

    private:
        std::atomic<bool> stop_{false}, done_{false};
        Clock::time_point finished_;
        std::thread thread_;
    };

    struct Reaction {
        std::chrono::milliseconds keys{-1};      // both lights above quiet
        std::chrono::milliseconds launched{-1};  // a helper other than `oldPid` runs
        std::chrono::milliseconds firstFrame{-1};
    };
    // Waits, with tones playing, until both the page and the device light
    // above `quiet`; when and how that came about, or nothing.
    std::optional<Reaction> KeysReactWithin(std::chrono::seconds limit, const Light& quiet,
                                            qint64 oldPid = 0) {
        const auto start = Clock::now();
        const auto since = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        };
        TonePlayer tones(150, 2, /*once=*/false);
        Light most;
        Reaction r;
        int deliveries = window->Music().Deliveries();
        const bool reacted = testsupport::SpinUntil(
            [&] {
                const qint64 pid = window->Music().Launcher().ProcessId();
                if (r.launched.count() < 0 && pid > 0 && pid != oldPid) {
                    r.launched = since();
                    deliveries = window->Music().Deliveries();
                }
                // The first frame of the helper now running.
                if (r.launched.count() >= 0 && r.firstFrame.count() < 0 &&
                    window->Music().Deliveries() != deliveries)
                    r.firstFrame = since();
                const Light l = Now();
                most.page = std::max(most.page, l.page);
                most.device = std::max(most.device, l.device);
                return l.Above(quiet);
            },
            limit);
        if (!reacted) {
            std::cout << "keys did not react: page " << most.page << ", device " << most.device
                      << " (quiet " << quiet.page << ", " << quiet.device << "), deliveries "
                      << window->Music().Deliveries() << "\n";
            return std::nullopt;
        }
        r.keys = since();
        return r;
    }

    static PrivateSoundServer* server_;
};

PrivateSoundServer* MusicEndToEnd::server_ = nullptr;

TEST_F(MusicEndToEnd, AToneLightsTheKeysAndAKilledHelperComesBack) {
    // The lighting tab, the music effect from its effect list, bars in
    // columns on a black background.
    Click(Kb("deng_Op_tab"));
    auto* effects = KbAs<ui::CComboUI>("light_combo_modeSelect");
    ASSERT_TRUE(effects && effects->IsVisible());
    ASSERT_TRUE(effects->SelectItem(kMusicEffect, false, true));
    devices::CVelmoraKeyboardDevice* k = Keyboard();
    ASSERT_EQ(k->KeyboardEngine().GetLightState().effect, kMusicEffect);
    auto* styles = KbAs<ui::CComboUI>("light_combo_audiomodeSelect");
    ASSERT_TRUE(styles && styles->IsVisible());
    ASSERT_TRUE(styles->SelectItem(0, false, true) || styles->GetCurSel() == 0);
    Click(Kb("Close_bkColor_btn"));
    const light::MusicSettings music = k->KeyboardEngine().GetMusicSettings();
    ASSERT_EQ(music.style, 0);
    ASSERT_EQ(music.bkRed + music.bkGreen + music.bkBlue, 0);
    // The music effect is host-driven: the keyboard is told 0xFE and
    // streamed frames.
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            return Virtual(sim::DeviceKind::Keyboard)->RegionBytes(QStringLiteral("settings"))[1] ==
                   0xFE;
        },
        3s));

    // Without sound the keys settle to what the effect shows.
    QTest::qWait(1500);
    const Light quiet = Now();
    std::cout << "light without sound: page " << quiet.page << ", device " << quiet.device << "\n";

    // The null sink's monitor starts a moment after the helper connects.
    ASSERT_TRUE(KeysReactWithin(20s, quiet));

    // One long tone, then silence: lit during the tone, dark within a second
    // after it ends (as the sound server reports it played).
    Light most;
    {
        TonePlayer tone(600, 1, /*once=*/true);
        testsupport::SpinUntil(
            [&] {
                const Light l = Now();
                most.page = std::max(most.page, l.page);
                most.device = std::max(most.device, l.device);
                return tone.Done();
            },
            30s);
        ASSERT_TRUE(tone.Done());
        std::vector<Light> after;
        const auto end = tone.Finished();
        Clock::time_point dark{};
        while (Clock::now() - end < 2s) {
            const Light l = Now();
            after.push_back(l);
            if (l.AtMost(quiet)) {
                dark = Clock::now();
                break;
            }
            QTest::qWait(20);
        }
        std::cout << "light during the tone: page " << most.page << ", device " << most.device
                  << "; after it (page):";
        for (const Light& l : after)
            std::cout << " " << l.page;
        std::cout << "\n";
        EXPECT_TRUE(most.Above(quiet));
        ASSERT_NE(dark, Clock::time_point{}) << "the keys stayed lit 2 s after the tone";
        const auto fall = std::chrono::duration_cast<std::chrono::milliseconds>(dark - end);
        std::cout << "dark " << fall.count() << " ms after the tone\n";
        EXPECT_LE(fall, 1000ms);
        EXPECT_LT(k->KeyboardEngine().AudioLevel(kToneBand), 100);
    }

    const qint64 pid = window->Music().Launcher().ProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    const auto again = KeysReactWithin(10s, quiet, pid);
    ASSERT_TRUE(again);
    std::cout << "after the kill: new helper at " << again->launched.count()
              << " ms, its first frame at " << again->firstFrame.count() << " ms, keys reacted at "
              << again->keys.count() << " ms\n";
    // The watchdog looks once a second.
    EXPECT_GE(again->launched.count(), 0);
    EXPECT_LE(again->launched, 1500ms);
    // PulseAudio's null sink runs in blocks of up to 2 s until a monitor
    // asks for less, so a new recording's first frame may wait that long
    // there (real outputs and PipeWire's null sink start at once).
    const auto serverStart = server_->IsPipeWire() ? 0ms : 2000ms;
    EXPECT_LE(again->keys, 3000ms + serverStart);
}

}  // namespace
}  // namespace devwin
