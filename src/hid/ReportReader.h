// One reader per HID node (a hidraw node, a virtual interface): the kernel
// keeps one small buffer per open file for every collection of the node and
// drops the newest report when it is full, so one thread owns the node's
// file, reads it continuously and sorts every input report by report id into
// the queues of the interfaces that opened one of its collections. Every
// HidInterface of the process that reads the node shares its reader; the
// last one to close it stops the thread.
#pragma once

#include "hid/HidBackend.h"
#include "hid/ReportDescriptor.h"
#include "hid/ReportQueue.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace hid {

// Which input reports of its collection an interface receives.
struct ReportFilter {
    enum class Mode { All, Only, Except };
    Mode mode = Mode::All;
    uint8_t reportId = 0;

    bool Passes(uint8_t id) const {
        return mode == Mode::All || (mode == Mode::Only) == (id == reportId);
    }
    bool operator==(const ReportFilter&) const = default;

    static ReportFilter All() { return {}; }
    // Only the answers of the command exchange (the command channel).
    static ReportFilter CommandAnswers();
    // Everything but command answers: an input interface that shares its
    // collection with the commands (the headset).
    static ReportFilter InputEvents();
};

// The node part of a path: the path without its "&colXX".
QString NodeKeyOfPath(const QString& path);

class ReportReader {
public:
    // Capacity of each interface's queue.
    static constexpr size_t kQueueCapacity = 256;

    // The running reader of the node behind `path`, or a new one that opens
    // the node for reading through `backend`; null with `error` on failure.
    static std::shared_ptr<ReportReader> Acquire(const std::shared_ptr<HidBackend>& backend,
                                                 const QString& path, QString* error);
    ~ReportReader();
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;

    const ReportDescriptor& Descriptor() const { return descriptor_; }
    HidAttributes Attributes() const { return attributes_; }
    // False once the node is gone (unplugged); such a reader is replaced by
    // the next Acquire.
    bool Alive() const { return alive_; }

    // A queue for the input reports of one top-level collection (0-based)
    // that pass the filter.
    std::shared_ptr<ReportQueue> Subscribe(int collection, ReportFilter filter);
    // The ids a queue of that collection and filter takes.
    ReportIdSet AcceptedIds(int collection, ReportFilter filter) const;
    void Unsubscribe(const std::shared_ptr<ReportQueue>& queue);

    // Reports no queue took, and reports queues had to drop.
    uint64_t Unclaimed() const { return unclaimed_; }
    uint64_t QueueDrops() const { return queueDrops_; }

    // Where a report of this node goes: the collections (0-based) whose
    // input reports carry this id. Exposed for tests and the fuzzer.
    static std::vector<int> CollectionsOfReport(const ReportDescriptor& descriptor,
                                                uint8_t reportId);

private:
    ReportReader(std::shared_ptr<HidConnection> connection, ReportDescriptor descriptor);
    void Run();
    void Route(const uint8_t* report, size_t length);

    std::shared_ptr<HidConnection> connection_;
    const ReportDescriptor descriptor_;
    const HidAttributes attributes_;
    std::atomic<bool> alive_{true};
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> unclaimed_{0};
    std::atomic<uint64_t> queueDrops_{0};
    std::mutex mutex_;  // guards the subscriptions
    struct Subscription {
        std::shared_ptr<ReportQueue> queue;
        int collection;
    };
    std::vector<Subscription> subscriptions_;
    std::set<uint8_t> unclaimedIdsSeen_;  // reader thread only
    std::thread thread_;
};

}  // namespace hid
