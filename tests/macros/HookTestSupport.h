// A window that keeps every input hook message it receives, with a copy of
// the record its lParam points to (valid only during the call).
#pragma once

#include "macros/HookRecords.h"
#include "platform/Messages.h"

#include <linux/input.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace hooktest {

struct Received {
    QString name;  // registered message name
    std::uint32_t wParam = 0;
    macros::KeyboardHookRecord key;
    macros::MouseHookRecord mouse;
    bool isKey = false;
};

class HookLog {
public:
    HookLog()
        : window_([this](std::uint32_t message, platform::WParam wParam,
                         platform::LParam lParam) -> platform::LResult {
              const QString name = platform::RegisteredMessageName(message);
              if (!name.startsWith(QLatin1String("WM_HOOK_")))
                  return 0;
              Received r;
              r.name = name;
              r.wParam = static_cast<std::uint32_t>(wParam);
              // Only the recording modes' button messages carry mouse records.
              r.isKey = !name.contains(QLatin1String("_MSMACRO"));
              if (r.isKey)
                  r.key = *reinterpret_cast<const macros::KeyboardHookRecord*>(lParam);
              else
                  r.mouse = *reinterpret_cast<const macros::MouseHookRecord*>(lParam);
              received.push_back(r);
              if (onMessage)
                  onMessage(r);
              return 0;
          }) {}

    platform::WindowHandle Handle() const { return window_.Handle(); }

    std::vector<Received> received;
    std::function<void(const Received&)> onMessage;

private:
    platform::MessageWindow window_;
};

inline macros::InputEvent KeyEvent(int code, bool down, std::uint32_t timeMs = 0) {
    macros::InputEvent e;
    e.kind = macros::InputEvent::Kind::Key;
    e.code = static_cast<std::uint16_t>(code);
    e.down = down;
    e.timeMs = timeMs;
    return e;
}

inline macros::InputEvent ButtonEvent(int code, bool down, std::uint32_t timeMs = 0) {
    macros::InputEvent e = KeyEvent(code, down, timeMs);
    e.kind = macros::InputEvent::Kind::Button;
    return e;
}

// A kernel input event as an input node delivers it.
inline input_event KernelEvent(int type, int code, int value, long sec = 0, long usec = 0) {
    input_event e{};
    e.input_event_sec = sec;
    e.input_event_usec = usec;
    e.type = static_cast<std::uint16_t>(type);
    e.code = static_cast<std::uint16_t>(code);
    e.value = value;
    return e;
}

// Collects what a backend reports, from its thread.
class EventSink {
public:
    macros::InputSink Callback() {
        return [this](const macros::InputEvent& e) {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
        };
    }
    std::size_t Size() {
        std::lock_guard lock(mutex_);
        return events_.size();
    }
    // The events so far; the sink starts over.
    std::vector<macros::InputEvent> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<macros::InputEvent> events_;
};

// Sets (or, with nullptr, removes) environment variables for a scope.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                          ? std::optional<QByteArray>(qgetenv(name))
                                          : std::nullopt);
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

}  // namespace hooktest
