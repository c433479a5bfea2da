/*
 * Keeps a bounded, thread-safe FIFO of input reports, filtered by report id. One mutex guards
 * every field. One condition variable is notified by Offer, Wake, Abort and End, and Pop waits on
 * it. Once woken, Pop checks in a fixed order: aborted, then empty and not ended (a wake), then
 * empty and ended, then a report. So an ended queue still hands out what it holds before it fails.
 */
#include "hid/ReportQueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace hid {

// A capacity of zero becomes one, so a full queue can still make room for the new report.
ReportQueue::ReportQueue(size_t capacity, ReportIdSet accepted)
    : capacity_(std::max<size_t>(capacity, 1)), accepted_(accepted) {}

ReportQueue::Offered ReportQueue::Offer(const uint8_t* report, size_t length) {
    Offered result = Offered::Queued;
    {
        std::lock_guard lock(mutex_);
        // A zero-length report is rejected before byte 0 is read.
        if (length == 0 || !accepted_.test(report[0]))
            return Offered::NotAccepted;
        if (aborted_ || ended_)
            return Offered::Queued;  // taken, and nobody will read it
        // With capacity 256 and 256 reports queued, the oldest goes, dropped_ rises by one, the
        // new report is appended and the size stays 256.
        if (reports_.size() >= capacity_) {
            reports_.pop_front();
            ++dropped_;
            result = Offered::QueuedDroppingOldest;
        }
        reports_.emplace_back(report, report + length);
    }
    changed_.notify_all();
    return result;
}

void ReportQueue::SetAccepted(ReportIdSet accepted) {
    std::lock_guard lock(mutex_);
    accepted_ = accepted;
    // r[0] is valid because Offer never queues an empty report.
    std::erase_if(reports_, [&](const std::vector<uint8_t>& r) { return !accepted_.test(r[0]); });
}

IoStatus ReportQueue::Pop(uint8_t* buffer, size_t capacity, size_t* copied, size_t* length,
                          uint32_t timeoutMs, bool wakeable) {
    *copied = 0;
    if (length)
        *length = 0;
    std::unique_lock lock(mutex_);
    // With timeoutMs 0, the predicate is checked once, without waiting.
    auto ready = [&] { return aborted_ || ended_ || !reports_.empty() || (wakeable && woken_); };
    if (timeoutMs == kInfinite)
        changed_.wait(lock, ready);
    else if (timeoutMs == 0 ? !ready()
                            : !changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return IoStatus::Timeout;  // (a look without waiting costs no system call)
    if (aborted_)
        return IoStatus::Aborted;
    // The queue is empty and neither aborted nor ended, so a Wake ended the wait. Only this path
    // clears the flag.
    if (reports_.empty() && !ended_) {
        woken_ = false;
        return IoStatus::Timeout;  // woken
    }
    if (reports_.empty())
        return IoStatus::Failed;  // ended: the device is gone
    // The report is moved out under the lock; the copy into the caller's buffer happens after
    // unlocking. A 10-byte report with capacity 4 gives copied 4 and length 10.
    const std::vector<uint8_t> report = std::move(reports_.front());
    reports_.pop_front();
    lock.unlock();
    *copied = std::min(capacity, report.size());
    if (*copied)
        std::memcpy(buffer, report.data(), *copied);
    if (length)
        *length = report.size();
    return IoStatus::Ok;
}

int ReportQueue::Clear() {
    std::lock_guard lock(mutex_);
    const int count = int(reports_.size());
    reports_.clear();
    return count;
}

void ReportQueue::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

void ReportQueue::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
    }
    changed_.notify_all();
}

void ReportQueue::End() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
}

size_t ReportQueue::Size() const {
    std::lock_guard lock(mutex_);
    return reports_.size();
}

uint64_t ReportQueue::Dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

}  // namespace hid
