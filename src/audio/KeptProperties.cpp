/*
 * Stores the last value written under each property name; names never written read as integer 0.
 */
#include "audio/KeptProperties.h"

namespace audio {

PropertyValue KeptProperties::Read(const QString& name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? PropertyValue::Int(0) : it->second;
}

void KeptProperties::Write(const QString& name, const PropertyValue& value) {
    values_[name] = value;
}

}  // namespace audio
