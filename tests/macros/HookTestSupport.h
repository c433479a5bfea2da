// A window that keeps every input hook message it receives, with a copy of
// the record its lParam points to (valid only during the call).
#pragma once

#include "macros/HookRecords.h"
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>
#include <functional>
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
