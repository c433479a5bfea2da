// The catalogue of headset properties: which endpoint carries each one, its
// value type, whether it can be written and the values a write may carry.
#pragma once

#include "audio/AudioTypes.h"

#include <QStringView>
#include <vector>

namespace audio {

enum class PropertyGroup {
    Microphone,  // capture element of the card
    Monitoring,  // the microphone's playback (side-tone) element
    Equaliser,   // the PipeWire equaliser, kept when it cannot run
    Kept,        // stored by the layer; nothing here can apply them
    Feature,     // GetSupportFeature
};

struct PropertyInfo {
    const char* name;
    EndpointList list;  // the endpoint direction that carries it
    bool anyEndpoint;   // readable on either endpoint
    PropertyValue::Kind kind;
    bool writable;
    double min;  // writable range (also the range the virtual card keeps)
    double max;
    PropertyGroup group;
};

// Every property, in the order dumps show them.
const std::vector<PropertyInfo>& AllProperties();
// The entry for a name (exact spelling), or null.
const PropertyInfo* FindProperty(QStringView name);

// Band 0..9 for "EQ_Slider1".."EQ_Slider10", else -1.
int EqSliderBand(const QString& name);
// "EQ_Slider" + (band + 1).
QString EqSliderName(int band);
inline constexpr int kEqBandCount = 10;
inline constexpr int kEqMinGain = -20;
inline constexpr int kEqMaxGain = 20;

// Checks a property call before any backend sees it: the name is known, the
// endpoint's direction carries it, a write is allowed and its value has the
// right type and range. On success `normalised` holds the value in the
// property's own type (an integer 1 written to a float property becomes
// 1.0f). Returns kAudioOk or the error.
int CheckCall(const EndpointRecord& endpoint, QStringView name, bool write,
              const PropertyValue* value, const PropertyInfo** info, PropertyValue* normalised);

// The seven flags of "GetSupportFeature", in order.
enum Feature : int {
    kFeatureEqualiser = 0,
    kFeatureMicLevel = 1,
    kFeatureMicMute = 2,
    kFeatureMonitoring = 3,
    kFeatureVoice = 4,
    kFeatureNoiseCancelling = 5,
    kFeatureSurround = 6,
    kFeatureCount = 7,
};

// Why a feature cannot act, for the page's one-line explanation.
enum class FeatureReason {
    Available,
    NoCard,          // the headset's sound card is not present
    NoControl,       // the card has no mixer control for it
    NoSoundServer,   // the equaliser needs PipeWire, which is not running
    NoHeadsetSink,   // PipeWire runs but has no output node for the card
    NotImplemented,  // nothing on this system can apply it (kept only)
};

struct FeatureSupport {
    bool available = false;
    FeatureReason reason = FeatureReason::NotImplemented;
};

}  // namespace audio
