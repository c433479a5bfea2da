// The capture interface behind macro recording and key capture. A backend
// watches keys and mouse buttons without withholding anything from other
// programs (nothing is ever grabbed) and reports each press and release to
// a sink, usually from its own thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace macros {

// Linux input codes of the mouse buttons a macro can record.
inline constexpr std::uint16_t kButtonLeft = 0x110;     // BTN_LEFT
inline constexpr std::uint16_t kButtonRight = 0x111;    // BTN_RIGHT
inline constexpr std::uint16_t kButtonMiddle = 0x112;   // BTN_MIDDLE
inline constexpr std::uint16_t kButtonSide = 0x113;     // BTN_SIDE: back
inline constexpr std::uint16_t kButtonExtra = 0x114;    // BTN_EXTRA: forward
inline constexpr std::uint16_t kButtonForward = 0x115;  // BTN_FORWARD
inline constexpr std::uint16_t kButtonBack = 0x116;     // BTN_BACK

// One press or release.
struct InputEvent {
    enum class Kind : std::uint8_t { Key, Button };
    Kind kind = Kind::Key;
    std::uint16_t code = 0;  // Linux KEY_* for keys, BTN_* for buttons
    bool down = false;
    bool hasPosition = false;  // x, y known: screen position in device pixels
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t timeMs = 0;  // milliseconds on the monotonic clock (wraps)
    bool operator==(const InputEvent&) const = default;
};

// Receives events; called from the backend's thread, must not block.
using InputSink = std::function<void(const InputEvent&)>;

// Outcome of a start: ok, or refused with a text id that says why and what
// to do, and the same reason in plain English for logs and the command line.
struct HookStartResult {
    QString textId;
    QString reason;
    bool ok() const { return textId.isEmpty(); }
    static HookStartResult Ok() { return {}; }
    static HookStartResult Refused(const QString& textId, const QString& reason) {
        return {textId, reason};
    }
};

// Text ids of the refusals and of the window-only notice.
inline constexpr char kTextWindowOnly[] = "macro_hook_window_only";
inline constexpr char kTextNoInputAccess[] = "macro_hook_no_input_access";
inline constexpr char kTextNoDisplay[] = "macro_hook_no_display";
inline constexpr char kTextNoRawInput[] = "macro_hook_no_raw_input";
inline constexpr char kTextKeycodes[] = "macro_hook_x_keycodes";
inline constexpr char kTextUnknownBackend[] = "macro_hook_unknown_backend";
inline constexpr char kTextStartFailed[] = "macro_hook_start_failed";

class InputHook {
public:
    virtual ~InputHook() = default;
    virtual QString Name() const = 0;
    // Starts capture into `sink`. A refused start leaves nothing running.
    // Starting a running hook restarts it.
    virtual HookStartResult Start(InputSink sink) = 0;
    // Ends capture; once it returns the sink is never called again.
    // Returns within a second even while events flood in.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits.
std::uint32_t MonotonicMs();

}  // namespace macros
