#include "macros/HookRecords.h"

#include "profiles/KeyCodeTable.h"

namespace macros {

const char* KeyboardHookMessageName(int mode) {
    switch (mode) {
        case kHookSingleKey:
            return "WM_HOOK_KEY_SINGLEKEY_MSG";
        case kHookHitKey:
            return "WM_HOOK_KEY_HITKEY_MSG";
        case kHookMacroAppend:
            return "WM_HOOK_KEY_KBMACRO_MSG";
        case kHookMacroBefore:
            return "WM_HOOK_KEY_KBMACROPREVIOUS_MSG";
        case kHookMacroAfter:
            return "WM_HOOK_KEY_KBMACROLATER_MSG";
        case kHookMacroReplace:
            return "WM_HOOK_KEY_KBMACROSINGLE_MSG";
        case kHookMouseSingleKey:
            return "WM_HOOK_MOU_SINGLEKEY_MSG";
        case kHookMouseHitKey:
            return "WM_HOOK_MOU_HITKEY_MSG";
        case kHookMouseMacro:
            return "WM_HOOK_MOU_KBMACRO_MSG";
    }
    return nullptr;
}

const char* MouseHookMessageName(int mode) {
    switch (mode) {
        case kHookMacroAppend:
            return "WM_HOOK_KEY_MSMACRO_MSG";
        case kHookMacroBefore:
            return "WM_HOOK_KEY_MSMACROPREVIOUS_MSG";
        case kHookMacroAfter:
            return "WM_HOOK_KEY_MSMACROLATER_MSG";
        case kHookMacroReplace:
            return "WM_HOOK_KEY_MSMACROSINGLE_MSG";
    }
    return nullptr;
}

bool IsRecordingMode(int mode) {
    return MouseHookMessageName(mode) != nullptr;
}

std::optional<KeyboardHookEvent> MakeKeyboardHookEvent(const InputEvent& event, bool anyRow) {
    if (event.kind != InputEvent::Kind::Key)
        return std::nullopt;
    const int row = profiles::FindKeyRowByLinuxCode(event.code);
    if (row < 0 || (!anyRow && row >= profiles::kRecordableKeyRowCount))
        return std::nullopt;
    const profiles::KeyCodeRow& key = profiles::KeyCodeTable()[row];
    KeyboardHookEvent out;
    out.message = event.down ? kMsgKeyDown : kMsgKeyUp;
    // The keypad Enter reports the Enter key's code with the extended flag.
    out.record.vkCode = key.virtualKey == 0x101 ? 0x0D : key.virtualKey;
    out.record.scanCode = key.scanCode;
    out.record.flags = (key.extended ? kKeyFlagExtended : 0) | (event.down ? 0 : kKeyFlagUp);
    out.record.time = event.timeMs;
    out.record.linuxCode = event.code;
    out.record.keyRow = static_cast<std::int16_t>(row);
    return out;
}

std::optional<MouseHookEvent> MakeMouseHookEvent(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::Button)
        return std::nullopt;
    MouseHookEvent out;
    const bool down = event.down;
    switch (event.code) {
        case kButtonLeft:
            out.message = down ? kMsgLeftDown : kMsgLeftUp;
            break;
        case kButtonRight:
            out.message = down ? kMsgRightDown : kMsgRightUp;
            break;
        case kButtonMiddle:
            out.message = down ? kMsgMiddleDown : kMsgMiddleUp;
            break;
        case kButtonSide:
        case kButtonBack:
            out.message = down ? kMsgSideDown : kMsgSideUp;
            out.record.mouseData = kSideButtonBack << 16;
            break;
        case kButtonExtra:
        case kButtonForward:
            out.message = down ? kMsgSideDown : kMsgSideUp;
            out.record.mouseData = kSideButtonForward << 16;
            break;
        default:
            return std::nullopt;
    }
    if (event.hasPosition) {
        out.record.x = event.x;
        out.record.y = event.y;
        out.record.positionKnown = 1;
    }
    out.record.time = event.timeMs;
    return out;
}

}  // namespace macros
