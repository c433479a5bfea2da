// What the input hook hands to its target window: the hook modes, the
// registered message each mode sends, the message numbers carried in wParam
// and the records that lParam points to. The records keep the platform's
// layout (offsets are checked below) so stored code and peers reading them
// field by field see the usual values; our own fields follow.
#pragma once

#include "macros/InputHook.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace macros {

// Hook modes (`HookMode`): each names the message the keyboard side sends.
enum HookMode : int {
    kHookOff = 0,
    kHookSingleKey = 1,      // key capture for key assignment
    kHookHitKey = 2,         // ignored by the main window
    kHookMacroAppend = 4,    // recording: steps at the end
    kHookMacroBefore = 8,    // recording: steps before the selected row
    kHookMacroAfter = 16,    // recording: steps after the selected row
    kHookMacroReplace = 32,  // recording: the next step replaces the selected row
    kHookMouseSingleKey = 256,
    kHookMouseHitKey = 512,
    kHookMouseMacro = 1024,
};

// The registered message names per mode; nullptr when the mode sends none.
const char* KeyboardHookMessageName(int mode);
const char* MouseHookMessageName(int mode);
// True for the four recording modes.
bool IsRecordingMode(int mode);

// wParam of the keyboard messages.
inline constexpr std::uint32_t kMsgKeyDown = 0x100;
inline constexpr std::uint32_t kMsgKeyUp = 0x101;
inline constexpr std::uint32_t kMsgSysKeyDown = 0x104;
inline constexpr std::uint32_t kMsgSysKeyUp = 0x105;
// wParam of the mouse messages.
inline constexpr std::uint32_t kMsgLeftDown = 0x201;
inline constexpr std::uint32_t kMsgLeftUp = 0x202;
inline constexpr std::uint32_t kMsgRightDown = 0x204;
inline constexpr std::uint32_t kMsgRightUp = 0x205;
inline constexpr std::uint32_t kMsgMiddleDown = 0x207;
inline constexpr std::uint32_t kMsgMiddleUp = 0x208;
inline constexpr std::uint32_t kMsgSideDown = 0x20B;
inline constexpr std::uint32_t kMsgSideUp = 0x20C;
// The side button number in the high word of the mouse data.
inline constexpr std::uint32_t kSideButtonBack = 1;
inline constexpr std::uint32_t kSideButtonForward = 2;

// Keyboard record: virtual key, set-1 scan code, flags (bit 0 extended,
// bit 7 release), time in ms; then the key's Linux code and table row.
struct KeyboardHookRecord {
    std::uint32_t vkCode = 0;
    std::uint32_t scanCode = 0;
    std::uint32_t flags = 0;
    std::uint32_t time = 0;
    std::uintptr_t extraInfo = 0;
    std::uint16_t linuxCode = 0;
    std::int16_t keyRow = -1;  // row of profiles::KeyCodeTable
};
inline constexpr std::uint32_t kKeyFlagExtended = 0x01;
inline constexpr std::uint32_t kKeyFlagUp = 0x80;
static_assert(offsetof(KeyboardHookRecord, scanCode) == 4);
static_assert(offsetof(KeyboardHookRecord, flags) == 8);
static_assert(offsetof(KeyboardHookRecord, time) == 12);

// Mouse record: pointer x and y (screen, device pixels), window, hit-test
// code, extra info, mouse data (high word: side button number); then the
// time in ms and whether x and y are known (false: the backend cannot tell
// where the pointer is, x and y are 0).
struct MouseHookRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t window = 0;
    std::uint32_t hitTest = 0;
    std::uint32_t extraInfo = 0;
    std::uint32_t mouseData = 0;
    std::uint32_t time = 0;
    std::uint8_t positionKnown = 0;
};
static_assert(offsetof(MouseHookRecord, y) == 4);
static_assert(offsetof(MouseHookRecord, window) == 8);
static_assert(offsetof(MouseHookRecord, hitTest) == 12);
static_assert(offsetof(MouseHookRecord, extraInfo) == 16);
static_assert(offsetof(MouseHookRecord, mouseData) == 20);

struct KeyboardHookEvent {
    std::uint32_t message = 0;  // kMsgKeyDown or kMsgKeyUp
    KeyboardHookRecord record;
};
struct MouseHookEvent {
    std::uint32_t message = 0;  // kMsgLeftDown ... kMsgSideUp
    MouseHookRecord record;
};

// The record of a key event; none for a key without a row in the key table
// (`anyRow`) or, by default, without one of the rows a macro can record.
std::optional<KeyboardHookEvent> MakeKeyboardHookEvent(const InputEvent& event,
                                                       bool anyRow = false);
// The record of a button event; none for a button a macro cannot hold.
std::optional<MouseHookEvent> MakeMouseHookEvent(const InputEvent& event);

}  // namespace macros
