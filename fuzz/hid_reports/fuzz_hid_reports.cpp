// Feeds arbitrary device answers through the node reader, the queues, the
// command exchange and the input unpacking. Input: one byte n, a report
// descriptor of n bytes, then reports, each a length byte and its bytes. The
// device gives its reports once the command is written, then goes away.
#include "hid/CommandChannel.h"
#include "hid/Commands.h"
#include "hid/HidInterface.h"
#include "hid/ReportReader.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Shared by the test body and every connection the backend opens: the descriptor, the queued
// reports and the written flag that releases reads. The mutex guards the reports and the flag, and
// the condition variable wakes any Read waiting for a write or an abort.
struct Script {
    std::vector<uint8_t> descriptor;
    std::deque<std::vector<uint8_t>> reports;
    std::mutex mutex;
    std::condition_variable changed;
    bool written = false;
};

class ScriptConnection : public hid::HidConnection {
public:
    explicit ScriptConnection(std::shared_ptr<Script> s) : script_(std::move(s)) {}
    const std::vector<uint8_t>& ReportDescriptorBytes() const override {
        return script_->descriptor;
    }
    hid::HidAttributes Attributes() const override { return {0x320F, 0x50EF, 0x0100}; }
    // Blocks until a command has been written or Abort was called, so no report is answered before
    // the exchange starts. After that, each call hands out one queued report, cut to capacity, and
    // returns Failed once the queue is empty, which ends the reading loops below.
    hid::IoStatus Read(uint8_t* buffer, size_t capacity, size_t* received, uint32_t) override {
        std::unique_lock lock(script_->mutex);
        // aborted_ belongs to this connection but is set under the script's mutex before the
        // notify, so this wait cannot miss it.
        script_->changed.wait(lock, [&] { return aborted_ || script_->written; });
        if (aborted_)
            return hid::IoStatus::Aborted;
        if (script_->reports.empty())
            return hid::IoStatus::Failed;  // unplugged
        // The command channel and the input interface draw from the one queue, so each report goes
        // to whichever reads first.
        const std::vector<uint8_t> r = std::move(script_->reports.front());
        script_->reports.pop_front();
        *received = std::min(capacity, r.size());
        if (*received)
            std::memcpy(buffer, r.data(), *received);
        return hid::IoStatus::Ok;
    }
    // Discards the bytes and reports all of them sent; its only effect is to release every Read
    // blocked on the written flag.
    hid::IoStatus Write(const uint8_t*, size_t length, size_t* sent, uint32_t) override {
        {
            std::lock_guard lock(script_->mutex);
            script_->written = true;
        }
        script_->changed.notify_all();
        *sent = length;
        return hid::IoStatus::Ok;
    }
    // Wakes a Read waiting on the condition variable, so closing an interface does not hang on it.
    void Abort() override {
        {
            std::lock_guard lock(script_->mutex);
            aborted_ = true;
        }
        script_->changed.notify_all();
    }

private:
    std::shared_ptr<Script> script_;
    bool aborted_ = false;
};

// Claims every path that starts with "fuzz:" and gives each Open a fresh connection on the same
// Script; Enumerate lists nothing and IsPresent is always true.
class ScriptBackend : public hid::HidBackend {
public:
    explicit ScriptBackend(std::shared_ptr<Script> s) : script_(std::move(s)) {}
    bool Enumerate(QStringList&) override { return true; }
    bool Handles(const QString& path) const override { return path.startsWith("fuzz:"); }
    bool IsPresent(const QString&) override { return true; }
    std::shared_ptr<hid::HidConnection> Open(const QString&, const hid::OpenOptions&,
                                             QString*) override {
        return std::make_shared<ScriptConnection>(script_);
    }

private:
    std::shared_ptr<Script> script_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    auto script = std::make_shared<Script>();
    size_t at = 1;
    // The descriptor length is clamped to what follows: with data[0] = 10 and only 4 more bytes,
    // the descriptor takes those 4 and no reports follow.
    const size_t n = std::min<size_t>(data[0], size - at);
    script->descriptor.assign(data + at, data + at + n);
    at += n;
    while (at < size) {
        // Each length byte is clamped the same way, so a cut-short last report is kept short
        // rather than dropped; a zero length byte queues an empty report.
        const size_t wanted = data[at++];
        const size_t length = std::min(wanted, size - at);
        script->reports.emplace_back(data + at, data + at + length);
        at += length;
    }
    auto backend = std::make_shared<ScriptBackend>(script);
    // Registered before the channel and interface open, so their "fuzz:" paths reach this backend;
    // it is removed only after the block has destroyed both.
    hid::BackendRegistry::Instance().Add(backend);
    {
        hid::CommandChannel channel;
        hid::HidInterface input;
        input.SetReportFilter(hid::ReportFilter::InputEvents());
        // The command collection is the one with report 4, the input one any
        // other (or the same, as on the headset).
        const hid::ReportDescriptor d = hid::ParseReportDescriptor(script->descriptor);
        const std::vector<int> commands = hid::ReportReader::CollectionsOfReport(d, 4);
        const int command = commands.empty() ? 0 : commands.front();
        // The input collection index is 1 only when the command collection is 0 and a second one
        // exists; otherwise it is 0, which may equal the command index.
        const int other = d.collections.size() > 1 && command == 0 ? 1 : 0;
        // %1 takes a one-based collection number: command index 0 gives "col1".
        const QString path = QStringLiteral("fuzz:x?vid_320f&pid_50ef&mi_01&col%1");
        if (channel.OpenInterface(path.arg(command + 1), false) == 1) {
            input.Open(path.arg(other + 1), true, false, true, false);
            channel.SetConnectionType(hid::kConnectionWireless);
            channel.SetOpened(true);
            uint8_t answer[64];
            // This write releases the scripted reports; RawCommand's answer and the input reads
            // below then share the queue.
            hid::RawCommand(channel, 0x05, 8, 0, nullptr, 0, answer);
            uint8_t report[64];
            size_t got = 0;
            // Runs until ReadReport stops returning 1, which happens once the scripted Read finds
            // the queue empty.
            while (input.ReadReport(report, sizeof report, &got, 0) == 1)
                input.UnpackInputReport(report, got);
            channel.CloseInterfaces();
        }
    }
    hid::BackendRegistry::Instance().Remove(backend);
    return 0;
}
