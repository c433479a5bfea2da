/*
 * Shares one reading thread per HID node among all its subscribers in the process. Acquire looks
 * up a registry keyed by backend and by the path without its collection part. If no live reader is
 * found, Acquire opens the node read-only, parses its report descriptor and starts Run on a new
 * thread. Run reads into one buffer, puts a 0 id in front of unnumbered reports and passes each
 * one to Route. Route offers it to every subscribed queue under the subscription mutex; reports no
 * queue takes are counted and described. When a read fails, Run marks the reader dead and ends
 * every queue, so readers drain what is queued and then fail.
 */
#include "hid/ReportReader.h"

#include "hid/DeviceIds.h"
#include "hid/ReportDiagnostics.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace hid {

namespace {

// Reads ask for kMaxReport - 1 bytes, leaving room for the 0 prepended to unnumbered reports.
constexpr size_t kMaxReport = 4097;  // report id byte + the longest HID report

struct Registry {
    std::mutex mutex;
    // Weak references keep the registry from holding a reader alive. The backend pointer in the
    // key keeps equal paths of different backends apart.
    std::map<std::pair<const HidBackend*, QString>, std::weak_ptr<ReportReader>> readers;
};

Registry& Readers() {
    static Registry registry;
    return registry;
}

}  // namespace

ReportFilter ReportFilter::CommandAnswers() {
    // Only passes just this id; Except (below) passes every id but this one.
    return {Mode::Only, kCommandReportId};
}

ReportFilter ReportFilter::InputEvents() {
    return {Mode::Except, kCommandReportId};
}

QString NodeKeyOfPath(const QString& path) {
    // Removes "&col" and its hex digits in any case, so "x&Col0Ay" and "x&col02y" both give "x"
    // followed by "y".
    static const QRegularExpression collection(QStringLiteral("&col[0-9a-f]*"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString key = path;
    key.remove(collection);
    return key;
}

std::vector<int> ReportReader::CollectionsOfReport(const ReportDescriptor& descriptor,
                                                   uint8_t reportId) {
    std::vector<int> list;
    // Indexes are 0-based positions in the descriptor's collection list.
    for (size_t c = 0; c < descriptor.collections.size(); ++c)
        if (descriptor.collections[c].HasReportId(ReportType::Input, reportId))
            list.push_back(int(c));
    return list;
}

std::shared_ptr<ReportReader> ReportReader::Acquire(const std::shared_ptr<HidBackend>& backend,
                                                    const QString& path, QString* error) {
    if (!backend) {
        if (error)
            *error = QStringLiteral("no such device: %1").arg(path);
        return nullptr;
    }
    Registry& registry = Readers();
    std::lock_guard lock(registry.mutex);
    // Forget readers that ended.
    std::erase_if(registry.readers, [](const auto& entry) { return entry.second.expired(); });
    const auto key = std::make_pair(backend.get(), NodeKeyOfPath(path));
    if (auto it = registry.readers.find(key); it != registry.readers.end()) {
        std::shared_ptr<ReportReader> running = it->second.lock();
        // A reader whose node is gone is not reused; a fresh one is opened and overwrites this
        // entry below.
        if (running && running->Alive())
            return running;
    }
    OpenOptions options;
    options.read = true;
    options.write = false;
    std::shared_ptr<HidConnection> connection = backend->Open(path, options, error);
    if (!connection)
        return nullptr;
    ReportDescriptor descriptor = ParseReportDescriptor(connection->ReportDescriptorBytes());
    // The constructor is private, so std::make_shared cannot reach it.
    std::shared_ptr<ReportReader> reader(
        new ReportReader(std::move(connection), std::move(descriptor)));
    // The thread holds a raw pointer. The destructor joins the thread before any member goes, so
    // the pointer stays valid while Run runs.
    reader->thread_ = std::thread([raw = reader.get()] { raw->Run(); });
    registry.readers[key] = reader;
    return reader;
}

ReportReader::ReportReader(std::shared_ptr<HidConnection> connection, ReportDescriptor descriptor)
    : connection_(std::move(connection)),
      descriptor_(std::move(descriptor)),
      attributes_(connection_->Attributes()) {}

ReportReader::~ReportReader() {
    // stopping_ is set before Abort ends the blocked Read, so Run returns without marking the
    // reader dead or ending the queues. The queues are aborted after the join, so their waiting
    // Pops return Aborted.
    stopping_ = true;
    connection_->Abort();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    for (Subscription& s : subscriptions_)
        s.queue->Abort();
}

ReportIdSet ReportReader::AcceptedIds(int collection, ReportFilter filter) const {
    ReportIdSet ids;
    // An out-of-range collection yields an empty set, so its queue takes nothing.
    if (collection >= 0 && collection < int(descriptor_.collections.size()))
        for (const auto& [id, bits] :
             descriptor_.collections[size_t(collection)].reportBits[int(ReportType::Input)])
            if (filter.Passes(id))
                ids.set(id);
    return ids;
}

std::shared_ptr<ReportQueue> ReportReader::Subscribe(int collection, ReportFilter filter) {
    auto queue = std::make_shared<ReportQueue>(kQueueCapacity, AcceptedIds(collection, filter));
    std::lock_guard lock(mutex_);
    // Subscribing to a dead reader gives an already ended queue, whose Pop fails at once.
    if (!alive_)
        queue->End();
    subscriptions_.push_back({queue, collection});
    return queue;
}

void ReportReader::Unsubscribe(const std::shared_ptr<ReportQueue>& queue) {
    std::lock_guard lock(mutex_);
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.queue == queue; });
}

void ReportReader::Run() {
    std::vector<uint8_t> buffer(kMaxReport);
    const bool numbered = descriptor_.usesReportIds;
    while (!stopping_) {
        size_t got = 0;
        // Unnumbered reports get a 0 in front, so byte 0 is always the id.
        uint8_t* target = numbered ? buffer.data() : buffer.data() + 1;
        const IoStatus status = connection_->Read(target, kMaxReport - 1, &got, kInfinite);
        if (status == IoStatus::Timeout)
            continue;
        if (status != IoStatus::Ok)
            break;
        if (!numbered) {
            buffer[0] = 0;
            // An unnumbered 8-byte report reads as got 8. It leaves the loop as 9 bytes, with a 0
            // first.
            ++got;
        }
        if (got > 0)
            Route(buffer.data(), got);
    }
    // When the destructor stopped the loop, it ends the queues itself, by aborting them.
    if (stopping_)
        return;
    // The node is gone: every reader of it learns so once its queue is empty.
    std::lock_guard lock(mutex_);
    alive_ = false;
    for (Subscription& s : subscriptions_)
        s.queue->End();
}

void ReportReader::Route(const uint8_t* report, size_t length) {
    bool claimed = false;
    {
        std::lock_guard lock(mutex_);
        for (Subscription& s : subscriptions_) {
            // One report can enter several queues when several subscribers accept its id. It
            // counts as claimed if any queue took it.
            const ReportQueue::Offered offered = s.queue->Offer(report, length);
            if (offered == ReportQueue::Offered::NotAccepted)
                continue;
            claimed = true;
            if (offered == ReportQueue::Offered::QueuedDroppingOldest) {
                // Counts one drop for each queue that overflowed, not one per report.
                ++queueDrops_;
                ReportDrop(DropReason::QueueFull, report, length,
                           QStringLiteral("collection %1").arg(s.collection + 1));
            }
        }
    }
    if (claimed)
        return;
    ++unclaimed_;
    // Keystrokes of a collection nobody opened repeat: the debug output
    // shows the first of each report id, the observer every one, and the
    // counter counts them all.
    const bool first = unclaimedIdsSeen_.insert(report[0]).second;
    ReportDrop(DropReason::NoReader, report, length, QString(), first);
}

}  // namespace hid
