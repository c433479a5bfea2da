/*
 * Packs one macro event, stored as a JSON object, into its record form. The record has a delay
 * clamped to 0..65535 and split into two bytes, a type byte whose top bit marks a press, and a
 * button byte. A non-object event yields the default record.
 */
#include "profiles/MacroEvent.h"

#include "profiles/JsonAccess.h"

#include <QString>
#include <algorithm>

namespace profiles {

int EventDelay(const Json::Value& event) {
    return std::clamp(json::TextOrNumberToInt(json::Member(event, "Delay")), 0, 65535);
}

MacroEventRecord ToMacroEventRecord(const Json::Value& event) {
    MacroEventRecord record;
    if (!event.isObject())
        return record;
    const int delay = EventDelay(event);
    // A delay of 1000 gives low 0xE8 and high 0x03.
    record.delayLow = static_cast<std::uint8_t>(delay & 0xFF);
    record.delayHigh = static_cast<std::uint8_t>((delay >> 8) & 0xFF);
    // "DOWN" is a press as well: the panels read the action ignoring case.
    const bool down = QString::fromStdString(json::ToUtf8(json::Member(event, "Action")))
                          .compare(QLatin1String("down"), Qt::CaseInsensitive) == 0;
    // Only the low seven bits of the type are kept, so bit 7 is free for the press flag: type 2
    // with "down" gives 0x82, and with any other action 0x02.
    record.type = static_cast<std::uint8_t>((json::ToByte(json::Member(event, "Type")) & 0x7F) |
                                            (down ? 0x80 : 0));
    record.button = json::ToByte(json::Member(event, "Button"));
    return record;
}

}  // namespace profiles
