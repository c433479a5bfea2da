// Values exchanged with the headset's audio layer: endpoint records, typed
// property values, result codes and change notices.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace audio {

// Endpoint lists of GetDeviceCount / GetDeviceById.
enum EndpointList : int { kPlaybackList = 0, kCaptureList = 1 };

// Endpoint types (second value of a record). Playback endpoints are chosen in
// the order speakers, headphones, digital, line; capture endpoints are
// microphones.
inline constexpr uint32_t kTypeSpeakers = 1;
inline constexpr uint32_t kTypeMicrophone = 2;
inline constexpr uint32_t kTypeLine = 4;
inline constexpr uint32_t kTypeDigital = 7;
inline constexpr uint32_t kTypeHeadphones = 12;

// Endpoint states (fourth value of a record).
inline constexpr uint32_t kStateActive = 1;
inline constexpr uint32_t kStateNotPresent = 4;

// One endpoint: four 32-bit values. `id` names the card, direction and PCM so
// that PropertyControl finds the endpoint again; it never names another card.
struct EndpointRecord {
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t list = 0;  // EndpointList
    uint32_t state = 0;
    bool operator==(const EndpointRecord&) const = default;
};

// Results of the library calls: 0 is success.
enum AudioResult : int {
    kAudioOk = 0,
    kAudioNotInitialised = 1,   // ConfLibInit has not succeeded
    kAudioNoEndpoint = 2,       // the endpoint does not exist (any more)
    kAudioUnknownProperty = 3,  // no such property, or not on this endpoint's direction
    kAudioBadValue = 4,         // wrong type, not a number or out of range
    kAudioNotSupported = 5,     // the card has no control for it, or read-only
    kAudioDeviceError = 6,      // the sound system refused the call
    kAudioInjectedFailure = 7,  // a virtual card told to fail
    kAudioNoEventLoop = 8,      // ConfLibInit without a Qt application
};

// Text for a result (debug lines, zr7ctl).
QString AudioResultText(int result);

// A typed property value: an integer, a float or a list of integers.
class PropertyValue {
public:
    enum class Kind { None, Int, Float, IntList };

    PropertyValue() = default;
    static PropertyValue Int(int32_t v);
    static PropertyValue Float(float v);
    static PropertyValue List(std::vector<int32_t> v);

    Kind GetKind() const { return kind_; }
    bool IsNone() const { return kind_ == Kind::None; }
    // Integer view: an Int as it is, a Float when it is a whole number; else
    // nothing (lists, NaN, fractions).
    std::optional<int32_t> AsInt() const;
    // Number view: an Int or a finite Float; else nothing.
    std::optional<double> AsNumber() const;
    const std::vector<int32_t>& AsList() const { return list_; }
    // "3", "0.75", "1,0,1" (for logs and dumps).
    QString ToText() const;
    bool operator==(const PropertyValue&) const = default;

private:
    Kind kind_ = Kind::None;
    int32_t int_ = 0;
    float float_ = 0;
    std::vector<int32_t> list_;
};

// A notice from the layer, delivered on the UI thread.
struct AudioChange {
    enum class Kind {
        Endpoints,  // the card came or went: look the endpoints up again
        Property,   // a value was changed elsewhere (another mixer, the keys)
        Features,   // what GetSupportFeature reports changed
    };
    Kind kind = Kind::Endpoints;
    EndpointRecord endpoint;  // Property: the endpoint it belongs to
    QString property;         // Property: its name
    PropertyValue value;      // Property: the new value
};

}  // namespace audio
