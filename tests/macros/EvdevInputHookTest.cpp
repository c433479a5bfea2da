/*
 * Tests drive EvdevInputHook through FIFOs in a temporary folder that stand in for input nodes.
 * Each test writes raw kernel input_event records to a FIFO and checks what the hook passes to its
 * callback, which an EventSink collects. A FIFO must exist before Start so the hook opens its
 * reading end; only then does the test open the writing end. The tests cover key and button
 * translation with kernel times, SYN_DROPPED resynchronisation through the keyState query, nodes
 * that vanish or appear, refusal with CDeviceHook's fallback to the window backend, and Stop
 * during a flood.
 */
#include "HookTestSupport.h"
#include "TestSupport.h"
#include "macros/CDeviceHook.h"
#include "macros/EvdevInputHook.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

using macros::EvdevInputHook;
using macros::InputEvent;
using testsupport::SpinUntil;

using hooktest::KernelEvent;

namespace {

// SYN_REPORT by default closes a packet; the resync test passes SYN_DROPPED instead.
input_event Syn(int code = SYN_REPORT) {
    return KernelEvent(EV_SYN, code, 0);
}

// A folder of input nodes that are FIFOs the test writes to.
class Nodes {
public:
    QString Dir() const { return dir_.path(); }
    // mkfifo returns 0 only on success, so a name that already exists makes this false.
    bool Make(const char* name) {
        return ::mkfifo((dir_.path() + '/' + name).toLocal8Bit().constData(), 0600) == 0;
    }
    // Opens the writing end; the hook must be reading already.
    int Open(const char* name) {
        // With O_NONBLOCK, opening a FIFO write-only fails (ENXIO) while no reader has it open, so
        // a negative result here means the hook is not reading the node.
        return ::open((dir_.path() + '/' + name).toLocal8Bit().constData(),
                      O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }

private:
    // The temporary folder and the FIFOs in it are removed when the Nodes object is destroyed.
    QTemporaryDir dir_;
};

// Each event goes out in its own write call, and the first short or failed write stops the loop;
// on this nonblocking descriptor a full pipe gives a failure rather than a wait.
bool Write(int fd, std::initializer_list<input_event> events) {
    for (const input_event& e : events)
        if (::write(fd, &e, sizeof e) != static_cast<ssize_t>(sizeof e))
            return false;
    return true;
}

// Builds the event the hook should report, with its time already in milliseconds.
InputEvent Expect(bool button, int code, bool down, std::uint32_t time) {
    InputEvent e;
    e.kind = button ? InputEvent::Kind::Button : InputEvent::Kind::Key;
    e.code = static_cast<std::uint16_t>(code);
    e.down = down;
    e.timeMs = time;
    return e;
}

}  // namespace

// Times are truncated to milliseconds: 5 s 123 µs gives 5000 and 5 s 250999 µs gives 5250. Value-2
// repeats, EV_MSC and EV_REL are not reported, and the expected list has no KEY_POWER press.
TEST(EvdevInputHookTest, PressesAndReleasesWithKernelTimesRepeatsDropped) {
    Nodes nodes;
    ASSERT_TRUE(nodes.Make("event3"));
    EvdevInputHook hook({nodes.Dir(), {}, 1000});
    hooktest::EventSink sink;
    ASSERT_TRUE(hook.Start(sink.Callback()).ok());
    // The node is counted right after Start, before any writer exists.
    EXPECT_EQ(hook.OpenNodeCount(), 1);
    const int fd = nodes.Open("event3");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Write(
        fd, {KernelEvent(EV_KEY, KEY_A, 1, 5, 123), KernelEvent(EV_MSC, MSC_SCAN, 4), Syn(),
             KernelEvent(EV_KEY, KEY_A, 2, 5, 600000), Syn(), KernelEvent(EV_KEY, KEY_A, 2), Syn(),
             KernelEvent(EV_KEY, KEY_A, 0, 5, 250999), Syn(),
             KernelEvent(EV_KEY, BTN_SIDE, 1, 4295000, 0), KernelEvent(EV_REL, REL_X, 3), Syn()}));
    // An event split over two writes.
    const input_event release = KernelEvent(EV_KEY, BTN_SIDE, 0, 4295000, 7000);
    const auto* bytes = reinterpret_cast<const char*>(&release);
    // Only the first 10 bytes of the release arrive, so the hook must keep the partial record
    // rather than decode it.
    ASSERT_EQ(::write(fd, bytes, 10), 10);
    // Waiting for the first three events makes sure the hook has read the half record before the
    // rest is written.
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() >= 3; }));
    ASSERT_EQ(::write(fd, bytes + 10, sizeof release - 10),
              static_cast<ssize_t>(sizeof release - 10));
    ASSERT_TRUE(Write(fd, {Syn(), KernelEvent(EV_KEY, KEY_POWER, 1), Syn()}));
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() >= 4; }));
    ::close(fd);
    // The predicate is never true, so this only waits 50 ms, giving the hook time to report
    // anything unexpected before Stop.
    SpinUntil([] { return false; }, std::chrono::milliseconds(50));
    hook.Stop();
    // The button time is 4295000 × 1000 = 4295000000 ms; cut to 32 bits this is 4295000000 −
    // 4294967296 = 32704, and the release 7000 µs later gives 32711.
    const std::vector<InputEvent> expected = {
        Expect(false, KEY_A, true, 5000), Expect(false, KEY_A, false, 5250),
        // 4295000 s in ms does not fit 32 bits: the time wraps.
        Expect(true, BTN_SIDE, true, static_cast<std::uint32_t>(4295000000ull)),
        Expect(true, BTN_SIDE, false, static_cast<std::uint32_t>(4295000007ull))};
    EXPECT_EQ(sink.Take(), expected);
}

TEST(EvdevInputHookTest, SynDroppedDiscardsThePacketAndResynchronises) {
    Nodes nodes;
    ASSERT_TRUE(nodes.Make("event0"));
    std::atomic<bool> bDown{false};
    EvdevInputHook::Options options{nodes.Dir(), {}, 1000};
    // The callback fills the node's key bit array; KEY_B (48) is bit 0 of byte 6. Returning true
    // reports success.
    options.keyState = [&](int, std::vector<unsigned char>& bits) {
        if (bDown)
            bits[KEY_B / 8] |= 1u << (KEY_B % 8);
        return true;
    };
    EvdevInputHook hook(options);
    hooktest::EventSink sink;
    ASSERT_TRUE(hook.Start(sink.Callback()).ok());
    const int fd = nodes.Open("event0");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Write(fd, {KernelEvent(EV_KEY, KEY_A, 1, 1, 0), Syn()}));
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() == 1; }));
    // Lost: A released, B pressed. The kernel says so with SYN_DROPPED;
    // what arrives until the next report is incomplete.
    bDown = true;
    // KEY_C sits in the packet that SYN_DROPPED cuts off, and KEY_D comes before the next report;
    // neither is reported. Resync then reports A up and B down, the differences from the last
    // known state. E at 3 s then gives 3000.
    ASSERT_TRUE(Write(
        fd, {KernelEvent(EV_KEY, KEY_C, 1, 2, 0), Syn(SYN_DROPPED), KernelEvent(EV_KEY, KEY_D, 1),
             Syn(), KernelEvent(EV_KEY, KEY_E, 1, 3, 0), Syn()}));
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() >= 4; }));
    ::close(fd);
    hook.Stop();
    const std::vector<InputEvent> got = sink.Take();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], Expect(false, KEY_A, true, 1000));
    EXPECT_EQ(got[1].code, KEY_A);
    EXPECT_FALSE(got[1].down);
    EXPECT_EQ(got[2].code, KEY_B);
    EXPECT_TRUE(got[2].down);
    EXPECT_EQ(got[3], Expect(false, KEY_E, true, 3000));
}

// Closing the writer gives the hook end of file on that FIFO only; the other node and the hook
// keep running.
TEST(EvdevInputHookTest, ANodeThatGoesAwayIsDroppedAlone) {
    Nodes nodes;
    ASSERT_TRUE(nodes.Make("event1"));
    ASSERT_TRUE(nodes.Make("event2"));
    EvdevInputHook hook({nodes.Dir(), {}, 50});
    hooktest::EventSink sink;
    ASSERT_TRUE(hook.Start(sink.Callback()).ok());
    ASSERT_EQ(hook.OpenNodeCount(), 2);
    const int one = nodes.Open("event1");
    const int two = nodes.Open("event2");
    ASSERT_TRUE(Write(one, {KernelEvent(EV_KEY, KEY_A, 1), Syn()}));
    ::close(one);
    ASSERT_TRUE(SpinUntil([&] { return hook.OpenNodeCount() == 1; }));
    // Rescans do not open it again.
    SpinUntil([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(hook.OpenNodeCount(), 1);
    ASSERT_TRUE(Write(two, {KernelEvent(EV_KEY, KEY_B, 1), Syn()}));
    ASSERT_TRUE(SpinUntil([&] { return sink.Size() == 2; }));
    EXPECT_TRUE(hook.IsRunning());
    // A node that appears later is read too.
    ASSERT_TRUE(nodes.Make("event9"));
    ASSERT_TRUE(SpinUntil([&] { return hook.OpenNodeCount() == 2; }));
    ::close(two);
    hook.Stop();
    EXPECT_FALSE(hook.IsRunning());
}

TEST(EvdevInputHookTest, NoReadableNodeRefusesAndTheHookFallsBackToTheWindow) {
    Nodes nodes;
    // Not nodes: a plain file and a folder.
    QFile plain(nodes.Dir() + "/event0");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_EQ(::mkdir((nodes.Dir() + "/event1").toLocal8Bit().constData(), 0700), 0);
    EvdevInputHook evdev({nodes.Dir(), {}, 1000});
    const macros::HookStartResult refused = evdev.Start([](const InputEvent&) {});
    EXPECT_EQ(refused.textId, macros::kTextNoInputAccess);
    // The refusal reason names the folder that was searched.
    EXPECT_TRUE(refused.reason.contains(nodes.Dir()));
    EXPECT_FALSE(evdev.IsRunning());

    // Restored when the test ends.
    hooktest::ScopedEnv session{{"XDG_SESSION_TYPE", "wayland"}, {"NUVARO_INPUT_BACKEND", nullptr}};
    hooktest::HookLog log;
    macros::CDeviceHook hook(log.Handle());
    macros::InputHookConfig config;
    config.inputDir = nodes.Dir();
    hook.SetConfig(config);
    // With nothing readable, CDeviceHook installs the window backend and leaves kTextWindowOnly as
    // a notice.
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.BackendName(), "window");
    EXPECT_EQ(hook.TakeNotice(), macros::kTextWindowOnly);

    // With a node to read, evdev is used.
    ASSERT_TRUE(nodes.Make("event5"));
    // Installing again after a FIFO appears selects evdev.
    ASSERT_TRUE(hook.Install(macros::kHookMacroAppend, true, true));
    EXPECT_EQ(hook.BackendName(), "evdev");
    const int fd = nodes.Open("event5");
    ASSERT_TRUE(Write(fd, {KernelEvent(EV_KEY, KEY_LEFTSHIFT, 1, 7, 0), Syn()}));
    ASSERT_TRUE(SpinUntil([&] { return log.received.size() == 1; }));
    // KEY_LEFTSHIFT arrives as scan code 0x2A, and 7 s as 7000 ms.
    EXPECT_EQ(log.received[0].key.scanCode, 0x2Au);
    EXPECT_EQ(log.received[0].key.time, 7000u);
    ::close(fd);
}

TEST(EvdevInputHookTest, StopDuringAFloodReturnsAndLeavesNoThread) {
    Nodes nodes;
    ASSERT_TRUE(nodes.Make("event0"));
    EvdevInputHook hook({nodes.Dir(), {}, 1000});
    std::atomic<std::uint64_t> received{0};
    ASSERT_TRUE(hook.Start([&](const InputEvent&) { ++received; }).ok());
    const int fd = nodes.Open("event0");
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    // The writer outlives the reader: its writes fail instead of killing.
    const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> quit{false};
    std::thread flood([&] {
        // Each write sends 1024 records: 512 presses or releases over 20 keys, each followed by a
        // SYN_REPORT.
        std::vector<input_event> burst;
        for (int i = 0; i < 512; ++i) {
            burst.push_back(KernelEvent(EV_KEY, KEY_A + i % 20, i % 2 == 0 ? 1 : 0));
            burst.push_back(Syn());
        }
        while (!quit)
            [[maybe_unused]] auto n = ::write(fd, burst.data(), burst.size() * sizeof(input_event));
    });
    ASSERT_TRUE(SpinUntil([&] { return received > 10000; }));
    QElapsedTimer timer;
    timer.start();
    hook.Stop();
    std::printf("evdev stop during a flood: %lld ms after %llu events\n",
                static_cast<long long>(timer.elapsed()),
                static_cast<unsigned long long>(received.load()));
    EXPECT_FALSE(hook.IsRunning());
    // The count must not change after Stop returns, even while the writer keeps going, so no
    // callback may run after Stop.
    const std::uint64_t atStop = received;
    quit = true;
    flood.join();
    ::close(fd);
    std::signal(SIGPIPE, previousPipeHandler);
    EXPECT_EQ(received, atStop);
}
