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
    int LitKeys() {
        const light::LightFrame& f = Engine()->Frame();
        int lit = 0;
        for (int i = 0; i < f.Size(); ++i)
            lit += light::LightLevel(f.Get(i)) > 0 ? 1 : 0;
        return lit;
    }

    struct Observed {
        int32_t loudestBand = 0;  // the tone band's highest mean
        int mostLitKeys = 0;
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
                seen.mostLitKeys = std::max(seen.mostLitKeys, LitKeys());
                return done.load();
            },
            30s);
        player.join();
        return seen;
    }
    // Short tones until the keys react (the null sink's monitor starts
    // delivering a moment after the helper connects).
    bool KeysReactWithin(std::chrono::seconds limit, int darkKeys) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const Observed seen = PlayWatching(testsupport::GatedTone(1000, 0.5, 150, 2));
            if (seen.loudestBand >= 300 && seen.mostLitKeys > darkKeys)
                return true;
        }
        return false;
    }

    static PrivateSoundServer* server_;
};

PrivateSoundServer* MusicEndToEnd::server_ = nullptr;

TEST_F(MusicEndToEnd, ATonesLightsTheKeysAndAKilledHelperComesBack) {
    Plug({sim::Model::Keyboard});
    Open();
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            app::CDeviceOptionUI* e = EntryOf(Page(hid::kKeyboardWired));
            return e && e->IsConnected();
        },
        10s));
    devices::CVelmoraUSBDevice* keyboard = Page(hid::kKeyboardWired);
    panels::ApplyLightEdit(*keyboard,
                           [](devices::LightWords& w) { panels::LightFields::SetEffect(w, 29); });
    ASSERT_TRUE(Engine());
    // Quiet: the keys settle to what the effect shows without sound.
    QTest::qWait(1500);
    const int darkKeys = LitKeys();

    ASSERT_TRUE(KeysReactWithin(20s, darkKeys));
    // A second after the tone the bars are down again.
    QTest::qWait(1000);
    EXPECT_LT(Engine()->AudioLevel(kToneBand), 100);
    EXPECT_LE(LitKeys(), darkKeys);

    const qint64 pid = window->Music().Launcher().ProcessId();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(KeysReactWithin(10s, darkKeys));
    EXPECT_NE(window->Music().Launcher().ProcessId(), pid);
    std::cout << "keys reacted again " << clock.elapsed() << " ms after the kill\n";
}

}  // namespace
}  // namespace devwin
