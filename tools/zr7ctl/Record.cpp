// zr7ctl record: starts the input hook as the macro editor's record button
// does (steps appended, record-time delays), prints "backend: NAME" once
// capture runs, and after N seconds, Ctrl+C or 4000 steps prints the steps
// the recording would save, one compact JSON object per line.

#include "Record.h"

#include "macros/CDeviceHook.h"
#include "macros/HookRecords.h"
#include "macros/MouseCodeTable.h"
#include "macros/RecordingSteps.h"
#include "platform/Messages.h"

#include <json/json.h>

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxSteps = 4000;
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

int Usage(const QString& message) {
    std::fprintf(stderr, "zr7ctl: %s\n", message.toLocal8Bit().constData());
    return 2;
}

struct RecordedStep {
    Json::Value event;
    std::uint32_t time = 0;
};

}  // namespace

int CommandRecord(const QStringList& args) {
    macros::InputHookConfig config;
    config.windowAvailable = false;  // no window here to feed it
    int seconds = 10;
    for (int i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        if (i + 1 >= args.size())
            return Usage(QStringLiteral("record: %1 needs a value").arg(option));
        const QString value = args[++i];
        if (option == QLatin1String("--backend")) {
            config.backend = value;
        } else if (option == QLatin1String("--input-dir")) {
            config.inputDir = value;
        } else if (option == QLatin1String("--seconds")) {
            bool ok = false;
            seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 3600)
                return Usage(QStringLiteral("record: bad --seconds '%1' (1..3600)").arg(value));
        } else {
            return Usage(QStringLiteral("record: unknown option '%1'").arg(option));
        }
    }

    const std::uint32_t keyMessage =
        platform::RegisterWindowMessage(QString::fromLatin1(macros::KeyboardHookMessageName(4)));
    const std::uint32_t mouseMessage =
        platform::RegisterWindowMessage(QString::fromLatin1(macros::MouseHookMessageName(4)));
    std::vector<RecordedStep> steps;
    macros::RepeatMemory memory;
    auto record = [&](std::uint32_t message, platform::WParam wParam,
                      platform::LParam lParam) -> platform::LResult {
        if (steps.size() >= kMaxSteps)
            return 0;
        RecordedStep step;
        if (message == keyMessage) {
            const auto& key = *reinterpret_cast<const macros::KeyboardHookRecord*>(lParam);
            const bool down = macros::IsKeyDownMessage(static_cast<std::uint32_t>(wParam));
            if (!memory.PassKey(key.scanCode, key.flags & macros::kKeyFlagExtended, down))
                return 0;
            step.event = macros::KeyStepEvent(key, down);
            step.time = key.time;
        } else if (message == mouseMessage) {
            const auto& mouse = *reinterpret_cast<const macros::MouseHookRecord*>(lParam);
            const int row =
                macros::FindMouseRow(static_cast<std::uint32_t>(wParam), mouse.mouseData);
            if (row < 0 || !memory.PassMouse(row))
                return 0;
            step.event = macros::MouseStepEvent(row);
            step.time = mouse.time;
        }
        if (step.event.isNull())
            return 0;
        steps.push_back(step);
        if (steps.size() >= kMaxSteps)
            QCoreApplication::quit();
        return 0;
    };
    platform::MessageWindow window(record);
    macros::CDeviceHook hook(window.Handle());
    hook.SetConfig(config);
    if (!hook.Install(macros::kHookMacroAppend, true, true)) {
        std::fprintf(stderr, "zr7ctl: cannot record: %s\n",
                     hook.Refusal().reason.toLocal8Bit().constData());
        return 1;
    }
    std::printf("backend: %s\n", hook.BackendName().toLocal8Bit().constData());
    std::fflush(stdout);

    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    hook.Uninstall();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Each step's delay is the time to the next one, as recorded.
        const unsigned delay =
            i + 1 < steps.size() ? macros::RecordedDelay(steps[i].time, steps[i + 1].time) : 0;
        steps[i].event["Delay"] = std::to_string(delay);
        std::printf("%s\n", Json::writeString(compact, steps[i].event).c_str());
    }
    return 0;
}
