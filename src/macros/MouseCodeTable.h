// The mouse steps a macro can hold: button presses and releases, pointer
// movements and the cursor row, with the message that reports each button
// and the text id that names it. Flags bit 7 = "down" (press, or movement
// to the left or upwards), bits 0..6 = the step's "Type".
#pragma once

#include <array>
#include <cstdint>

namespace macros {

struct MouseCodeRow {
    std::uint16_t message = 0;  // the button message, or the movement Type
    std::uint8_t category = 0;
    std::uint8_t button = 0;  // MacroEvent "Button" bit
    std::uint8_t flags = 0;
    const char* textId = "";
};

inline constexpr int kMouseCodeRowCount = 15;

const std::array<MouseCodeRow, kMouseCodeRowCount>& MouseCodeTable();

// The row of a recorded button message: rows 0..5 by message; the side
// button messages by the button number in the high word of the mouse data
// (1 back: rows 8/9, 2 forward: rows 6/7). -1 for anything else.
int FindMouseRow(std::uint32_t message, std::uint32_t mouseData);

}  // namespace macros
