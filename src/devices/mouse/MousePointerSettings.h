// The mouse's three system words, unpacked: word 1 = pointer speed << 16 |
// double-click time, word 2 = page-scroll flag << 16 | pointer precision,
// word 3 = report-rate index << 16 | wheel lines. The profile keeps them in
// "SystemStages" and "ReportStages"; only the report rate reaches the mouse.
#pragma once

#include "profiles/ProfileRecords.h"

#include <cstdint>

namespace devices::mouse {

struct MousePointerSettings {
    int pointerSpeed = 0;      // "MouseSpeed"
    int doubleClickTime = 0;   // "DoubleClickTime"
    int scrollPage = 0;        // "ScorllPage"
    int pointerPrecision = 0;  // "PointerPrecision"
    int reportRate = 0;        // "ReportStages"."StageActive"
    int wheelLines = 0;        // "WheelScorlllinse"

    static MousePointerSettings FromWords(const profiles::MouseSystemSettings& words) {
        MousePointerSettings s;
        s.pointerSpeed = int(words.word1 >> 16);
        s.doubleClickTime = int(words.word1 & 0xFFFF);
        s.scrollPage = int(words.word2 >> 16);
        s.pointerPrecision = int(words.word2 & 0xFFFF);
        s.reportRate = int(words.word3 >> 16);
        s.wheelLines = int(words.word3 & 0xFFFF);
        return s;
    }
    profiles::MouseSystemSettings ToWords() const {
        auto pack = [](int high, int low) {
            return uint32_t(uint16_t(high)) << 16 | uint32_t(uint16_t(low));
        };
        return {pack(pointerSpeed, doubleClickTime), pack(scrollPage, pointerPrecision),
                pack(reportRate, wheelLines)};
    }
};

}  // namespace devices::mouse
