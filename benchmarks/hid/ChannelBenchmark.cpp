// Exchanges per second and CPU time per exchange of the command channel:
// against a virtual device answering at once, against one that answers on a
// 1 ms report interval (the USB full-speed limit), and against a minimal
// backend that answers at once without any emulation, which leaves only the
// channel's own cost. Then key reports arriving at 1000 per second on the
// consumer-control collection while commands run back to back on the 1 ms
// interval: every command must be answered and every key report delivered.
#include "hid/CommandChannel.h"
#include "hid/Commands.h"
#include "sim/Simulation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// CPU time of the calling thread alone, so Measure can set the caller's own cost apart from work
// done on any other thread of the process.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU time summed over every thread of the process, including any reader threads the channel runs.
double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Answers each write at once: the answer is ready for the node's reader as
// soon as the write returns.
class InstantBackend : public hid::HidBackend, public std::enable_shared_from_this<InstantBackend> {
public:
    // The one path names vid 320F and pid 50EF, matching Attributes, and carries the "instant:"
    // prefix that Handles claims.
    bool Enumerate(QStringList& paths) override {
        paths << "instant:x?vid_320f&pid_50ef&mi_01";
        return true;
    }
    bool Handles(const QString& path) const override { return path.startsWith("instant:"); }
    bool IsPresent(const QString&) override { return true; }
    // shared_from_this requires the backend to be owned by a shared_ptr, as make_shared does in
    // main. Each Connection holds that pointer, so the backend outlives its connections.
    std::shared_ptr<hid::HidConnection> Open(const QString&, const hid::OpenOptions&,
                                             QString*) override {
        return std::make_shared<Connection>(shared_from_this());
    }

    // These four fields form a one-slot mailbox that every connection shares. Write fills answer
    // and sets full, and Read waits for full, copies the slot and clears it. A second write before
    // a read overwrites the first answer.
    std::mutex mutex;
    std::condition_variable changed;
    uint8_t answer[64] = {};
    bool full = false;

private:
    class Connection : public hid::HidConnection {
    public:
        explicit Connection(std::shared_ptr<InstantBackend> b) : backend_(std::move(b)) {}
        const std::vector<uint8_t>& ReportDescriptorBytes() const override {
            // A function-local static, so the reference returned stays valid for the whole
            // program.
            static const std::vector<uint8_t> d = {
                0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26,
                0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x02, 0x91, 0x02, 0xC0};
            return d;
        }
        hid::HidAttributes Attributes() const override { return {0x320F, 0x50EF, 0x100}; }
        // The timeout argument is ignored: Read blocks until a write fills the slot or Abort is
        // called, and it copies at most capacity bytes.
        hid::IoStatus Read(uint8_t* buffer, size_t capacity, size_t* received, uint32_t) override {
            std::unique_lock lock(backend_->mutex);
            backend_->changed.wait(lock, [&] { return aborted_ || backend_->full; });
            if (aborted_)
                return hid::IoStatus::Aborted;
            std::memcpy(buffer, backend_->answer, std::min<size_t>(capacity, 64));
            *received = 64;
            backend_->full = false;
            return hid::IoStatus::Ok;
        }
        // The answer echoes the command with byte 7 set to 0. The notify comes after the lock is
        // released, so a woken reader does not block on the mutex at once.
        hid::IoStatus Write(const uint8_t* data, size_t length, size_t* sent, uint32_t) override {
            {
                std::lock_guard lock(backend_->mutex);
                std::memcpy(backend_->answer, data, std::min<size_t>(length, 64));
                backend_->answer[7] = 0;
                backend_->full = true;
            }
            backend_->changed.notify_all();
            *sent = length;
            return hid::IoStatus::Ok;
        }
        // aborted_ is set under the backend mutex so the wait predicate sees it, and every waiter
        // is woken; any Read after that returns Aborted without waiting.
        void Abort() override {
            {
                std::lock_guard lock(backend_->mutex);
                aborted_ = true;
            }
            backend_->changed.notify_all();
        }

    private:
        std::shared_ptr<InstantBackend> backend_;
        bool aborted_ = false;
    };
};

struct Figures {
    double perSecond;
    double callerCpuUs;
    double processCpuUs;
};

// Any result other than 1 counts as a failure. The rate is count divided by wall time, so 1000
// exchanges in 1.25 s give 800 per second. The CPU figures are microseconds per exchange.
template <typename F>
Figures Measure(int count, F exchange) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = ThreadCpuSeconds();
    const double proc0 = ProcessCpuSeconds();
    int failures = 0;
    for (int i = 0; i < count; ++i)
        failures += exchange() == 1 ? 0 : 1;
    const double proc = ProcessCpuSeconds() - proc0;
    const double cpu = ThreadCpuSeconds() - cpu0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failures)
        std::printf("  (%d exchanges failed)\n", failures);
    return {count / wall, cpu / count * 1e6, proc / count * 1e6};
}

void Report(const char* name, const Figures& f) {
    std::printf("%-44s %10.0f exchanges/s  %8.2f us CPU caller  %8.2f us CPU process\n", name,
                f.perSecond, f.callerCpuUs, f.processCpuUs);
}

// Returns false before touching the channel's state if the wired interface fails to open; only a
// successful open marks the channel wired and opened.
bool OpenWired(hid::CommandChannel& channel, const QString& path) {
    if (!channel.WiredInterface().Open(path, true, true, true, false))
        return false;
    channel.SetConnectionType(hid::kConnectionWired);
    channel.SetOpened(true);
    return true;
}

// All counters stay zero when RunInterleaved fails to open either interface, and PrintInterleaved
// then shows 0 commands.
struct Interleaved {
    int commands = 0;
    int answered = 0;
    int keys = 0;
    int delivered = 0;
    int outOfOrder = 0;
    uint64_t lostInBuffers = 0;   // in the node's 64-report buffer (reader too slow)
    uint64_t droppedByQueue = 0;  // from the input queue (input thread too slow)
};

// Key reports at 1000 per second on the consumer-control collection of
// `inputPath` while commands run back to back on `commandPath`, whose
// device answers on the 1 ms report interval. Key reports may leave the
// device every 0.5 ms, so that a late generator's burst drains faster than
// keys arrive; what is measured is whether the host side answers every
// command and delivers every key.
Interleaved RunInterleaved(sim::Model model, sim::DeviceKind kind, const QString& commandPath,
                           const QString& inputPath, std::chrono::milliseconds duration) {
    using namespace std::chrono;
    Interleaved result;
    sim::ScopedBus bus{sim::CreateBus({model})};
    sim::VirtualDevice* device = bus->Device(kind);
    device->SetReportInterval(microseconds(1000));
    device->SetInputPace(microseconds(500));
    hid::CommandChannel channel;
    hid::HidInterface input;
    // The input interface keeps only input events. For the headset, commandPath and inputPath are
    // the same, so commands and key reports share one collection.
    input.SetReportFilter(hid::ReportFilter::InputEvents());
    if (!channel.OpenInterface(commandPath, false) ||
        !input.Open(inputPath, true, false, true, false))
        return result;
    channel.SetOpened(true);

    std::atomic<bool> stop{false};
    std::atomic<int> delivered{0}, outOfOrder{0};
    // The 20 ms read timeout lets the loop notice stop within about 20 ms. Only usages whose high
    // byte is 0x05 count, and their low 7 bits form a sequence number compared modulo 128: after
    // 0x057F, expected becomes 128, and 128 & 0x7F = 0 matches the next 0x0500.
    std::thread reader([&] {
        uint8_t report[64];
        size_t n = 0;
        int expected = 0;
        while (!stop) {
            if (input.ReadReport(report, sizeof report, &n, 20) != 1 ||
                input.UnpackInputReport(report, n) != 1)
                continue;
            const uint16_t usage = input.FirstUsage();
            if ((usage & 0xFF00) != 0x0500)
                continue;
            if ((usage & 0x7F) != (expected & 0x7F))
                ++outOfOrder;
            expected = (usage & 0x7F) + 1;
            ++delivered;
        }
    });
    // One key per millisecond of the run: 3000 keys for the 3000 ms used in main.
    const int keyCount = int(duration.count());  // one per millisecond
    // sleep_until on an absolute schedule keeps late wake-ups from adding up. A late thread
    // instead sends several keys at once, which the 0.5 ms input pace drains.
    std::thread keys([&] {
        const auto start = steady_clock::now();
        for (int i = 0; i < keyCount; ++i) {
            std::this_thread::sleep_until(start + milliseconds(i));
            device->SendUsageReports({uint16_t(0x0500 | (i & 0x7F))});
        }
    });
    // Commands run on this thread for the whole duration. Each ReadSettings call counts as a
    // command, and only those returning 1 count as answered.
    const auto end = steady_clock::now() + duration;
    uint8_t out[8];
    while (steady_clock::now() < end) {
        ++result.commands;
        if (hid::ReadSettings(channel, 0, out, sizeof out) == 1)
            ++result.answered;
    }
    keys.join();
    // After the key thread ends, the loop waits up to one more second, polling every 5 ms, for the
    // reader to deliver the rest.
    const auto wait = steady_clock::now() + milliseconds(1000);
    while (delivered < keyCount && steady_clock::now() < wait)
        std::this_thread::sleep_for(milliseconds(5));
    // The reader stops only after that wait, so keys still in flight are counted; the device and
    // queue counters are read after it has joined.
    stop = true;
    reader.join();
    result.keys = keyCount;
    result.delivered = delivered;
    result.outOfOrder = outOfOrder;
    result.lostInBuffers = device->ReportsLostInBuffers();
    result.droppedByQueue = input.DroppedReports();
    return result;
}

// An empty model name prints as "interleaved keys:" with no extra space. The second line appears
// only when something was lost, dropped or out of order.
void PrintInterleaved(const char* model, const Interleaved& r) {
    std::printf("interleaved keys%s%s: %d commands, %d answered, %d key reports, %d delivered\n",
                *model ? " " : "", model, r.commands, r.answered, r.keys, r.delivered);
    if (r.outOfOrder || r.lostInBuffers || r.droppedByQueue)
        std::printf(
            "  (%d out of order, %llu lost in the node's buffer, %llu dropped by the "
            "input queue)\n",
            r.outOfOrder, static_cast<unsigned long long>(r.lostInBuffers),
            static_cast<unsigned long long>(r.droppedByQueue));
}

}  // namespace

int main() {
    uint8_t command[64];
    // One read-settings command is built once and sent in every run below; answer and got are
    // overwritten by each exchange.
    hid::BuildCommandReport(command, hid::kCmdReadSettings, 8, 0, nullptr, 0);
    uint8_t answer[64];
    size_t got = 0;

    {
        // The backend is registered only for this block and removed after the channel closes its
        // interfaces.
        auto instant = std::make_shared<InstantBackend>();
        hid::BackendRegistry::Instance().Add(instant);
        hid::CommandChannel channel;
        if (!OpenWired(channel, "instant:x?vid_320f&pid_50ef&mi_01"))
            return 1;
        Report("channel only, SendLightCommand", Measure(100000, [&] {
                   return channel.SendLightCommand(command, 64, answer, 64, &got);
               }));
        Report("channel only, SendCommand (with dump)",
               Measure(50000, [&] { return channel.SendCommand(command, 64, answer, 64, &got); }));
        uint8_t out[8];
        Report("channel only, ReadSettings builder",
               Measure(50000, [&] { return hid::ReadSettings(channel, 0, out, 8); }));
        channel.CloseInterfaces();
        hid::BackendRegistry::Instance().Remove(instant);
    }

    {
        sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
        sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
        hid::CommandChannel channel;
        if (!OpenWired(channel, "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04"))
            return 1;
        Report("virtual mouse, no delay, SendLightCommand", Measure(20000, [&] {
                   return channel.SendLightCommand(command, 64, answer, 64, &got);
               }));
        Report("virtual mouse, no delay, SendCommand",
               Measure(20000, [&] { return channel.SendCommand(command, 64, answer, 64, &got); }));
        // The 1 ms interval is set only after the no-delay runs. At about 1 ms per exchange, 1000
        // rounds take roughly a second.
        mouse->SetReportInterval(std::chrono::microseconds(1000));
        Report("virtual mouse, 1 ms report interval",
               Measure(1000, [&] { return channel.SendCommand(command, 64, answer, 64, &got); }));
    }

    const std::chrono::milliseconds duration(3000);
    PrintInterleaved("", RunInterleaved(sim::Model::Mouse, sim::DeviceKind::Mouse,
                                        "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04",
                                        "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03", duration));
    PrintInterleaved("keyboard",
                     RunInterleaved(sim::Model::Keyboard, sim::DeviceKind::Keyboard,
                                    "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col04",
                                    "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col03", duration));
    // The headset carries its buttons and its command answers on one
    // collection.
    const QString headset = "sim:headset/cable?vid_0c76&pid_1630&mi_03";
    PrintInterleaved("headset", RunInterleaved(sim::Model::Headset, sim::DeviceKind::Headset,
                                               headset, headset, duration));
    return 0;
}
