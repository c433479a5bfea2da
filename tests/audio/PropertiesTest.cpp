/*
 * Checks that CheckCall rejects badly typed, out-of-range or misplaced property calls before any
 * backend is asked, and normalises accepted values. Checks that each equaliser slider name maps
 * back to its band. Checks that SelectEndpoints picks endpoints by type priority and active state
 * from a stub library whose lists the test fills.
 */
#include "audio/EndpointSelection.h"
#include "audio/Properties.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using audio::PropertyValue;

namespace {

// The fields are id, type, list and state: an active headphones endpoint in the playback list and
// an active microphone in the capture list.
const audio::EndpointRecord kPlayback{1, audio::kTypeHeadphones, audio::kPlaybackList,
                                      audio::kStateActive};
const audio::EndpointRecord kCapture{2, audio::kTypeMicrophone, audio::kCaptureList,
                                     audio::kStateActive};

}  // namespace

// Levels must be 0..1 numbers, and the integer 1 is allowed. Mute takes only 0 or 1, including the
// float 1.0. Bands take -20..20 and exist only on playback, while microphone properties exist only
// on capture. Decibels are read-only, and slider names must be exactly EQ_Slider1..EQ_Slider10.
TEST(Properties, CallsAreCheckedBeforeAnyBackend) {
    struct Case {
        const char* what;
        const audio::EndpointRecord& endpoint;
        const char* name;
        bool write;
        PropertyValue value;
        int result;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"level write", kCapture, "VolumeScalarControl", true, PropertyValue::Float(0.5f), 0},
        {"level as integer 1", kCapture, "VolumeScalarControl", true, PropertyValue::Int(1), 0},
        {"level above 1", kCapture, "VolumeScalarControl", true, PropertyValue::Float(1.01f),
         audio::kAudioBadValue},
        {"level NaN", kCapture, "AAVolumeScalarControl", true, PropertyValue::Float(nan),
         audio::kAudioBadValue},
        {"level as list", kCapture, "VolumeScalarControl", true, PropertyValue::List({1}),
         audio::kAudioBadValue},
        {"mute 2", kCapture, "MuteControl", true, PropertyValue::Int(2), audio::kAudioBadValue},
        {"mute 0.5", kCapture, "MuteControl", true, PropertyValue::Float(0.5f),
         audio::kAudioBadValue},
        {"mute as whole float", kCapture, "MuteControl", true, PropertyValue::Float(1.0f), 0},
        {"band -20", kPlayback, "EQ_Slider1", true, PropertyValue::Int(-20), 0},
        {"band 21", kPlayback, "EQ_Slider10", true, PropertyValue::Int(21), audio::kAudioBadValue},
        {"band on capture", kCapture, "EQ_Slider3", false, {}, audio::kAudioUnknownProperty},
        {"mic on playback", kPlayback, "MuteControl", false, {}, audio::kAudioUnknownProperty},
        {"voice 4 (0-based)", kCapture, "MagicVoice_Selection", true, PropertyValue::Int(4),
         audio::kAudioBadValue},
        {"decibels are read-only", kCapture, "VolumeControl", true, PropertyValue::Float(0),
         audio::kAudioNotSupported},
        {"write without value", kCapture, "MuteControl", true, {}, audio::kAudioBadValue},
        {"unknown", kCapture, "Volume", false, {}, audio::kAudioUnknownProperty},
        {"EQ_Slider0", kPlayback, "EQ_Slider0", false, {}, audio::kAudioUnknownProperty},
        {"EQ_Slider11", kPlayback, "EQ_Slider11", false, {}, audio::kAudioUnknownProperty},
        {"EQ_Slider01", kPlayback, "EQ_Slider01", false, {}, audio::kAudioUnknownProperty},
        {"features on either endpoint", kCapture, "GetSupportFeature", false, {}, 0},
    };
    for (const Case& c : cases) {
        PropertyValue normalised;
        const int result =
            audio::CheckCall(c.endpoint, QString(c.name), c.write,
                             c.value.IsNone() ? nullptr : &c.value, nullptr, &normalised);
        EXPECT_EQ(result, c.result) << c.what;
    }
    PropertyValue normalised;
    const PropertyValue one = PropertyValue::Int(1);
    // An integer 1 written as a level is normalised to Float(1.0f), so the backend sees one type
    // for levels.
    ASSERT_EQ(audio::CheckCall(kCapture, QString("VolumeScalarControl"), true, &one, nullptr,
                               &normalised),
              0);
    EXPECT_EQ(normalised, PropertyValue::Float(1.0f));
}

TEST(Properties, EverySliderNameMapsToItsBand) {
    // Each band number must round-trip through its slider name, and every such name must be a
    // known property.
    for (int b = 0; b < audio::kEqBandCount; ++b) {
        EXPECT_EQ(audio::EqSliderBand(audio::EqSliderName(b)), b);
        ASSERT_NE(audio::FindProperty(audio::EqSliderName(b)), nullptr);
    }
}

namespace {

// A library with endpoint lists given by the test.
class ListedEndpoints : public audio::HeadsetAudioLibrary {
public:
    // Index 0 is the playback list and index 1 the capture list, matching how the test fills them.
    // Every other call just succeeds.
    std::vector<audio::EndpointRecord> lists[2];
    int ConfLibInit() override { return 0; }
    int ConfLibUnInit() override { return 0; }
    int CreateDeviceList() override { return 0; }
    int GetDeviceCount(int list, int* count) override {
        *count = int(lists[list].size());
        return 0;
    }
    int GetDeviceById(int list, int index, audio::EndpointRecord* record) override {
        *record = lists[list][size_t(index)];
        return 0;
    }
    int PropertyControl(const audio::EndpointRecord&, const QString&, PropertyValue*,
                        const PropertyValue*, int) override {
        return 0;
    }
    std::array<audio::FeatureSupport, audio::kFeatureCount> GetFeatureSupport() override {
        return {};
    }
};

}  // namespace

// Records are {id, type, list, state}. For playback the cases need type 1 ahead of 12, 12 ahead of
// 7 and 4, and 7 ahead of 4, with type 3 never chosen. For capture only type 2 is chosen. An
// inactive record is passed over even when its type ranks higher.
TEST(EndpointSelection, PicksByTypeOrderAndActiveState) {
    using R = audio::EndpointRecord;
    const uint32_t on = audio::kStateActive, off = audio::kStateNotPresent;
    struct Case {
        const char* what;
        std::vector<R> playback, capture;
        uint32_t playbackId, captureId;  // 0: none
    };
    const Case cases[] = {
        {"speakers before headphones", {{10, 12, 0, on}, {11, 1, 0, on}}, {{20, 2, 1, on}}, 11, 20},
        {"headphones, digital, line", {{10, 4, 0, on}, {11, 7, 0, on}, {12, 12, 0, on}}, {}, 12, 0},
        {"digital before line", {{10, 4, 0, on}, {11, 7, 0, on}}, {}, 11, 0},
        {"inactive ones are skipped",
         {{10, 1, 0, off}, {11, 4, 0, on}},
         {{20, 2, 1, off}, {21, 2, 1, on}},
         11,
         21},
        {"no match means no endpoint", {{10, 3, 0, on}}, {{20, 2, 1, off}, {21, 5, 1, on}}, 0, 0},
    };
    for (const Case& c : cases) {
        ListedEndpoints library;
        library.lists[0] = c.playback;
        library.lists[1] = c.capture;
        const audio::SelectedEndpoints s = audio::SelectEndpoints(library);
        EXPECT_EQ(s.hasPlayback, c.playbackId != 0) << c.what;
        EXPECT_EQ(s.hasCapture, c.captureId != 0) << c.what;
        if (s.hasPlayback) {
            EXPECT_EQ(s.playback.id, c.playbackId) << c.what;
        }
        if (s.hasCapture) {
            EXPECT_EQ(s.capture.id, c.captureId) << c.what;
        }
    }
}
