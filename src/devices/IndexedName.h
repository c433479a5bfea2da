// Names of numbered controls ("key_3", "DPI_slider_2", "light_0_5") and the
// text form of their indexes.
#pragma once

#include <QString>
#include <optional>

namespace devices {

struct IndexedName {
    QString prefix;  // up to and including the last "_"
    int index = 0;   // leading decimal digits after it; none give 0
};

// Splits at the last "_"; no "_" gives no split. Indexes too large for an int
// are limited to INT_MAX.
std::optional<IndexedName> SplitIndexedName(const QString& name);

// True when the name splits into this prefix (compared without case).
bool HasIndexedPrefix(const std::optional<IndexedName>& split, const char* prefix);

// prefix followed by the decimal index, as the skin names numbered controls.
inline QString IndexedControlName(const char* prefix, int index) {
    return QString::fromLatin1(prefix) + QString::number(index);
}

}  // namespace devices
