/*
 * Gives the text for each result code and implements PropertyValue. Each factory sets the kind and
 * one payload and leaves the others at their defaults, so the defaulted equality compares the
 * unused fields as zero or empty. The views AsInt and AsNumber convert between Int and Float where
 * no information is lost.
 */
#include "audio/AudioTypes.h"

#include <QStringList>
#include <cmath>

namespace audio {

// Codes outside the enum fall through to a numbered text, e.g. 42 gives "result 42".
QString AudioResultText(int result) {
    switch (result) {
        case kAudioOk:
            return QStringLiteral("success");
        case kAudioNotInitialised:
            return QStringLiteral("the audio library is not initialised");
        case kAudioNoEndpoint:
            return QStringLiteral("no such endpoint (the headset's sound card is gone)");
        case kAudioUnknownProperty:
            return QStringLiteral("unknown property for this endpoint");
        case kAudioBadValue:
            return QStringLiteral("value of the wrong type or out of range");
        case kAudioNotSupported:
            return QStringLiteral("the sound card has no control for this property");
        case kAudioDeviceError:
            return QStringLiteral("the sound system refused the call");
        case kAudioInjectedFailure:
            return QStringLiteral("injected failure");
        case kAudioNoEventLoop:
            return QStringLiteral("no application event loop");
    }
    return QStringLiteral("result %1").arg(result);
}

PropertyValue PropertyValue::Int(int32_t v) {
    PropertyValue p;
    p.kind_ = Kind::Int;
    p.int_ = v;
    return p;
}

PropertyValue PropertyValue::Float(float v) {
    PropertyValue p;
    p.kind_ = Kind::Float;
    p.float_ = v;
    return p;
}

PropertyValue PropertyValue::List(std::vector<int32_t> v) {
    PropertyValue p;
    p.kind_ = Kind::IntList;
    p.list_ = std::move(v);
    return p;
}

std::optional<int32_t> PropertyValue::AsInt() const {
    if (kind_ == Kind::Int)
        return int_;
    // Only whole, finite floats qualify, e.g. 3.0f gives 3 and 2.5f gives nothing. The bound keeps
    // the cast within int32_t, so even -2147483648.0f, though exact, gives nothing.
    if (kind_ == Kind::Float && std::isfinite(float_) && std::trunc(float_) == float_ &&
        std::fabs(float_) < 2147483520.0f)
        return int32_t(float_);
    return std::nullopt;
}

std::optional<double> PropertyValue::AsNumber() const {
    if (kind_ == Kind::Int)
        return double(int_);
    // Every int32_t fits a double exactly; NaN and infinities give nothing.
    if (kind_ == Kind::Float && std::isfinite(float_))
        return double(float_);
    return std::nullopt;
}

QString PropertyValue::ToText() const {
    switch (kind_) {
        case Kind::None:
            return QStringLiteral("-");
        case Kind::Int:
            return QString::number(int_);
        case Kind::Float:
            // At most six significant digits, e.g. 0.75f gives "0.75".
            return QString::number(double(float_), 'g', 6);
        case Kind::IntList: {
            QStringList parts;
            for (int32_t v : list_)
                parts << QString::number(v);
            // An empty list gives an empty text, unlike None, which gives "-".
            return parts.join(',');
        }
    }
    return {};
}

}  // namespace audio
