// The real helper against a real (private) sound server: a gated tone
// played into the default output's null sink shows in its level frames;
// it follows a change of the default output and survives a server restart.
#include "HelperSupport.h"
#include "SoundServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <atomic>
#include <iostream>
#include <thread>

namespace audiorecord::test {
namespace {

using testsupport::PrivateSoundServer;
using namespace std::chrono_literals;

constexpr int kToneBar = 13;  // 1 kHz
constexpr int32_t kLit = 1500;
constexpr int32_t kDark = 50;

// A helper started as the main program would, reading its records as
// they come.
class RunningHelper {
public:
    explicit RunningHelper(const QProcessEnvironment& env) {
        QProcessEnvironment withDebug = env;
        withDebug.insert(QStringLiteral("NUVARO_DEBUG"), QStringLiteral("1"));
        process_.setProcessEnvironment(withDebug);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { collector_.Feed(process_.readAllStandardOutput()); });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { log_ += process_.readAllStandardError(); });
        process_.start(HelperPath(), {});
        process_.waitForStarted(5000);
        for (Command c : {Command::Greeting, Command::ResetAnalysis, Command::StartSending})
            Send(EncodeControl(c));
    }
    ~RunningHelper() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    void Send(const std::vector<uint8_t>& bytes) {
        process_.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    size_t FrameCount() const { return collector_.Output().frames.size(); }
    const LevelFrame& Frame(size_t i) const { return collector_.Output().frames[i]; }
    const Peaks& PeaksAt(size_t i) const { return collector_.Output().peaks[i]; }
    bool Running() const { return process_.state() == QProcess::Running; }
    const QByteArray& Log() const { return log_; }
    bool Broken() const { return collector_.Output().error != StreamError::None; }

    // The highest tone bar among frames [from, to).
    int32_t HighestToneBar(size_t from, size_t to) const {
        int32_t best = 0;
        for (size_t i = from; i < std::min(to, FrameCount()); ++i)
            best = std::max(best, Bar(Frame(i), kToneBar));
        return best;
    }

private:
    QProcess process_;
    OutputCollector collector_;
    QByteArray log_;
};

class HelperWithSoundServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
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
        ASSERT_TRUE(server_->SetDefaultSink(QString::fromLatin1(PrivateSoundServer::kSinkName)));
    }

    // Plays on a worker thread while the event loop keeps reading the
    // helper; returns once played and `after` has passed.
    static bool Play(const QString& sink, const std::vector<int16_t>& samples,
                     std::chrono::milliseconds after = 0ms) {
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread player([&] {
            ok = server_->Play(sink, samples);
            done = true;
        });
        testsupport::SpinUntil([&] { return done.load(); }, 30s);
        player.join();
        if (after > 0ms)
            testsupport::SpinUntil([] { return false; }, after);
        return ok;
    }

    // Plays short tones into `sink` until the helper's frames show one.
    static bool ToneShowsWithin(RunningHelper& helper, const QString& sink,
                                std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const size_t before = helper.FrameCount();
            Play(sink, testsupport::GatedTone(1000, 0.5, 300, 1), 200ms);
            if (helper.HighestToneBar(before, helper.FrameCount()) >= kLit)
                return true;
        }
        return false;
    }

    static QString Sink() { return QString::fromLatin1(PrivateSoundServer::kSinkName); }

    static PrivateSoundServer* server_;
};

PrivateSoundServer* HelperWithSoundServer::server_ = nullptr;

TEST_F(HelperWithSoundServer, AGatedToneLightsItsBarAndFallsDarkAfter) {
    RunningHelper helper(server_->Environment());
    // The null sink's monitor may take a moment to start delivering.
    ASSERT_TRUE(ToneShowsWithin(helper, Sink(), 15s)) << helper.Log().constData();

    const size_t start = helper.FrameCount();
    const int cycles = 5;
    ASSERT_TRUE(Play(Sink(), testsupport::GatedTone(1000, 0.5, 300, cycles), 1000ms));
    const size_t end = helper.FrameCount();
    ASSERT_FALSE(helper.Broken());
    // 3.4 s of audio at 50 to 100 frames a second.
    EXPECT_GE(end - start, 150u);
    EXPECT_LE(end - start, 500u);

    int rises = 0;
    int falls = 0;
    bool lit = false;
    int32_t loudest = 0;
    for (size_t i = start; i < end; ++i) {
        const int32_t level = Bar(helper.Frame(i), kToneBar);
        if (!lit && level >= kLit) {
            lit = true;
            ++rises;
        } else if (lit && level <= kDark) {
            lit = false;
            ++falls;
        }
        loudest = std::max(loudest, helper.PeaksAt(i)[3]);
    }
    EXPECT_GE(rises, cycles - 1);
    EXPECT_GE(falls, cycles - 1);
    EXPECT_GT(loudest, 800);  // kind 2 loudness follows the tone too
    // A second after the tone the bar is dark.
    EXPECT_LE(Bar(helper.Frame(end - 1), kToneBar), kDark);
    EXPECT_EQ(helper.PeaksAt(end - 1)[3], 0);
}

TEST_F(HelperWithSoundServer, FollowsANewDefaultOutput) {
    const QString other = QStringLiteral("nuvaro_test_sink_b");
    const QString sourceSink = QStringLiteral("nuvaro_test_sink_source");
    ASSERT_TRUE(server_->AddNullSink(other));
    // A default source apart from the outputs, so that no server moves the
    // helper's recording along with the default source: only the helper
    // itself can follow the default output.
    ASSERT_TRUE(server_->AddNullSink(sourceSink));
    ASSERT_TRUE(server_->SetDefaultSource(sourceSink + QStringLiteral(".monitor")));
    RunningHelper helper(server_->Environment());
    ASSERT_TRUE(ToneShowsWithin(helper, Sink(), 15s)) << helper.Log().constData();

    ASSERT_TRUE(server_->SetDefaultSink(other));
    EXPECT_TRUE(ToneShowsWithin(helper, other, 10s)) << helper.Log().constData();
    // The old output is not listened to any more.
    const size_t before = helper.FrameCount();
    ASSERT_TRUE(Play(Sink(), testsupport::GatedTone(1000, 0.5, 500, 1), 300ms));
    EXPECT_LT(helper.HighestToneBar(before, helper.FrameCount()), 500);
}

TEST_F(HelperWithSoundServer, FindsTheNextOutputWhenItsOutputIsRemoved) {
    const QString unplugged = QStringLiteral("nuvaro_test_sink_usb");
    ASSERT_TRUE(server_->AddNullSink(unplugged));
    ASSERT_TRUE(server_->SetDefaultSink(unplugged));
    RunningHelper helper(server_->Environment());
    ASSERT_TRUE(ToneShowsWithin(helper, unplugged, 15s)) << helper.Log().constData();

    // The server chooses the next default output itself.
    ASSERT_TRUE(server_->RemoveSink(unplugged));
    QString next;
    ASSERT_TRUE(testsupport::SpinUntil(
        [&] {
            next = server_->DefaultSink();
            return !next.isEmpty() && next != unplugged;
        },
        5s));
    EXPECT_TRUE(ToneShowsWithin(helper, next, 10s)) << helper.Log().constData();
    EXPECT_TRUE(helper.Running());
}

TEST_F(HelperWithSoundServer, ReconnectsAfterTheServerRestarts) {
    RunningHelper helper(server_->Environment());
    ASSERT_TRUE(ToneShowsWithin(helper, Sink(), 15s)) << helper.Log().constData();

    server_->Stop();
    testsupport::SpinUntil([] { return false; }, 500ms);
    ASSERT_TRUE(server_->Start()) << server_->Error().toStdString();
    EXPECT_TRUE(helper.Running());
    EXPECT_TRUE(ToneShowsWithin(helper, Sink(), 15s)) << helper.Log().constData();
    EXPECT_TRUE(helper.Log().contains("trying again every 2 s")) << helper.Log().constData();
}

TEST_F(HelperWithSoundServer, ColourStopReleaseAndStartTakeEffect) {
    RunningHelper helper(server_->Environment());
    ASSERT_TRUE(ToneShowsWithin(helper, Sink(), 15s)) << helper.Log().constData();
    // The loudest peak record while a tone plays.
    auto loudestPeaks = [&] {
        const size_t before = helper.FrameCount();
        Play(Sink(), testsupport::GatedTone(1000, 0.5, 400, 1), 100ms);
        Peaks best{};
        for (size_t i = before; i < helper.FrameCount(); ++i)
            if (helper.PeaksAt(i)[3] > best[3])
                best = helper.PeaksAt(i);
        return best;
    };

    helper.Send(EncodeStyleColour({9, 0, 3}));
    Peaks p = loudestPeaks();
    ASSERT_GT(p[3], 500);
    EXPECT_EQ(p[0], 255 * p[3] / 1000);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 85 * p[3] / 1000);

    helper.Send(EncodeControl(Command::ExternalGreen, 200));
    p = loudestPeaks();
    ASSERT_GT(p[3], 500);
    EXPECT_EQ(p[0], 255 * p[3] / 1000);
    EXPECT_EQ(p[1], 200 * p[3] / 1000);

    // Stopped and released: a tone brings nothing.
    helper.Send(EncodeControl(Command::StopSending));
    helper.Send(EncodeControl(Command::ReleaseServer));
    testsupport::SpinUntil([] { return false; }, 300ms);
    const size_t stopped = helper.FrameCount();
    Play(Sink(), testsupport::GatedTone(1000, 0.5, 400, 1), 300ms);
    EXPECT_EQ(helper.FrameCount(), stopped);
    EXPECT_TRUE(helper.Log().contains("releasing the sound server"));

    helper.Send(EncodeControl(Command::StartSending));
    EXPECT_TRUE(ToneShowsWithin(helper, Sink(), 10s)) << helper.Log().constData();
    EXPECT_TRUE(helper.Running());
}

}  // namespace
}  // namespace audiorecord::test
