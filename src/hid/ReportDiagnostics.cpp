/*
 * Turns a dropped report into one text line and sends it to the debug output, to one process-wide
 * observer, or to both. The observer lives in a function-local static that has its own mutex.
 * SetDropObserver replaces it under that mutex. ReportDrop copies it under the lock and calls the
 * copy after releasing it. So an observer that calls SetDropObserver does not deadlock, and a
 * concurrent replacement cannot destroy the function while it runs.
 */
#include "hid/ReportDiagnostics.h"

#include "platform/Debug.h"

#include <mutex>

namespace hid {

namespace {

std::mutex& ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

DropObserver& Observer() {
    static DropObserver observer;
    return observer;
}

}  // namespace

QString DropReasonText(DropReason reason) {
    switch (reason) {
        case DropReason::QueueFull:
            return QStringLiteral("dropped, queue full");
        case DropReason::NoReader:
            return QStringLiteral("dropped, no reader for its collection");
        case DropReason::Stale:
            return QStringLiteral("discarded, stale before a command");
        case DropReason::OtherReport:
            return QStringLiteral("discarded, not the answer");
        case DropReason::LateAnswer:
            return QStringLiteral("discarded, late answer of an earlier command");
    }
    // Reached only for a value outside the named cases, such as one cast from an integer.
    return QStringLiteral("dropped");
}

QString DropLine(DropReason reason, const uint8_t* report, size_t length, const QString& detail) {
    static const char kHex[] = "0123456789abcdef";
    QString line = DropReasonText(reason) + QStringLiteral(":");
    // Output is capped at 64 bytes: a 100-byte report shows its first 64 bytes, then " ... (100
    // bytes)".
    const size_t shown = std::min<size_t>(length, 64);
    // Each shown byte takes three characters: a space and two hex digits. This is only a capacity
    // hint, and the string grows past it if needed.
    line.reserve(line.size() + int(shown) * 3 + detail.size() + 16);
    for (size_t i = 0; i < shown; ++i) {
        line += QLatin1Char(' ');
        // Prints the high nibble, then the low nibble, so 0x3f becomes " 3f".
        line += QLatin1Char(kHex[report[i] >> 4]);
        line += QLatin1Char(kHex[report[i] & 15]);
    }
    if (length > shown)
        line += QStringLiteral(" ... (%1 bytes)").arg(length);
    if (!detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(detail);
    return line;
}

void ReportDrop(DropReason reason, const uint8_t* report, size_t length, const QString& detail,
                bool debugLine) {
    DropObserver observer;
    {
        std::lock_guard lock(ObserverMutex());
        observer = Observer();
    }
    // With neither destination, the line is never formatted.
    if (!observer && !debugLine)
        return;
    const QString line = DropLine(reason, report, length, detail);
    if (debugLine)
        platform::DebugLine(QStringLiteral("! ") + line);
    if (observer)
        observer(line);
}

void SetDropObserver(DropObserver observer) {
    std::lock_guard lock(ObserverMutex());
    Observer() = std::move(observer);
}

}  // namespace hid
