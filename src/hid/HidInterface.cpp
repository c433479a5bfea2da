/*
 * Wraps one opened HID top-level collection behind a set of shared I/O objects guarded by a mutex.
 * Open stores the path and options, and Reopen tears down the old connection and builds a new one:
 * a shared ReportReader feeding a per-interface ReportQueue for input, and a ReportWriter for
 * output. FillDeviceInfo derives the caps and the unpacking entries from the collection that the
 * path names. Transfer methods copy the objects out with Snapshot and run without the lock, so
 * Close or Reopen on another thread can abort them. UnpackInputReport decodes a received report
 * into the entries under a second mutex.
 */
#include "hid/HidInterface.h"

#include "hid/DeviceIdentity.h"

#include <algorithm>

namespace hid {

namespace {

// Raises the flag for the whole of one Receive or Send call, so ReadInProgress and WriteInProgress
// can see it, and lowers it on every return path.
struct FlagGuard {
    explicit FlagGuard(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
    std::atomic<bool>& flag;
};

// Sign-extends a raw field only when its logical range is signed. With bitSize 8 and raw 0xFF the
// top bit is set, so the bits above 8 are filled with ones and the result is -1. Unsigned ranges
// and 0- or 32-bit fields come back unchanged.
int32_t LogicalValue(uint32_t raw, const ReportField& f) {
    if (f.logicalMin < 0 && f.bitSize > 0 && f.bitSize < 32 && (raw & (1u << (f.bitSize - 1))))
        return int32_t(raw | (~0u << f.bitSize));
    return int32_t(raw);
}

}  // namespace

HidInterface::HidInterface() = default;

// Aborts any transfer still running on another thread before the members go away.
HidInterface::~HidInterface() {
    Close();
    FreePathList();
}

int HidInterface::EnumerateInterfaces() {
    // Cleared first, so a failed enumeration leaves an empty list and NextPath returns a null
    // string at once.
    FreePathList();
    QStringList paths;
    if (!BackendRegistry::Instance().Enumerate(paths))
        return 0;
    paths_ = std::move(paths);
    return 1;
}

QString HidInterface::NextPath() {
    if (cursor_ >= paths_.size())
        return QString();
    return paths_[cursor_++];
}

void HidInterface::FreePathList() {
    paths_.clear();
    cursor_ = 0;
}

int HidInterface::Open(const QString& path, bool read, bool write, bool overlapped,
                       bool exclusive) {
    {
        std::lock_guard lock(mutex_);
        // Stored so that Reopen can repeat exactly this open later.
        options_ = {read, write, overlapped, exclusive};
        path_ = path;
    }
    // A refused path still closes whatever was open, so a failed Open never leaves the interface
    // attached to its previous path.
    if (path.size() > kMaxPathLength) {
        ReleaseConnection();
        SetError(QStringLiteral("path too long"));
        return 0;
    }
    return Reopen();
}

void HidInterface::SetError(const QString& error) {
    std::lock_guard lock(mutex_);
    lastError_ = error;
}

void HidInterface::ReleaseConnection() {
    Io old;
    {
        std::lock_guard lock(mutex_);
        // Swapping out under the lock makes the interface look closed at once, with info_ null and
        // IsOpen false. The aborts below then run without the lock, so they never wait behind a
        // thread holding it.
        std::swap(old, io_);
        info_.reset();
        caps_ = HidCaps();
        attributes_ = HidAttributes();
    }
    // Ends a blocked read or write of another thread at once.
    if (old.queue)
        old.queue->Abort();
    // Unsubscribing stops the shared reader from delivering further reports into this interface's
    // queue.
    if (old.reader && old.queue)
        old.reader->Unsubscribe(old.queue);
    if (old.writer)
        old.writer->Abort();
    {
        // A separate mutex, so an UnpackInputReport running on another thread finishes with the
        // old entries before they are cleared.
        std::lock_guard lock(entriesMutex_);
        inputEntries_.clear();
    }
    // The reader stops here when this was its last interface.
}

int HidInterface::Reopen() {
    // The previous connection goes first, so every failure below leaves the interface closed with
    // LastError set.
    ReleaseConnection();
    QString path;
    OpenOptions options;
    {
        std::lock_guard lock(mutex_);
        path = path_;
        options = options_;
    }
    QString error;
    std::shared_ptr<HidBackend> backend = BackendRegistry::Instance().BackendFor(path);
    if (!backend) {
        SetError(QStringLiteral("no such device: %1").arg(path));
        return 0;
    }
    Io io;
    ReportDescriptor descriptor;
    HidAttributes attributes;
    // With read access, the descriptor and attributes come from the node's shared reader. The
    // connection below is opened only for writing, or when neither access was asked for.
    if (options.read) {
        io.reader = ReportReader::Acquire(backend, path, &error);
        if (!io.reader) {
            SetError(error);
            return 0;
        }
        descriptor = io.reader->Descriptor();
        attributes = io.reader->Attributes();
    }
    if (options.write || !options.read) {
        // This connection never reads, because input arrives only through the shared reader.
        OpenOptions own = options;
        own.read = false;
        std::shared_ptr<HidConnection> connection = backend->Open(path, own, &error);
        if (!connection) {
            SetError(error);
            return 0;
        }
        if (!options.read) {
            descriptor = ParseReportDescriptor(connection->ReportDescriptorBytes());
            attributes = connection->Attributes();
        }
        if (options.write)
            io.writer = std::make_shared<ReportWriter>(std::move(connection));
        else
            io.plain = std::move(connection);
    }
    // On failure the writer is aborted and the reader reference is dropped with io; no queue has
    // been subscribed yet.
    if (!FillDeviceInfo(descriptor, attributes, path, options)) {
        if (io.writer)
            io.writer->Abort();
        SetError(QStringLiteral("unusable report descriptor: %1").arg(path));
        return 0;
    }
    std::lock_guard lock(mutex_);
    // Subscribing needs info_->collection, so it must follow FillDeviceInfo. The current filter_
    // decides which report ids reach the queue.
    if (io.reader)
        io.queue = io.reader->Subscribe(info_->collection, filter_);
    // The hook holds the queue weakly, so the writer never keeps a closed interface's queue alive.
    // Waking the queue lets a Receive with endOnFailedWrite return early.
    if (io.writer && io.queue)
        io.writer->SetFailureHook([queue = std::weak_ptr<ReportQueue>(io.queue)] {
            if (auto q = queue.lock())
                q->Wake();
        });
    io_ = std::move(io);
    return 1;
}

int HidInterface::FillDeviceInfo(const ReportDescriptor& descriptor,
                                 const HidAttributes& attributes, const QString& path,
                                 const OpenOptions& options) {
    auto info = std::make_shared<Info>();
    info->options = options;
    info->descriptor = descriptor;
    // Collection numbers in the path are 1-based, with 0 standing for no col suffix. Both 0 and 1
    // select index 0, and 2 selects index 1; a number past the descriptor's collections fails the
    // open.
    const uint16_t col = ParseCollectionNumber(path);
    const int count = int(info->descriptor.collections.size());
    info->collection = col == 0 ? 0 : col - 1;
    if (count == 0 || info->collection >= count)
        return 0;
    const TopLevelCollection& c = info->descriptor.collections[info->collection];

    HidCaps caps;
    caps.Usage = c.usage;
    caps.UsagePage = c.usagePage;
    caps.InputReportByteLength = c.ReportByteLength(ReportType::Input);
    caps.OutputReportByteLength = c.ReportByteLength(ReportType::Output);
    caps.FeatureReportByteLength = c.ReportByteLength(ReportType::Feature);
    caps.NumberLinkCollectionNodes = 1;
    std::vector<HidDataEntry> entries;
    for (size_t i = 0; i < c.fields.size(); ++i) {
        const ReportField& f = c.fields[i];
        const int t = int(f.type);
        if (f.isButton) {
            // A button field counts one data index per usage. A range 1..8 gives 8, a usage list
            // gives its size, and an empty list still counts 1.
            ++caps.NumberButtonCaps[t];
            caps.NumberDataIndices[t] += uint16_t(f.isRange ? f.usageMax - f.usageMin + 1
                                                            : std::max<size_t>(f.usages.size(), 1));
        } else {
            ++caps.NumberValueCaps[t];
            ++caps.NumberDataIndices[t];
        }
        // Only input fields get entries, since only input reports are unpacked.
        if (f.type != ReportType::Input)
            continue;
        HidDataEntry e;
        e.isButton = f.isButton;
        e.usagePage = f.usagePage;
        e.reportId = f.reportId;
        e.usageMin = f.usageMin;
        e.usageMax = f.usageMax;
        e.usage = f.usageMin;
        e.field = i;
        if (f.isButton) {
            // The usage list is capped at 1024 slots, however large the field's count.
            e.maxUsageListLength = std::min<uint32_t>(f.count, 1024);
            e.usageList.assign(e.maxUsageListLength, 0);
        }
        entries.push_back(std::move(e));
    }
    {
        std::lock_guard lock(mutex_);
        info_ = info;
        caps_ = caps;
        attributes_ = attributes;
    }
    {
        std::lock_guard lock(entriesMutex_);
        inputEntries_ = std::move(entries);
    }
    // These atomics are written outside mutex_ and read without it by the inline getters.
    interfaceNumber_ = ParseInterfaceNumber(path);
    collectionNumber_ = col;
    return 1;
}

void HidInterface::Close() {
    ReleaseConnection();
}

bool HidInterface::IsOpen() const {
    std::lock_guard lock(mutex_);
    return info_ != nullptr;
}

QString HidInterface::DevicePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

QString HidInterface::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Copies the shared pointers under the lock. A transfer then keeps its objects alive and uses them
// unlocked, even if Close runs meanwhile.
HidInterface::Io HidInterface::Snapshot(std::shared_ptr<const Info>* info) const {
    std::lock_guard lock(mutex_);
    if (info)
        *info = info_;
    return io_;
}

IoStatus HidInterface::Receive(uint8_t* buffer, size_t length, size_t* transferred,
                               uint32_t timeoutMs, size_t* reportLength, bool endOnFailedWrite) {
    FlagGuard busy(readInProgress_);
    size_t copied = 0;
    // Outputs are zeroed before any early return, so a failing call reports 0 bytes.
    if (transferred)
        *transferred = 0;
    if (reportLength)
        *reportLength = 0;
    const Io io = Snapshot();
    // No queue means the interface is closed or was opened without read access.
    if (!io.queue || !buffer)
        return IoStatus::Failed;
    const IoStatus status =
        io.queue->Pop(buffer, length, &copied, reportLength, timeoutMs, endOnFailedWrite);
    if (transferred)
        *transferred = copied;
    return status;
}

int HidInterface::ReadReport(uint8_t* buffer, size_t length, size_t* transferred,
                             uint32_t timeoutMs) {
    return Receive(buffer, length, transferred, timeoutMs) == IoStatus::Ok ? 1 : 0;
}

IoStatus HidInterface::Send(const uint8_t* buffer, size_t length, size_t* transferred,
                            uint32_t timeoutMs) {
    FlagGuard busy(writeInProgress_);
    if (transferred)
        *transferred = 0;
    const Io io = Snapshot();
    if (!io.writer || !buffer || length == 0)
        return IoStatus::Failed;
    size_t sent = 0;
    const IoStatus status = io.writer->Write(buffer, length, &sent, timeoutMs);
    if (transferred)
        *transferred = sent;
    // A short write counts as failure, while transferred still tells how much went out.
    if (status == IoStatus::Ok && sent != length)
        return IoStatus::Failed;
    return status;
}

// ticket must not be null; it is zeroed before any check, so a failed call leaves no stale ticket.
IoStatus HidInterface::BeginSend(const uint8_t* buffer, size_t length, uint32_t timeoutMs,
                                 uint64_t* ticket) {
    *ticket = 0;
    const Io io = Snapshot();
    if (!io.writer || !buffer || length == 0)
        return IoStatus::Failed;
    return io.writer->Submit(buffer, length, timeoutMs, ticket);
}

IoStatus HidInterface::SendResult(uint64_t ticket, uint32_t timeoutMs,
                                  std::chrono::steady_clock::time_point* doneAt) {
    const Io io = Snapshot();
    if (!io.writer)
        return IoStatus::Aborted;  // closed meanwhile
    return io.writer->Result(ticket, timeoutMs, nullptr, doneAt);
}

int HidInterface::WriteReport(const uint8_t* buffer, size_t length, size_t* transferred,
                              uint32_t timeoutMs) {
    return Send(buffer, length, transferred, timeoutMs) == IoStatus::Ok ? 1 : 0;
}

int HidInterface::DiscardPendingInput() {
    const Io io = Snapshot();
    return io.queue ? io.queue->Clear() : 0;
}

void HidInterface::SetReportFilter(ReportFilter filter) {
    std::lock_guard lock(mutex_);
    // An unchanged filter returns early. When no reader is connected, the filter is only stored,
    // and Reopen later hands it to Subscribe.
    if (filter_ == filter)
        return;
    filter_ = filter;
    if (io_.reader && io_.queue && info_)
        io_.queue->SetAccepted(io_.reader->AcceptedIds(info_->collection, filter));
}

ReportFilter HidInterface::GetReportFilter() const {
    std::lock_guard lock(mutex_);
    return filter_;
}

uint64_t HidInterface::DroppedReports() const {
    const Io io = Snapshot();
    return io.queue ? io.queue->Dropped() : 0;
}

int HidInterface::SetOutputReport(const uint8_t* buffer, size_t length) {
    size_t sent = 0;
    // Uses a fixed limit of 1000 ms and discards the byte count.
    return WriteReport(buffer, length, &sent, 1000);
}

int HidInterface::UnpackInputReport(const uint8_t* report, size_t length) {
    std::shared_ptr<const Info> info;
    Snapshot(&info);
    if (!info || !report || length == 0)
        return 0;
    const TopLevelCollection& c = info->descriptor.collections[info->collection];
    // Byte 0 is the report id, and field bit offsets count from byte 1.
    const uint8_t* data = report + 1;
    const size_t dataLength = length - 1;
    const uint64_t availableBits = uint64_t(dataLength) * 8;
    std::lock_guard lock(entriesMutex_);
    for (HidDataEntry& e : inputEntries_) {
        // Every entry is reset first, so entries of other report ids stay unset after this call.
        e.set = false;
        if (e.reportId != report[0] || e.field >= c.fields.size())
            continue;
        const ReportField& f = c.fields[e.field];
        if (e.isButton) {
            // Zeroed, so the usages found below are followed by zeros that mark the end.
            std::fill(e.usageList.begin(), e.usageList.end(), 0);
            size_t n = 0;
            auto add = [&](uint32_t usage) {
                // Usage 0 and usages outside the entry's range are dropped; once the list is full,
                // further usages are ignored.
                if (usage == 0 || usage < e.usageMin || usage > e.usageMax)
                    return;
                if (n < e.usageList.size())
                    e.usageList[n++] = uint16_t(usage);
            };
            for (uint32_t i = 0; i < f.count && n < e.usageList.size(); ++i) {
                const uint64_t bit = uint64_t(f.bitOffset) + uint64_t(i) * f.bitSize;
                // A slot reaching past the report's data ends the scan, and the usages found so
                // far remain.
                if (bit + f.bitSize > availableBits)
                    break;
                const uint32_t raw = ExtractBits(data, dataLength, uint32_t(bit), f.bitSize);
                // An array slot holds an index. With logicalMin 1 and a value of 3 the index is 2,
                // which gives usageMin + 2 for a range or usages[2] for a list. Values outside
                // logicalMin..logicalMax yield no usage.
                if (f.isArray) {
                    const int64_t v = LogicalValue(raw, f);
                    if (v < f.logicalMin || v > f.logicalMax)
                        continue;
                    const int64_t index = v - f.logicalMin;
                    if (f.isRange)
                        add(uint32_t(f.usageMin + index));
                    else if (index < int64_t(f.usages.size()))
                        add(f.usages[size_t(index)]);
                } else if (raw) {
                    // A variable field has one bit per slot: a set slot i means usageMin + i, or
                    // the i-th listed usage. The last listed usage repeats for slots beyond the
                    // list.
                    if (f.isRange)
                        add(f.usageMin + i);
                    else if (!f.usages.empty())
                        add(f.usages[std::min<size_t>(i, f.usages.size() - 1)]);
                }
            }
            e.set = true;
        } else {
            // A value past the data ends the call with 0, and entries handled earlier keep their
            // set flag.
            if (uint64_t(f.bitOffset) + f.bitSize > availableBits)
                return 0;
            e.rawValue = ExtractBits(data, dataLength, f.bitOffset, f.bitSize);
            const int64_t logical = LogicalValue(e.rawValue, f);
            // Scales linearly from the logical to the physical range. For example, logical 50 in
            // 0..100 with physical 0..1000 gives 50*1000/100 + 0 = 500. Without two increasing
            // ranges, the logical value is used as it is.
            if (f.physicalMax > f.physicalMin && f.logicalMax > f.logicalMin)
                e.scaledValue =
                    int32_t((logical - f.logicalMin) * (int64_t(f.physicalMax) - f.physicalMin) /
                                (int64_t(f.logicalMax) - f.logicalMin) +
                            f.physicalMin);
            else
                e.scaledValue = int32_t(logical);
            e.set = true;
        }
    }
    return 1;
}

HidCaps HidInterface::Caps() const {
    std::lock_guard lock(mutex_);
    return caps_;
}

HidAttributes HidInterface::Attributes() const {
    std::lock_guard lock(mutex_);
    return attributes_;
}

std::vector<HidDataEntry> HidInterface::InputEntries() const {
    std::lock_guard lock(entriesMutex_);
    return inputEntries_;
}

uint16_t HidInterface::FirstUsage() const {
    std::lock_guard lock(entriesMutex_);
    // A report of another id leaves the first entry unset: no usage then,
    // rather than the one of an earlier report.
    if (inputEntries_.empty() || !inputEntries_.front().isButton || !inputEntries_.front().set ||
        inputEntries_.front().usageList.empty())
        return 0;
    return inputEntries_.front().usageList.front();
}

bool HidInterface::IsPathPresent(const QString& path) {
    std::shared_ptr<HidBackend> backend = BackendRegistry::Instance().BackendFor(path);
    // Asks the backend that owns the path directly, so no open is needed.
    return backend && backend->IsPresent(path);
}

}  // namespace hid
