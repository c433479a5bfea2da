// Moving records over file descriptors without blocking: a bounded outbox
// that drops whole records when the peer does not keep up, and a reader
// pump for a non-blocking descriptor. No Qt, for the helper and for tests.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace audiorecord {

// Queues encoded records and writes them as far as the descriptor takes
// them. A record that does not fit in the outbox is dropped whole, so the
// stream never carries half a record and a stalled peer never blocks us.
class RecordWriter {
public:
    explicit RecordWriter(size_t capacityBytes = 64 * 1024);

    // Queues one encoded record; false when it was dropped.
    bool Queue(std::span<const uint8_t> record);
    bool HasPending() const { return sent_ < outbox_.size(); }
    size_t PendingBytes() const { return outbox_.size() - sent_; }
    size_t DroppedRecords() const { return dropped_; }
    void Clear();

    enum class FlushResult {
        Done,        // everything is written
        WouldBlock,  // the descriptor is full; try again when it is writable
        Closed,      // the reader has gone (EPIPE)
        Failed,      // another write error
    };
    // Writes pending bytes; on a blocking descriptor this waits until done.
    FlushResult Flush(int fd);

private:
    size_t capacity_;
    std::vector<uint8_t> outbox_;
    size_t sent_ = 0;
    size_t dropped_ = 0;
};

enum class ReadResult {
    Open,    // read what there was; the stream goes on
    Ended,   // end of stream (the reader has been told with Finish)
    Failed,  // a read error, or the stream broke the framing rules
};
// Reads everything available on a (normally non-blocking) descriptor into
// the reader. On a blocking descriptor it reads once.
ReadResult ReadAvailable(int fd, RecordReader& reader);

// Writes all bytes to a blocking descriptor; false on an error.
bool WriteAll(int fd, std::span<const uint8_t> bytes);

// Makes a descriptor non-blocking; false on failure.
bool SetNonBlocking(int fd);

}  // namespace audiorecord
