/*
 * Splits control names into a prefix and a trailing number. For example, "light_0_5" gives
 * "light_0_" and 5, while "key_12a" gives 12, because reading stops at the first character that is
 * not an ASCII digit.
 */
#include "devices/IndexedName.h"

#include <climits>

namespace devices {

std::optional<IndexedName> SplitIndexedName(const QString& name) {
    const qsizetype at = name.lastIndexOf(QLatin1Char('_'));
    if (at < 0)
        return std::nullopt;
    IndexedName split;
    split.prefix = name.left(at + 1);
    long long value = 0;
    for (qsizetype i = at + 1; i < name.size() && name[i].isDigit() && name[i].unicode() < 128;
         ++i) {
        value = value * 10 + (name[i].unicode() - '0');
        // Clamping after each digit keeps the value far from long long overflow.
        if (value > INT_MAX)
            value = INT_MAX;
    }
    split.index = int(value);
    return split;
}

bool HasIndexedPrefix(const std::optional<IndexedName>& split, const char* prefix) {
    return split && split->prefix.compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0;
}

}  // namespace devices
