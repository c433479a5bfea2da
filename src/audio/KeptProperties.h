// Properties the layer keeps without applying them (voice changer, echo,
// noise cancelling, room effect, surround): the last value written, 0 (off)
// until then.
#pragma once

#include "audio/AudioTypes.h"

#include <QString>
#include <map>

namespace audio {

class KeptProperties {
public:
    PropertyValue Read(const QString& name) const;
    void Write(const QString& name, const PropertyValue& value);
    const std::map<QString, PropertyValue>& All() const { return values_; }

private:
    std::map<QString, PropertyValue> values_;
};

}  // namespace audio
