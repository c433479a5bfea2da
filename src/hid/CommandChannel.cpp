/*
 * Carries one command at a time to the wired or receiver HID interface and reads back its answer.
 * Exchange takes the exchange lock, waiting for it or, for light chunks, only trying. It copies
 * the command into a 64-byte report and lets PrepareQueue drain leftovers and perhaps wait for a
 * late answer. WriteAndReadAnswer then submits the write and reads until a matching answer, a
 * failure or the deadline. gaveUp_, guarded by the exchange lock, links an exchange that timed out
 * to later ones, while counters have their own mutex.
 */
#include "hid/CommandChannel.h"

#include "hid/AnswerMatch.h"
#include "hid/ReportDiagnostics.h"
#include "platform/Debug.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace hid {

CommandChannel::CommandChannel() = default;
CommandChannel::~CommandChannel() = default;

void CommandChannel::SetConnectionType(int type) {
    const bool wireless = type == kConnectionWireless;
    wireless_ = wireless;
    // Type 2 gives chunk size 24; any other type gives 56.
    chunkSize_ = wireless ? 24 : 56;
}

namespace {

using Clock = std::chrono::steady_clock;

uint32_t RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already passed gives 0, so a receive never gets a negative wait; a deadline 250
    // ms ahead gives 250.
    return left > 0 ? uint32_t(left) : 0;
}

// Counts an exchange as running (busy) for its whole life.
struct BusyGuard {
    explicit BusyGuard(std::atomic<int>& c) : count(c) { ++count; }
    // The decrement in the destructor covers every return of Exchange, including those made while
    // waiting for the lock.
    ~BusyGuard() { --count; }
    std::atomic<int>& count;
};

}  // namespace

int CommandChannel::OpenInterface(const QString& path, bool receiver) {
    // Opening under the exchange lock keeps exchanges off the interface while it opens, and the
    // filter is set before Open.
    std::lock_guard lock(exchangeLock_);
    HidInterface& hid = receiver ? receiver_ : wired_;
    hid.SetReportFilter(ReportFilter::CommandAnswers());
    return hid.Open(path, true, true, true, false);
}

void CommandChannel::SetOpened(bool opened) {
    // The filters are set again only when opening; clearing the flag leaves them as they are.
    if (opened) {
        wired_.SetReportFilter(ReportFilter::CommandAnswers());
        receiver_.SetReportFilter(ReportFilter::CommandAnswers());
    }
    opened_ = opened;
}

ChannelCounters CommandChannel::Counters() const {
    std::lock_guard lock(countersMutex_);
    return counters_;
}

void CommandChannel::Count(uint64_t ChannelCounters::*counter) {
    std::lock_guard lock(countersMutex_);
    // The member pointer lets one locked helper raise any counter, for example
    // Count(&ChannelCounters::readTimeouts).
    ++(counters_.*counter);
}

void CommandChannel::CloseInterfaces() {
    opened_ = false;
    // Closing first aborts a transfer that holds the exchange lock; taking
    // the lock then waits only for that exchange to notice.
    wired_.Close();
    receiver_.Close();
    // The lock is released at once; taking it serves only as a wait for a running exchange.
    std::lock_guard lock(exchangeLock_);
}

int CommandChannel::SetBlockLength(uint16_t length) {
    // Lengths up to and including 512 are accepted.
    if (length > kMaxBlockLength)
        return 0;
    blockLength_ = length;
    return 1;
}

QString CommandChannel::DumpLine(const uint8_t* b) {
    // Groups of four bytes: three spaces between the first four groups, two
    // between the others.
    static const char kHex[] = "0123456789abcdef";
    // A line holds 64 hex digits, 24 single spaces inside groups, 9 spaces after bytes 4, 8 and
    // 12, and 8 after bytes 16 to 28, which makes 105 characters, within 128. bytes32 must hold 32
    // bytes.
    char line[128];
    size_t n = 0;
    for (int i = 0; i < 32; ++i) {
        if (i > 0) {
            const int gap = i % 4 != 0 ? 1 : (i <= 12 ? 3 : 2);
            for (int g = 0; g < gap; ++g)
                line[n++] = ' ';
        }
        line[n++] = kHex[b[i] >> 4];
        line[n++] = kHex[b[i] & 15];
    }
    return QString::fromLatin1(line, qsizetype(n));
}

int CommandChannel::SendCommand(const uint8_t* command, size_t commandLength, uint8_t* answer,
                                size_t answerCapacity, size_t* answerLength) {
    int result = kResultNothing;
    // Commands wait for their turn, are dumped, and get 5000 ms when wireless and 1000 ms when
    // wired.
    Exchange(command, commandLength, answer, answerCapacity, answerLength,
             wireless_ ? kWirelessTimeoutMs : kWiredTimeoutMs, true, Turn::Wait, &result);
    return result;
}

int CommandChannel::SendLightCommand(const uint8_t* command, size_t commandLength, uint8_t* answer,
                                     size_t answerCapacity, size_t* answerLength) {
    int result = kResultNothing;
    // Light commands are not dumped and get 500 ms when wireless.
    Exchange(command, commandLength, answer, answerCapacity, answerLength,
             wireless_ ? kWirelessLightTimeoutMs : kWiredTimeoutMs, false, Turn::Wait, &result);
    return result;
}

bool CommandChannel::TrySendLightCommand(const uint8_t* command, size_t commandLength,
                                         uint8_t* answer, size_t answerCapacity,
                                         size_t* answerLength, int* result) {
    const bool sent = Exchange(command, commandLength, answer, answerCapacity, answerLength,
                               wireless_ ? kWirelessLightTimeoutMs : kWiredTimeoutMs, false,
                               Turn::TryOnly, result);
    // When dropped, *result is 0, because Exchange sets it before giving up its turn.
    if (!sent)
        Count(&ChannelCounters::lightChunksDropped);
    return sent;
}

bool CommandChannel::Exchange(const uint8_t* command, size_t commandLength, uint8_t* answer,
                              size_t answerCapacity, size_t* answerLength, uint32_t timeoutMs,
                              bool dump, Turn turn, int* result) {
    BusyGuard busy(busy_);
    *result = kResultNothing;
    if (answerLength)
        *answerLength = 0;
    // Without an open channel, an answer buffer, or room for 4 bytes, the result stays 0 and true
    // is returned, so a TryOnly caller does not count a drop.
    if (!opened_ || !answer || answerCapacity < 4)
        return true;
    std::unique_lock slot(exchangeLock_, std::defer_lock);
    if (turn == Turn::TryOnly) {
        // A light chunk also steps aside when any command is queued for the lock, even when the
        // lock happens to be free, so commands go first.
        if (commandsWaiting_ > 0 || !slot.try_lock())
            return false;
    } else {
        // The count is raised before blocking so that TryOnly callers see a waiting command.
        ++commandsWaiting_;
        slot.lock();
        --commandsWaiting_;
    }
    // Checked again after taking the lock, because CloseInterfaces may have run during the wait.
    if (!opened_)
        return true;  // closed while waiting for the turn
    uint8_t report[kReportLength] = {};
    // A shorter command is zero-padded, a longer one is cut to 64 bytes, and a null command sends
    // 64 zeros.
    if (command)
        std::memcpy(report, command, std::min<size_t>(commandLength, kReportLength));
    if (dump) {
        platform::DebugLine(QStringLiteral("命令"));
        platform::DebugLine(DumpLine(report));
        platform::DebugLine(DumpLine(report + 32));
    }
    if (trace_)
        trace_(true, report, kReportLength);

    // wireless_ is read once so that the interface and the answer classification agree even if the
    // type changes during the exchange.
    const bool wireless = wireless_;
    HidInterface& hid = wireless ? receiver_ : wired_;
    // Only exchanges that wait for their turn may also wait for a late answer.
    PrepareQueue(hid, report, turn == Turn::Wait);
    *result =
        WriteAndReadAnswer(hid, report, answer, answerCapacity, answerLength, timeoutMs, wireless);
    if (dump) {
        uint8_t shown[kReportLength] = {};
        // Copies into a zeroed 64-byte buffer so the dump never reads past a smaller answer
        // buffer.
        std::memcpy(shown, answer, std::min<size_t>(answerCapacity, kReportLength));
        platform::DebugLine(QStringLiteral("返回"));
        platform::DebugLine(DumpLine(shown));
        platform::DebugLine(DumpLine(shown + 32));
    }
    // True even on failure: *result tells the outcome, and false means only that a TryOnly
    // exchange did not get its turn.
    return true;
}

void CommandChannel::RememberGaveUp(const uint8_t* report, uint32_t timeoutMs) {
    // Only one exchange that gave up is remembered; a newer one replaces it.
    gaveUp_.pending = true;
    std::memcpy(gaveUp_.command, report, kReportLength);
    gaveUp_.until = Clock::now() + std::chrono::milliseconds(timeoutMs);
}

bool CommandChannel::IsLateAnswer(const uint8_t* report, size_t length) {
    // Classified as wired, so only a full 64-byte answer of the remembered command counts as late,
    // and a Short one does not.
    if (!gaveUp_.pending ||
        ClassifyAnswer(gaveUp_.command, report, length, false) != AnswerKind::Answer)
        return false;
    gaveUp_.pending = false;
    return true;
}

void CommandChannel::PrepareQueue(HidInterface& hid, const uint8_t* report, bool mayWait) {
    uint8_t stale[kReportLength];
    size_t got = 0, length = 0;
    auto discard = [&] {
        const bool late = IsLateAnswer(stale, length);
        Count(late ? &ChannelCounters::lateAnswers : &ChannelCounters::staleReports);
        ReportDrop(late ? DropReason::LateAnswer : DropReason::Stale, stale, got);
    };
    // Zero-wait receives empty whatever is already queued, and each report counts as a late answer
    // or as stale.
    while (hid.Receive(stale, sizeof stale, &got, 0, &length) == IoStatus::Ok)
        discard();
    // An expired window is forgotten before deciding whether to wait.
    if (gaveUp_.pending && Clock::now() >= gaveUp_.until)
        gaveUp_.pending = false;  // it would have come by now
    // Only an answer with this command's id could be taken for its own. Light
    // chunks do not wait: an old answer taken for theirs costs nothing (their
    // own then counts as stale before the next exchange).
    if (!gaveUp_.pending || gaveUp_.command[3] != report[3] || !mayWait)
        return;
    // Waits until IsLateAnswer clears pending or a receive times out or fails, and throws away
    // other reports meanwhile. After a wired give-up, the next command with the same id waits at
    // most the rest of that 1000 ms window.
    while (gaveUp_.pending) {
        if (hid.Receive(stale, sizeof stale, &got, RemainingMs(gaveUp_.until), &length) !=
            IoStatus::Ok) {
            gaveUp_.pending = false;
            return;
        }
        discard();
    }
}

int CommandChannel::WriteAndReadAnswer(HidInterface& hid, const uint8_t* report, uint8_t* answer,
                                       size_t answerCapacity, size_t* answerLength,
                                       uint32_t timeoutMs, bool wireless) {
    const auto start = Clock::now();
    uint64_t ticket = 0;
    // The write is only begun here, and the ticket identifies it for later SendResult polls.
    const IoStatus submitted = hid.BeginSend(report, kReportLength, timeoutMs, &ticket);
    auto writeFailed = [&](IoStatus status) {
        if (status == IoStatus::Timeout) {
            // The device may still take the report and answer it later.
            Count(&ChannelCounters::writeTimeouts);
            RememberGaveUp(report, timeoutMs);
        }
        return kResultWriteFailed;
    };
    if (submitted != IoStatus::Ok)
        return writeFailed(submitted);
    // The write and the answer each have the time limit. The caller sleeps
    // once, for the answer: the write's result is looked at only when no
    // answer came (a failing write ends the wait early).
    const auto writeDeadline = start + std::chrono::milliseconds(timeoutMs);
    uint8_t read[kReportLength];
    // Each pass polls the write without waiting. While it is pending the deadline is start plus
    // the limit; once it is done the deadline is its completion plus the limit. For example, a
    // wired write done at 30 ms moves the answer deadline to 1030 ms.
    for (;;) {
        Clock::time_point doneAt;
        const IoStatus written = hid.SendResult(ticket, 0, &doneAt);
        if (written != IoStatus::Ok && written != IoStatus::Timeout)
            return writeFailed(written);
        const bool pending = written == IoStatus::Timeout;
        const auto deadline =
            pending ? writeDeadline : doneAt + std::chrono::milliseconds(timeoutMs);
        if (Clock::now() >= deadline) {
            if (pending)
                return writeFailed(IoStatus::Timeout);
            Count(&ChannelCounters::readTimeouts);
            RememberGaveUp(report, timeoutMs);
            return kResultNothing;
        }
        size_t got = 0, length = 0;
        // Waits no longer than the current deadline; a timeout loops back to check the write
        // again.
        const IoStatus status =
            hid.Receive(read, sizeof read, &got, RemainingMs(deadline), &length, true);
        if (status == IoStatus::Timeout)
            continue;  // look at the write again
        if (status != IoStatus::Ok) {
            // Gone (or closed): when the write had not gone through either,
            // that is what failed.
            const IoStatus last = hid.SendResult(ticket, RemainingMs(writeDeadline));
            return last == IoStatus::Failed || last == IoStatus::Timeout ? writeFailed(last)
                                                                         : kResultNothing;
        }
        if (trace_)
            trace_(false, read, got);
        const AnswerKind kind = ClassifyAnswer(report, read, length, wireless);
        if (kind == AnswerKind::Unrelated || kind == AnswerKind::OtherCommand) {
            // OtherCommand always counts as late, while an Unrelated report counts as late only
            // when it answers the remembered exchange.
            const bool late = kind == AnswerKind::OtherCommand || IsLateAnswer(read, length);
            Count(late ? &ChannelCounters::lateAnswers : &ChannelCounters::otherReports);
            ReportDrop(
                late ? DropReason::LateAnswer : DropReason::OtherReport, read, got,
                QStringLiteral("waiting for command %1").arg(report[3], 2, 16, QLatin1Char('0')));
            continue;
        }
        // The answer is copied, cut to the buffer's capacity, even when it is Short and the result
        // becomes -104.
        const size_t n = std::min(got, answerCapacity);
        std::memcpy(answer, read, n);
        if (answerLength)
            *answerLength = n;
        if (kind == AnswerKind::Short) {
            Count(&ChannelCounters::shortAnswers);
            return kResultShortAnswer;
        }
        // A NoLink report is copied too and gives -101.
        return kind == AnswerKind::NoLink ? kResultNoLink : kResultOk;
    }
}

}  // namespace hid
