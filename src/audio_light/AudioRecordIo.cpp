/*
 * Moves framed records over raw descriptors. RecordWriter keeps an outbox vector with a sent_
 * cursor. Queue appends whole records, or drops one when it would pass the capacity, and Flush
 * writes from the cursor until everything is out or the descriptor stalls. ReadAvailable pumps
 * read bytes into a RecordReader until nothing is left. WriteAll and SetNonBlocking serve the
 * blocking and non-blocking sides.
 */
#include "audio_light/AudioRecordIo.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace audiorecord {

RecordWriter::RecordWriter(size_t capacityBytes) : capacity_(capacityBytes) {}

bool RecordWriter::Queue(std::span<const uint8_t> record) {
    // Capacity counts only unsent bytes: with 64 KiB capacity and 60 KiB pending, a 5 KiB record
    // is dropped while a 4 KiB one still fits.
    if (PendingBytes() + record.size() > capacity_) {
        ++dropped_;
        return false;
    }
    // Reclaim the written front before growing.
    if (sent_ > 0) {
        outbox_.erase(outbox_.begin(), outbox_.begin() + ptrdiff_t(sent_));
        sent_ = 0;
    }
    outbox_.insert(outbox_.end(), record.begin(), record.end());
    return true;
}

void RecordWriter::Clear() {
    outbox_.clear();
    sent_ = 0;
}

RecordWriter::FlushResult RecordWriter::Flush(int fd) {
    while (HasPending()) {
        // Writing from the cursor means a short write leaves the rest for the next pass of the
        // loop or the next Flush call.
        const ssize_t n = ::write(fd, outbox_.data() + sent_, PendingBytes());
        if (n > 0) {
            sent_ += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return FlushResult::WouldBlock;
        if (n < 0 && errno == EPIPE)
            return FlushResult::Closed;
        return FlushResult::Failed;
    }
    // Emptying the outbox and resetting the cursor lets the next Queue append at offset 0 without
    // an erase.
    Clear();
    return FlushResult::Done;
}

ReadResult ReadAvailable(int fd, RecordReader& reader) {
    const bool nonBlocking = (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
    uint8_t buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (!reader.Feed(buffer, size_t(n)))
                return ReadResult::Failed;
            // On a blocking descriptor a second read would wait for more input, so one chunk is
            // taken and control goes back to the caller.
            if (!nonBlocking)
                return ReadResult::Open;
            continue;
        }
        if (n == 0) {
            reader.Finish();
            return reader.Failed() ? ReadResult::Failed : ReadResult::Ended;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::Open;
        return ReadResult::Failed;
    }
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace audiorecord
