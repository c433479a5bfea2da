/*
 * Filters hook records against repeats and turns them into macro step objects. A RepeatMemory per
 * recording mode drops auto-repeated presses and repeated mouse rows. KeyStepEvent and
 * MouseStepEvent build the step from the key and mouse tables, and RecordedDelay gives the gap
 * between steps.
 */
#include "macros/RecordingSteps.h"

#include "macros/MouseCodeTable.h"
#include "profiles/KeyCodeTable.h"

#include <algorithm>

namespace macros {

void RepeatMemory::Clear() {
    scanCode_ = 0;
    extended_ = false;
    mouseRow_ = -1;
}

bool RepeatMemory::PassKey(std::uint32_t scanCode, bool extended, bool down) {
    // Scan code 0 never counts as remembered, so a key with scan code 0 is passed every time.
    const bool remembered = scanCode_ != 0 && scanCode_ == scanCode && extended_ == extended;
    if (down) {
        if (remembered)
            return false;
        scanCode_ = scanCode;
        extended_ = extended;
        return true;
    }
    // Releasing some other key keeps the remembered one, so its repeats stay filtered.
    if (remembered) {
        scanCode_ = 0;
        extended_ = false;
    }
    return true;
}

bool RepeatMemory::PassMouse(int mouseRow) {
    // Down and up are separate rows, so press and release alternate through; the same row twice in
    // a row is dropped.
    if (mouseRow == mouseRow_)
        return false;
    mouseRow_ = mouseRow;
    return true;
}

void RepeatMemories::ClearAll() {
    for (RepeatMemory& m : memories_)
        m.Clear();
}

RepeatMemory& RepeatMemories::ForMode(int mode) {
    switch (mode) {
        case kHookMacroAppend:
            return memories_[0];
        case kHookMacroBefore:
            return memories_[1];
        case kHookMacroAfter:
            return memories_[2];
        case kHookMacroReplace:
            return memories_[3];
    }
    // Index 4 is a spare, so unknown modes never disturb the four recording memories.
    return memories_[4];
}

bool IsKeyDownMessage(std::uint32_t message) {
    return message == kMsgKeyDown || message == kMsgSysKeyDown;
}

Json::Value KeyStepEvent(const KeyboardHookRecord& record, bool down, int* row) {
    const int found = profiles::FindRecordableKeyRowByScan(static_cast<int>(record.scanCode),
                                                           (record.flags & kKeyFlagExtended) != 0);
    if (row)
        *row = found;
    if (found < 0)
        return Json::Value();
    Json::Value step(Json::objectValue);
    step["Action"] = down ? "down" : "up";
    // A usage of 0 falls back to the row's modifier bit with Type 9.
    if (const int usage = profiles::KeyRowUsage(found)) {
        step["Button"] = usage;
        step["Type"] = 10;
    } else {
        step["Button"] = profiles::KeyRowModifierBit(found);
        step["Type"] = 9;
    }
    return step;
}

Json::Value MouseStepEvent(int mouseRow) {
    if (mouseRow < 0 || mouseRow >= kMouseCodeRowCount)
        return Json::Value();
    const MouseCodeRow& r = MouseCodeTable()[mouseRow];
    Json::Value step(Json::objectValue);
    step["Action"] = (r.flags & 0x80) ? "down" : "up";
    step["Button"] = r.button;
    step["Type"] = r.flags & 0x7F;
    return step;
}

std::uint16_t RecordedDelay(std::uint32_t from, std::uint32_t to) {
    // Unsigned subtraction absorbs the wrap: from 0xFFFFFFF0 to 0x10 gives 32. Gaps over 65535 ms
    // are capped.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(to - from, 65535));
}

}  // namespace macros
