// The system library against a real, private sound server (the shared test
// fixture: PipeWire with its pulse server, else PulseAudio) with a null sink
// standing for the headset's card as the default output and a virtual
// microphone as the default input: the equaliser on PipeWire and the mixer
// backend on ALSA's "pulse" control device, checked with the server's own
// tools.
#include "AudioTestSupport.h"
#include "SoundServer.h"
#include "TestSupport.h"
#include "audio/EndpointSelection.h"
#include "audio/EqualiserGraph.h"
#include "audio/SystemAudioLibrary.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <iostream>

using audio::AudioChange;
using audio::PropertyValue;
using testsupport::SpinUntil;
using namespace std::chrono_literals;

namespace {

// Waits up to 10 s and returns only standard output. On a timeout the process is killed and the
// result is empty, so a hung tool looks the same as empty output; the exit status is not checked.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonArray Dump() {
    // Output that does not parse as JSON gives a null document, whose array() is empty, so every
    // lookup below finds nothing.
    return QJsonDocument::fromJson(RunTool("pw-dump", {}).toUtf8()).array();
}

// Returns the first node with this node.name, or an empty object. On an empty object,
// ["id"].toInt() is 0.
QJsonObject NodeNamed(const QJsonArray& dump, const QString& name) {
    for (const auto& v : dump) {
        const QJsonObject o = v.toObject();
        if (o["type"].toString() == "PipeWire:Interface:Node" &&
            o["info"]["props"]["node.name"].toString() == name)
            return o;
    }
    return {};
}

// The user's default output choice in the "default" metadata.
QString ConfiguredSink(const QJsonArray& dump) {
    // Only the metadata object named "default" is searched. The value is a JSON object whose name
    // field is the sink; the result is empty when the key is unset.
    for (const auto& v : dump) {
        const QJsonObject o = v.toObject();
        if (o["type"].toString() != "PipeWire:Interface:Metadata" ||
            o["props"]["metadata.name"].toString() != "default")
            continue;
        for (const auto& item : o["metadata"].toArray()) {
            const QJsonObject entry = item.toObject();
            if (entry["key"].toString() == "default.configured.audio.sink")
                return entry["value"].toObject()["name"].toString();
        }
    }
    return {};
}

// "node:control" -> value from the node's Props parameter.
std::map<QString, double> Controls(const QJsonObject& node) {
    // Each Props entry holds a flat list that alternates name and value. The i + 1 < size bound
    // skips a trailing name without a value, and a later entry overwrites an earlier one.
    std::map<QString, double> controls;
    for (const auto& props : node["info"]["params"]["Props"].toArray()) {
        const QJsonArray list = props.toObject()["params"].toArray();
        for (qsizetype i = 0; i + 1 < list.size(); i += 2)
            controls[list[i].toString()] = list[i + 1].toDouble();
    }
    return controls;
}

// True if any link runs from the output node's id to the input node's id.
bool Linked(const QJsonArray& dump, int outputNode, int inputNode) {
    for (const auto& v : dump) {
        const QJsonObject o = v.toObject();
        if (o["type"].toString() == "PipeWire:Interface:Link" &&
            o["info"]["output-node-id"].toInt() == outputNode &&
            o["info"]["input-node-id"].toInt() == inputNode)
            return true;
    }
    return false;
}

// The null sink is tagged with this card number, and the same number names the fixture card
// folder, which is how the library's found card is tied to the sink.
constexpr int kHeadsetCard = 5;

class SoundServer : public ::testing::Test {
protected:
    // One server for the whole program: its headset sink stands for card
    // kHeadsetCard.
    static void SetUpTestSuite() {
        // The server is started once for all tests. If it fails to start, every test is skipped in
        // SetUp instead of failing.
        server_ = new testsupport::PrivateSoundServer;
        if (!server_->Start())
            return;
        std::cout << "sound server: " << server_->Which().toStdString() << "\n";
        server_->ExportEnvironment();
        // A setup failure is recorded here and reported by each test's SetUp through ASSERT_EQ.
        if (!server_->AddNullSink("zr7_headset",
                                  QStringLiteral("api.alsa.card=%1").arg(kHeadsetCard)) ||
            !server_->AddVirtualSource("zr7_microphone") ||
            !server_->SetDefaultSink("zr7_headset") || !server_->SetDefaultSource("zr7_microphone"))
            setUpError_ = "the headset's sink or the microphone could not be set up";
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Each test gets fresh fake proc and dev trees in its own temporary directory, holding one
    // matching card at card_.
    void SetUp() override {
        if (!server_->Running())
            GTEST_SKIP() << "no sound server could start: " << server_->Error().toStdString();
        ASSERT_EQ(setUpError_, nullptr) << setUpError_;
        QDir().mkpath(proc_);
        QDir().mkpath(dev_);
        audiotest::MakeCard(proc_, card_, "0c76:1630\n", {"pcm0p", "pcm0c"});
    }

    // The equaliser needs PipeWire; a private PulseAudio serves the mixer only.
    bool SkipWithoutPipeWire() { return !server_->IsPipeWire(); }

    // Passing a different card number moves the fake card folder, so the library finds the card
    // that matches a different sink. Init and endpoint selection must both succeed before the test
    // goes on.
    void Start(int card = -1) {
        if (card >= 0 && card != card_) {
            QDir(QString("%1/card%2").arg(proc_).arg(card_)).removeRecursively();
            audiotest::MakeCard(proc_, card, "0c76:1630\n", {"pcm0p", "pcm0c"});
        }
        audio::SystemAudioConfig config;
        config.procAsound = proc_;
        config.devSnd = dev_;
        config.mixerDevice = "pulse";
        library_ = std::make_unique<audio::SystemAudioLibrary>(config);
        // Every change the library reports is appended in arrival order for LastChangeOf to
        // search.
        library_->RegisterCallbackFunction([this](const AudioChange& c) { changes_.push_back(c); });
        ASSERT_EQ(library_->ConfLibInit(), 0);
        endpoints_ = audio::SelectEndpoints(*library_);
        ASSERT_TRUE(endpoints_.hasPlayback && endpoints_.hasCapture);
    }

    // Equaliser properties go to the playback endpoint and everything else to the capture
    // endpoint, the same split CheckCall enforces.
    int Write(const QString& name, PropertyValue value) {
        const bool playback = name.startsWith("EQ") || name == "Enable_EQ_GFX";
        return library_->PropertyControl(playback ? endpoints_.playback : endpoints_.capture, name,
                                         &value, nullptr, audio::kPropertyWrite);
    }
    // Any non-zero result, such as an unknown or unavailable property, becomes nullopt.
    std::optional<PropertyValue> Read(const QString& name) {
        const bool playback = name.startsWith("EQ") || name == "Enable_EQ_GFX";
        PropertyValue v;
        if (library_->PropertyControl(playback ? endpoints_.playback : endpoints_.capture, name, &v,
                                      nullptr, audio::kPropertyRead) != 0)
            return std::nullopt;
        return v;
    }
    bool EqualiserAvailable() {
        return library_->GetFeatureSupport()[audio::kFeatureEqualiser].available;
    }
    // Searches newest first, so the latest property change with this name wins.
    std::optional<PropertyValue> LastChangeOf(const QString& property) {
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            if (it->kind == AudioChange::Kind::Property && it->property == property)
                return it->value;
        return std::nullopt;
    }

    QTemporaryDir dir_;
    // The paths are built from dir_, which is declared first and so is already constructed when
    // these initialisers run.
    QString proc_ = dir_.path() + "/proc/asound";
    QString dev_ = dir_.path() + "/dev/snd";
    int card_ = kHeadsetCard;
    std::unique_ptr<audio::SystemAudioLibrary> library_;
    audio::SelectedEndpoints endpoints_;
    std::vector<AudioChange> changes_;

    static testsupport::PrivateSoundServer* server_;
    static const char* setUpError_;
};

testsupport::PrivateSoundServer* SoundServer::server_ = nullptr;
const char* SoundServer::setUpError_ = nullptr;

}  // namespace

// Enabling the equaliser with band 3 at +6 must create the sink, link its output to zr7_headset,
// make it the configured default and expose the band control. The pre-gain must then be 10^(-6/20)
// ≈ 0.501.
TEST_F(SoundServer, EqualiserRunsAsFilterChainSinkAndTakesOverTheDefault) {
    if (SkipWithoutPipeWire())
        GTEST_SKIP() << "the equaliser needs PipeWire; this server is PulseAudio";
    Start();
    ASSERT_TRUE(SpinUntil([&] { return EqualiserAvailable(); }, 5s))
        << "no PipeWire node with api.alsa.card=" << card_;
    ASSERT_EQ(Write("EQ_Slider3", PropertyValue::Int(6)), 0);
    ASSERT_EQ(Write("Enable_EQ_GFX", PropertyValue::Int(1)), 0);

    QJsonArray dump;
    // On a timeout the last dump is printed to show what the server had.
    ASSERT_TRUE(SpinUntil(
        [&] {
            dump = Dump();
            const QJsonObject out = NodeNamed(dump, audio::kEqOutputName);
            return !NodeNamed(dump, audio::kEqSinkName).isEmpty() && !out.isEmpty() &&
                   Linked(dump, out["id"].toInt(), NodeNamed(dump, "zr7_headset")["id"].toInt()) &&
                   ConfiguredSink(dump) == audio::kEqSinkName &&
                   Controls(NodeNamed(dump, audio::kEqSinkName)).count("eq_band_3:Gain");
        },
        10s))
        << QJsonDocument(dump).toJson().constData();
    const QJsonObject sink = NodeNamed(dump, audio::kEqSinkName);
    EXPECT_EQ(sink["info"]["props"]["media.class"].toString(), "Audio/Sink");
    // The filters run in this process: the sink's client is us.
    auto controls = Controls(sink);
    EXPECT_DOUBLE_EQ(controls["eq_band_3:Gain"], 6.0);
    EXPECT_NEAR(controls["pregain:Gain 1"], std::pow(10.0, -6.0 / 20), 1e-4);
    EXPECT_NEAR(controls["eq_band_10:Freq"], 16000, 1e-3);

    // A band change reaches the running filters, pre-gain included.
    ASSERT_EQ(Write("EQ_Slider1", PropertyValue::Int(10)), 0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            controls = Controls(NodeNamed(Dump(), audio::kEqSinkName));
            return controls["eq_band_1:Gain"] == 10.0;
        },
        5s));
    // With band 1 at +10 the largest boost is 10, so the pre-gain becomes 10^(-10/20) ≈ 0.316, and
    // band 3 keeps its value.
    EXPECT_NEAR(controls["pregain:Gain 1"], std::pow(10.0, -10.0 / 20), 1e-4);
    EXPECT_DOUBLE_EQ(controls["eq_band_3:Gain"], 6.0);

    // Off: the sink goes and the headset is the default again.
    ASSERT_EQ(Write("Enable_EQ_GFX", PropertyValue::Int(0)), 0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            dump = Dump();
            return NodeNamed(dump, audio::kEqSinkName).isEmpty() &&
                   ConfiguredSink(dump) == "zr7_headset";
        },
        5s));
    EXPECT_EQ(Read("EQ_Slider1"), PropertyValue::Int(10));  // kept while off
}

// A second sink, loaded through pactl, stands for a headset that can be unplugged. Losing it must
// remove the equaliser sink, give the default back to it and report NoHeadsetSink. When it
// returns, the equaliser must come back, and ConfLibUnInit must give the default back.
TEST_F(SoundServer, DefaultComesBackWhenTheHeadsetGoesAndAtQuit) {
    if (SkipWithoutPipeWire())
        GTEST_SKIP() << "the equaliser needs PipeWire; this server is PulseAudio";
    // A second headset sink of our own, so it can be unplugged.
    const int card = card_ + 2;
    // load-module prints the module id; it is kept, trimmed, for the later unload.
    const QString module =
        RunTool("pactl", {"load-module", "module-null-sink", "sink_name=zr7_headset_b",
                          QString("sink_properties=api.alsa.card=%1").arg(card)})
            .trimmed();
    ASSERT_FALSE(module.isEmpty());
    RunTool("pactl", {"set-default-sink", "zr7_headset_b"});
    // Moves the fake card to the second sink's card number so that this sink counts as the
    // headset.
    Start(card);
    ASSERT_TRUE(SpinUntil([&] { return EqualiserAvailable(); }, 5s));
    ASSERT_EQ(Write("Enable_EQ_GFX", PropertyValue::Int(1)), 0);
    ASSERT_TRUE(SpinUntil([&] { return ConfiguredSink(Dump()) == audio::kEqSinkName; }, 10s));

    RunTool("pactl", {"unload-module", module});
    QJsonArray dump;
    ASSERT_TRUE(SpinUntil(
        [&] {
            dump = Dump();
            return NodeNamed(dump, audio::kEqSinkName).isEmpty() &&
                   ConfiguredSink(dump) == "zr7_headset_b";
        },
        5s))
        << QJsonDocument(dump).toJson().constData();
    EXPECT_EQ(library_->GetFeatureSupport()[audio::kFeatureEqualiser].reason,
              audio::FeatureReason::NoHeadsetSink);

    // The headset's sink returns: the equaliser (still on) comes back, and
    // at quit gives the default back.
    const QString again =
        RunTool("pactl", {"load-module", "module-null-sink", "sink_name=zr7_headset_b",
                          QString("sink_properties=api.alsa.card=%1").arg(card)})
            .trimmed();
    RunTool("pactl", {"set-default-sink", "zr7_headset_b"});
    ASSERT_TRUE(SpinUntil([&] { return !NodeNamed(Dump(), audio::kEqSinkName).isEmpty(); }, 10s));
    library_->ConfLibUnInit();
    dump = Dump();
    EXPECT_TRUE(NodeNamed(dump, audio::kEqSinkName).isEmpty());
    EXPECT_NE(ConfiguredSink(dump), audio::kEqSinkName);
    // The server is shared by every test, so the second sink is removed and zr7_headset restored
    // as the default for the tests that follow.
    RunTool("pactl", {"unload-module", again});
    RunTool("pactl", {"set-default-sink", "zr7_headset"});
}

TEST_F(SoundServer, StaleTakeoverOfAnEarlierRunIsUndone) {
    if (SkipWithoutPipeWire())
        GTEST_SKIP() << "the equaliser needs PipeWire; this server is PulseAudio";
    // Writes the equaliser sink as the configured default on metadata object 0, as a run that was
    // not undone would leave it, while no such sink exists.
    RunTool("pw-metadata",
            {"0", "default.configured.audio.sink",
             QString("{\"name\":\"%1\"}").arg(audio::kEqSinkName), "Spa:String:JSON"});
    ASSERT_TRUE(SpinUntil([&] { return ConfiguredSink(Dump()) == audio::kEqSinkName; }, 5s));
    Start();
    // Start alone must put the default back to the real headset sink.
    EXPECT_TRUE(SpinUntil([&] { return ConfiguredSink(Dump()) == "zr7_headset"; }, 5s));
}

// On the pulse control device the microphone level and mute are available, side-tone has no
// control, and reading it fails. The library's own writes must reach the server without being
// echoed as changes, while changes made with pactl must be reported.
TEST_F(SoundServer, MixerOnThePulseControlDevice) {
    Start();
    // The pulse control has "Master" and "Capture": the microphone is
    // "Capture" and there is no side-tone.
    const auto support = library_->GetFeatureSupport();
    EXPECT_TRUE(support[audio::kFeatureMicLevel].available);
    EXPECT_TRUE(support[audio::kFeatureMicMute].available);
    EXPECT_EQ(support[audio::kFeatureMonitoring].reason, audio::FeatureReason::NoControl);
    EXPECT_EQ(Read("AAVolumeScalarControl"), std::nullopt);

    ASSERT_EQ(Write("VolumeScalarControl", PropertyValue::Float(0.5f)), 0);
    const auto level = Read("VolumeScalarControl");
    ASSERT_TRUE(level);
    EXPECT_NEAR(*level->AsNumber(), 0.5, 0.01);
    EXPECT_TRUE(SpinUntil(
        [] {
            // The spaces around 50% keep a value such as 150% from matching.
            return RunTool("pactl", {"get-source-volume", "zr7_microphone"}).contains(" 50% ");
        },
        3s))
        << RunTool("pactl", {"get-source-volume", "zr7_microphone"}).toStdString();
    ASSERT_EQ(Write("MuteControl", PropertyValue::Int(1)), 0);
    EXPECT_TRUE(SpinUntil(
        [] {
            return RunTool("pactl", {"get-source-mute", "zr7_microphone"}).contains("yes");
        },
        3s));
    // Our own writes are not reported back as changes made elsewhere.
    SpinUntil([] { return false; }, 300ms);
    EXPECT_FALSE(LastChangeOf("VolumeScalarControl"));
    EXPECT_FALSE(LastChangeOf("MuteControl"));

    // Changes made with pactl arrive through the mixer's poll descriptors.
    RunTool("pactl", {"set-source-volume", "zr7_microphone", "30%"});
    ASSERT_TRUE(SpinUntil([&] { return LastChangeOf("VolumeScalarControl").has_value(); }, 5s));
    EXPECT_NEAR(*LastChangeOf("VolumeScalarControl")->AsNumber(), 0.30, 0.01);
    RunTool("pactl", {"set-source-mute", "zr7_microphone", "0"});
    ASSERT_TRUE(SpinUntil([&] { return LastChangeOf("MuteControl").has_value(); }, 5s));
    EXPECT_EQ(LastChangeOf("MuteControl"), PropertyValue::Int(0));
    // The last reported change belongs to the capture endpoint the mute was made on.
    EXPECT_EQ(changes_.back().endpoint, endpoints_.capture);
}
