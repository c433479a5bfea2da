// Shared by the macro end-to-end tests: input events for the test-driven
// capture backend and a look into a device's macro memory.
#pragma once

#include "macros/InputHook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace macrotest {

inline macros::InputEvent Key(std::uint16_t code, bool down, std::uint32_t t) {
    macros::InputEvent e;
    e.code = code;
    e.down = down;
    e.timeMs = t;
    return e;
}

inline macros::InputEvent Button(std::uint16_t code, bool down, std::uint32_t t) {
    macros::InputEvent e = Key(code, down, t);
    e.kind = macros::InputEvent::Kind::Button;
    return e;
}

// A macro memory image holding one macro of `steps` events whose second is
// a press of C after 60 ms (a recorded Ctrl+C).
inline void ExpectOneCtrlCMacro(const std::vector<uint8_t>& image, int steps) {
    ASSERT_GE(image.size(), 16u + 4 + 4 * std::size_t(steps));
    EXPECT_EQ(image[0] | image[1] << 8, 0x55AA);
    EXPECT_EQ(image[4] | image[5] << 8, 1);  // one macro
    const int at = image[16] | image[17] << 8;
    ASSERT_LT(std::size_t(at) + 12, image.size());
    EXPECT_EQ(image[std::size_t(at)] | image[std::size_t(at) + 1] << 8, steps);
    // Event 1: delay 60, key press (Type 10 with bit 7), usage of C.
    const std::size_t e1 = std::size_t(at) + 4 + 4;
    EXPECT_EQ((std::vector<uint8_t>{image.begin() + long(e1), image.begin() + long(e1) + 4}),
              (std::vector<uint8_t>{60, 0, 0x8A, 6}));
}

}  // namespace macrotest
