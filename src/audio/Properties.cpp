/*
 * Builds the property catalogue once, in dump order, and answers lookups and write checks against
 * it. BuildCatalogue puts together the fixed entries, the ten slider bands and a tail of kept room
 * and surround entries. AllProperties keeps the result in a function-local static that is never
 * changed, so every pointer FindProperty returns stays valid for the program's life. CheckCall
 * runs lookup, endpoint direction, writability and range tests in that order, and EqSliderBand and
 * EqSliderName convert between band indexes and slider names.
 */
#include "audio/Properties.h"

#include <cmath>

namespace audio {

namespace {

using K = PropertyValue::Kind;
using G = PropertyGroup;

// The order of entries is the dump order: the slider bands go right after Enable_EQ_GFX and before
// the room effect entries, which is why the list is built in three steps.
std::vector<PropertyInfo> BuildCatalogue() {
    std::vector<PropertyInfo> p = {
        // microphone (capture element); decibel reads are read-only
        {"GetMaxVol", kCaptureList, false, K::Float, false, 0, 0, G::Microphone},
        {"GetMinVol", kCaptureList, false, K::Float, false, 0, 0, G::Microphone},
        {"GetVolStep", kCaptureList, false, K::Float, false, 0, 0, G::Microphone},
        {"VolumeControl", kCaptureList, false, K::Float, false, 0, 0, G::Microphone},
        {"VolumeScalarControl", kCaptureList, false, K::Float, true, 0, 1, G::Microphone},
        {"MuteControl", kCaptureList, false, K::Int, true, 0, 1, G::Microphone},
        // monitoring (side-tone)
        {"GetAAMaxVol", kCaptureList, false, K::Float, false, 0, 0, G::Monitoring},
        {"GetAAMinVol", kCaptureList, false, K::Float, false, 0, 0, G::Monitoring},
        {"GetAAVolStep", kCaptureList, false, K::Float, false, 0, 0, G::Monitoring},
        {"AAVolumeControl", kCaptureList, false, K::Float, false, 0, 0, G::Monitoring},
        {"AAVolumeScalarControl", kCaptureList, false, K::Float, true, 0, 1, G::Monitoring},
        {"AAMuteControl", kCaptureList, false, K::Int, true, 0, 1, G::Monitoring},
        // voice effects, kept
        {"Enable_MAGICVOICE", kCaptureList, false, K::Int, true, 0, 1, G::Kept},
        {"Enable_MICECHO", kCaptureList, false, K::Int, true, 0, 1, G::Kept},
        {"MagicVoice_Selection", kCaptureList, false, K::Int, true, 0, 3, G::Kept},
        {"Enable_ENC_LFX", kCaptureList, false, K::Int, true, 0, 1, G::Kept},
        {"ENC_SELFCALIB", kCaptureList, false, K::Int, true, 0, 1, G::Kept},
        // equaliser
        {"Enable_EQ_GFX", kPlaybackList, false, K::Int, true, 0, 1, G::Equaliser},
    };
    static const char* const kSliders[kEqBandCount] = {
        "EQ_Slider1", "EQ_Slider2", "EQ_Slider3", "EQ_Slider4", "EQ_Slider5",
        "EQ_Slider6", "EQ_Slider7", "EQ_Slider8", "EQ_Slider9", "EQ_Slider10"};
    // Each band gets the gain range kEqMinGain..kEqMaxGain, so a write of -20 or 20 passes and 21
    // is refused.
    for (const char* name : kSliders)
        p.push_back(
            {name, kPlaybackList, false, K::Int, true, kEqMinGain, kEqMaxGain, G::Equaliser});
    const std::vector<PropertyInfo> tail = {
        // room effect and surround, kept
        {"Enable_RFX_GFX", kPlaybackList, false, K::Int, true, 0, 1, G::Kept},
        {"RFX_ENVIRONMENT", kPlaybackList, false, K::Int, true, 0, 25, G::Kept},
        {"RFX_ROOMSIZE", kPlaybackList, false, K::Int, true, 0, 100, G::Kept},
        {"VirtualSurroundEffectControl", kPlaybackList, false, K::Int, true, 0, 1, G::Kept},
        {"GetSupportFeature", kPlaybackList, true, K::IntList, false, 0, 0, G::Feature},
    };
    p.insert(p.end(), tail.begin(), tail.end());
    return p;
}

}  // namespace

const std::vector<PropertyInfo>& AllProperties() {
    // Initialised on first call only; later calls return the same vector.
    static const std::vector<PropertyInfo> catalogue = BuildCatalogue();
    return catalogue;
}

// A linear search for the first exact, case-sensitive match.
const PropertyInfo* FindProperty(QStringView name) {
    for (const PropertyInfo& p : AllProperties())
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

int EqSliderBand(const QString& name) {
    static const QLatin1String prefix("EQ_Slider");
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    // For "EQ_Slider10" the rest is "10", so n is 10 and the band is 9.
    const int n = name.mid(prefix.size()).toInt(&ok);
    // "EQ_Slider01" or "EQ_Slider+1" are not property names.
    if (!ok || n < 1 || n > kEqBandCount || EqSliderName(n - 1) != name)
        return -1;
    return n - 1;
}

QString EqSliderName(int band) {
    // There is no range check: band 0 gives "EQ_Slider1", and band 10 would give "EQ_Slider11".
    return QStringLiteral("EQ_Slider%1").arg(band + 1);
}

int CheckCall(const EndpointRecord& endpoint, QStringView name, bool write,
              const PropertyValue* value, const PropertyInfo** info, PropertyValue* normalised) {
    const PropertyInfo* p = FindProperty(name);
    if (!p)
        return kAudioUnknownProperty;
    // Only entries marked anyEndpoint skip the direction test. A property on the wrong direction
    // is reported as unknown, not as unsupported.
    if (!p->anyEndpoint && endpoint.list != uint32_t(p->list))
        return kAudioUnknownProperty;
    // info is filled in as soon as the name and direction pass, even if a later write check fails.
    if (info)
        *info = p;
    if (!write)
        return kAudioOk;
    if (!p->writable)
        return kAudioNotSupported;
    if (!value)
        return kAudioBadValue;
    // Float properties take any number. For example, an integer 1 written to VolumeScalarControl
    // (0..1) becomes 1.0f, while 1.5 is refused.
    if (p->kind == PropertyValue::Kind::Float) {
        const std::optional<double> v = value->AsNumber();
        if (!v || *v < p->min || *v > p->max)
            return kAudioBadValue;
        if (normalised)
            *normalised = PropertyValue::Float(float(*v));
        return kAudioOk;
    }
    // Integer properties must read as an int in range. For example, MagicVoice_Selection 4 is
    // above its max of 3 and is refused. Read-only entries with 0..0 never get here, because the
    // writable test stops them.
    const std::optional<int32_t> v = value->AsInt();
    if (!v || *v < p->min || *v > p->max)
        return kAudioBadValue;
    if (normalised)
        *normalised = PropertyValue::Int(*v);
    return kAudioOk;
}

}  // namespace audio
