// The input reports one opened collection has received and not read yet.
// The node's reader fills it; ReadReport empties it. When it is full the
// oldest report goes and is counted, so a reader that falls behind loses its
// own oldest reports only. Abort ends every wait at once (close, reopen);
// End marks the device gone: what is queued can still be read, then reads
// fail.
#pragma once

#include "hid/HidBackend.h"

#include <bitset>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace hid {

using ReportIdSet = std::bitset<256>;

class ReportQueue {
public:
    enum class Offered { NotAccepted, Queued, QueuedDroppingOldest };

    // `accepted`: the report ids (byte 0) this queue takes.
    ReportQueue(size_t capacity, ReportIdSet accepted);

    // Queues the report when its id is accepted, making room by dropping
    // the oldest report when the queue is full.
    Offered Offer(const uint8_t* report, size_t length);
    // Changes the accepted ids; queued reports of other ids go.
    void SetAccepted(ReportIdSet accepted);
    // Waits up to `timeoutMs` (kInfinite: without limit) for a report and
    // copies at most `capacity` bytes of it. `length` receives the report's
    // full length.
    // With `wakeable`, a Wake (also one that came before) ends the wait
    // early with Timeout.
    IoStatus Pop(uint8_t* buffer, size_t capacity, size_t* copied, size_t* length,
                 uint32_t timeoutMs, bool wakeable = false);
    // Ends the wakeable waits in progress (something else needs a look).
    void Wake();
    // Throws away what is queued; returns how many reports that were.
    int Clear();
    void Abort();
    void End();

    size_t Size() const;
    uint64_t Dropped() const;

private:
    const size_t capacity_;
    mutable std::mutex mutex_;
    ReportIdSet accepted_;
    std::condition_variable changed_;
    std::deque<std::vector<uint8_t>> reports_;
    uint64_t dropped_ = 0;
    bool woken_ = false;  // kept until a wakeable Pop sees it, so no Wake is lost
    bool aborted_ = false;
    bool ended_ = false;
};

}  // namespace hid
