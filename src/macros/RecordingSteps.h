// The window-free part of turning hook records into macro steps: the
// repeat memories, the table lookups that give a step's "Button" and
// "Type", and record-time delays. The macro editor adds rows, selection and
// delays of its own around these; `zr7ctl record` uses them as they are.
#pragma once

#include "macros/HookRecords.h"

#include <json/json.h>

#include <array>
#include <cstdint>

namespace macros {

// The repeat memory of one recording mode: the last key pressed (scan code
// and extended flag) and the last mouse row recorded.
class RepeatMemory {
public:
    void Clear();
    // A press of the remembered key is an auto-repeat and is not recorded;
    // any other press becomes the remembered key. A release is recorded;
    // releasing the remembered key forgets it.
    bool PassKey(std::uint32_t scanCode, bool extended, bool down);
    // A mouse row equal to the last one recorded is not recorded again.
    // Rows, not messages, are compared: back and forward share theirs.
    bool PassMouse(int mouseRow);

private:
    std::uint32_t scanCode_ = 0;
    bool extended_ = false;
    int mouseRow_ = -1;
};

// One memory for each recording mode (4, 8, 16, 32). A recording clears
// them all when it starts, so nothing held at a stop hides the next press.
class RepeatMemories {
public:
    void ClearAll();
    // The memory of a recording mode; modes outside the four share a spare.
    RepeatMemory& ForMode(int mode);

private:
    std::array<RepeatMemory, 5> memories_;
};

bool IsKeyDownMessage(std::uint32_t message);

// The step {"Action", "Button", "Type"} of a keyboard record: the row of
// its scan code and extended flag; the usage id with Type 10, or for a
// modifier its bit with Type 9. Null when no row has that key. `row`
// receives the key table row (or -1).
Json::Value KeyStepEvent(const KeyboardHookRecord& record, bool down, int* row = nullptr);
// The step of a mouse table row: its button bit, Type = flags & 0x7F,
// "down" when flags bit 7 is set. Null for a row outside the table.
Json::Value MouseStepEvent(int mouseRow);

// Record-time delay between two event times: their difference as unsigned
// 32-bit milliseconds (so a wrap of the clock costs nothing), 65535 at most.
std::uint16_t RecordedDelay(std::uint32_t from, std::uint32_t to);

}  // namespace macros
