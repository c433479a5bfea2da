/*
 * Holds the fixed table of mouse steps and maps a recorded button message to its row; rows 6 to 9
 * share the side-button messages and are told apart only by the mouse data.
 */
#include "macros/MouseCodeTable.h"

#include "macros/HookRecords.h"

namespace macros {
namespace {

// Row order is relied on: FindMouseRow searches rows 0..5 and returns fixed indexes 6..9, so
// moving or inserting rows changes which steps get recorded.
constexpr std::array<MouseCodeRow, kMouseCodeRowCount> kTable = {{
    {kMsgLeftDown, 0x10, 0x01, 0x81, "mouse_key_left"},
    {kMsgLeftUp, 0x10, 0x01, 0x01, "mouse_key_left"},
    {kMsgRightDown, 0x10, 0x02, 0x81, "mouse_key_right"},
    {kMsgRightUp, 0x10, 0x02, 0x01, "mouse_key_right"},
    {kMsgMiddleDown, 0x10, 0x04, 0x81, "mouse_key_middle"},
    {kMsgMiddleUp, 0x10, 0x04, 0x01, "mouse_key_middle"},
    {kMsgSideDown, 0x10, 0x10, 0x81, "mouse_key_forward"},
    {kMsgSideUp, 0x10, 0x10, 0x01, "mouse_key_forward"},
    {kMsgSideDown, 0x10, 0x08, 0x81, "mouse_key_back"},
    {kMsgSideUp, 0x10, 0x08, 0x01, "mouse_key_back"},
    {4, 0x15, 0, 0x84, "mouse_move_to_left_text"},
    {4, 0x15, 0, 0x04, "mouse_move_to_right_text"},
    {5, 0x15, 0, 0x85, "mouse_move_to_up_text"},
    {5, 0x15, 0, 0x05, "mouse_move_to_down_text"},
    {0x20A, 0x12, 0, 0x00, "mouse_cursor_text"},
}};

}  // namespace

const std::array<MouseCodeRow, kMouseCodeRowCount>& MouseCodeTable() {
    return kTable;
}

int FindMouseRow(std::uint32_t message, std::uint32_t mouseData) {
    if (message == kMsgSideDown || message == kMsgSideUp) {
        const bool down = message == kMsgSideDown;
        // The side button's number sits in the high 16 bits of mouseData; the low bits are
        // ignored.
        switch (mouseData >> 16) {
            case kSideButtonBack:
                return down ? 8 : 9;
            case kSideButtonForward:
                return down ? 6 : 7;
        }
        return -1;
    }
    // Only the first six rows are searched, because each side message appears in two rows.
    for (int i = 0; i < 6; ++i)
        if (kTable[i].message == message)
            return i;
    return -1;
}

}  // namespace macros
