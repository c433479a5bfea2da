// Reports that reach nobody are never dropped silently: each one is counted
// where it happened and described by one line that goes to the debug output
// (NUVARO_DEBUG=1) and to an observer (zr7ctl --trace prints it with "! ").
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace hid {

enum class DropReason {
    QueueFull,    // a reader fell behind: the oldest report of its queue went
    NoReader,     // no open interface reads the report's collection
    Stale,        // left in the command queue before a command was written
    OtherReport,  // arrived during an exchange and is not its answer
    LateAnswer,   // the answer of an exchange that had already given up
};

QString DropReasonText(DropReason reason);

// "<reason>: <bytes in hex>[ (<detail>)]"
QString DropLine(DropReason reason, const uint8_t* report, size_t length,
                 const QString& detail = QString());

// Describes one dropped report. `debugLine` false keeps it out of the debug
// output (for reports that repeat, such as keystrokes nobody reads).
void ReportDrop(DropReason reason, const uint8_t* report, size_t length,
                const QString& detail = QString(), bool debugLine = true);

// Receives every line of ReportDrop; an empty function removes it.
using DropObserver = std::function<void(const QString& line)>;
void SetDropObserver(DropObserver observer);

}  // namespace hid
