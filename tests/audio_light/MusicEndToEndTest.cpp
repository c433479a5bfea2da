// The whole way with a real (private) sound server: a gated tone played
// into the default output, the real helper recording its monitor, the main
// window offscreen turning its frames into band means for the virtual
// keyboard on the music effect. The keys light during the tone and fall
// dark after it; a killed helper is replaced and the keys react again.
#include "DeviceWindowFixture.h"
#include "SoundServer.h"

#include "app/MusicLight.h"
#include "devices/keyboard/VelmoraKeyboardDevice.h"
#include "devices/light/KeyboardLightEngine.h"
#include "panels/LightEdits.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

namespace devwin {
namespace {

using testsupport::PrivateSoundServer;

constexpr int kToneBand = 13;  // 1 kHz

class MusicEndToEnd : public DeviceWindowTest {
protected:
    static void SetUpTestSuite() {
        DeviceWindowTest::SetUpTestSuite();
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
        DeviceWindowTest::SetUp();
        // The helper (our child) finds the private server and its own lock
        // folder through our environment.
        const QProcessEnvironment env = server_->Environment();
        for (const QString& key : env.keys())
            if (key.startsWith(QLatin1String("PULSE")) || key.startsWith(QLatin1String("XDG_")) ||
                key.startsWith(QLatin1String("PIPEWIRE")))
                qputenv(key.toLocal8Bit().constData(), env.value(key).toLocal8Bit());
        qputenv("NUVARO_AUDIORECORD", QByteArray(NUVARO_AUDIORECORD_PATH));
    }
    void TearDown() override {
        DeviceWindowTest::TearDown();
        qunsetenv("NUVARO_AUDIORECORD");
    }

    light::KeyboardLightEngine* Engine() {
        auto* k = dynamic_cast<devices::CVelmoraKeyboardDevice*>(Page(hid::kKeyboardWired));
        return k ? &k->KeyboardEngine() : nullptr;
    }
    // How much light the keys give: the sum of every key's colour times
    // its level.
    int64_t KeyLight() {
        const light::LightFrame& f = Engine()->Frame();
        int64_t sum = 0;
        for (int i = 0; i < f.Size(); ++i) {
            const uint32_t w = f.Get(i);
            const light::Rgb c = light::LightColour(w);
            sum += int64_t(c.r + c.g + c.b) * light::LightLevel(w);
        }
        return sum;
    }

    struct Observed {
        int32_t loudestBand = 0;  // the tone band's highest mean
        int64_t mostLight = 0;
    };
    // Plays `samples` on a worker while the event loop runs, watching the
    // keyboard page.
    Observed PlayWatching(const std::vector<int16_t>& samples) {
        std::atomic<bool> done{false};
        std::thread player([&] {
            server_->Play(QString::fromLatin1(PrivateSoundServer::kSinkName), samples);
            done = true;
        });
        Observed seen;
        testsupport::SpinUntil(
            [&] {
                seen.loudestBand = std::max(seen.loudestBand, Engine()->AudioLevel(kToneBand));
                seen.mostLight = std::max(seen.mostLight, KeyLight());
                return done.load();
            },
            30s);
        player.join();
        return seen;
    }
    // Short tones until the keys react (the null sink's monitor starts
    // delivering a moment after the helper connects).
    bool KeysReactWithin(std::chrono::seconds limit, int64_t quiet) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const Observed seen = PlayWatching(testsupport::GatedTone(1000, 0.5, 150, 2));
            if (seen.loudestBand >= 300 && seen.mostLight > quiet)
                return true;
            std::cout << "not yet: band " << seen.loudestBand << ", key light " << seen.mostLight
                      << " (quiet " << quiet << "), deliveries " << window->Music().Deliveries()
                      << "\n";
        }
        return false;
    }

    static PrivateSoundServer* server_;
};

PrivateSoundServer* MusicEndToEnd::server_ = nullptr;

TEST_F(MusicEndToEnd, AToneLightsTheKeysAndAKilledHelperComesBack) {
    Plug({sim::Model::Keyboard});
    Open();
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            app::CDeviceOptionUI* e = EntryOf(Page(hid::kKeyboardWired));
            return e && e->IsConnected();
        },
        10s));
    // The keyboard page with its lighting panel comes later; the device
    // layer's light engine goes on the music effect (29) directly, bars
    // white on black.
    ASSERT_TRUE(Engine());
    // After the first contact and the settings read, which load the
    // profile's effect.
    QTest::qWait(3000);
    light::LightState state = Engine()->GetLightState();
    state.effect = 29;
    state.brightness = 4;
    Engine()->ChangeEffect(state);
    light::MusicSettings music;
    music.style = 1;
    music.fgRed = music.fgGreen = music.fgBlue = 255;
    Engine()->SetMusicSettings(music);
    // Quiet: the keys settle to what the effect shows without sound.
    QTest::qWait(1500);
    const int64_t quiet = KeyLight();
    std::cout << "key light without sound " << quiet << ", effect "
              << int(Engine()->GetLightState().effect) << ", music style "
              << int(Engine()->GetMusicSettings().style) << ", base "
              << int(Engine()->GetMusicSettings().bkRed) << ","
              << int(Engine()->GetMusicSettings().bkGreen) << ","
              << int(Engine()->GetMusicSettings().bkBlue) << "\n";

    ASSERT_TRUE(KeysReactWithin(20s, quiet));
    // One long tone, then a second of silence: the keys light during the
    // tone and are dark again within the second after it.
    const Observed during = PlayWatching(testsupport::GatedTone(1000, 0.5, 600, 1));
    const int64_t litDuring = during.mostLight;
    // The fall is printed (about 700 ms on an idle machine); a loaded one
    // may take longer, so the test only asks that the keys go dark.
    std::vector<int64_t> after;
    for (int i = 0; i < 30 && (after.empty() || after.back() > quiet); ++i) {
        QTest::qWait(100);
        after.push_back(KeyLight());
    }
    std::cout << "key light during the tone " << litDuring << ", after it:";
    for (int64_t v : after)
        std::cout << " " << v;
    std::cout << " (dark after " << after.size() * 100 << " ms)\n";
    EXPECT_GT(litDuring, quiet);
    EXPECT_LT(Engine()->AudioLevel(kToneBand), 100);
    EXPECT_LE(after.back(), quiet);

    const qint64 pid = window->Music().Launcher().ProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer clock;
    clock.start();
    // The time is printed (0.7 to 2.1 s seen: a relaunch, then the sound
    // server's monitor starts); the test asks only that the keys come back.
    ASSERT_TRUE(KeysReactWithin(10s, quiet));
    EXPECT_NE(window->Music().Launcher().ProcessId(), pid);
    std::cout << "keys reacted again " << clock.elapsed() << " ms after the kill\n";
}

}  // namespace
}  // namespace devwin
