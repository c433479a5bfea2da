// Faults of the device and the bus while input reports keep arriving: each
// case must end with its result code, every key report must reach the input
// interface in order, and the next exchange must be clean.
#include "hid/Commands.h"

#include "ChannelFixture.h"
#include "InputRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace std::chrono_literals;
using namespace testhid;

namespace {

const QString kMouseInput = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03";
const QString kHeadset = "sim:headset/cable?vid_0c76&pid_1630&mi_03";

std::vector<uint16_t> KeyRun(uint16_t first, int count) {
    std::vector<uint16_t> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(uint16_t(first + i % 0x7F));
    return keys;
}

struct World {
    sim::VirtualDevice& device;
    hid::CommandChannel& channel;
    InputRecorder& input;
};

struct FaultCase {
    const char* name;
    sim::Model model;
    std::function<void(World&)> arrange;  // controls and key reports before the command
    std::function<int(World&)> act;       // the command; returns its result
    int expected;
    std::vector<uint16_t> keys;           // the key reports the case sends, in order
    std::function<void(World&)> recover;  // what a user or the program does next
    // The command's time limit holds even when the kernel would block longer.
    std::chrono::milliseconds within = 0ms;
};

int ReadProfileByte(World& w) {
    uint8_t out[1] = {0xEE};
    return hid::ReadSettings(w.channel, 0, out, 1);
}

const std::vector<uint16_t> kHundredKeys = KeyRun(0x0501, 100);

const FaultCase kCases[] = {
    {"100 consumer-control reports queued before a command", sim::Model::Mouse,
     [](World& w) { w.device.SendUsageReports(kHundredKeys); }, ReadProfileByte, hid::kResultOk,
     kHundredKeys, nullptr},
    {"input reports between an unrelated report and the answer",
     sim::Model::Mouse,
     [](World& w) {
         w.device.SetUnsolicitedBeforeAnswer(1);
         w.device.SetUsagesAroundAnswers({0x0510, 0}, {0x0511, 0});
     },
     ReadProfileByte,
     hid::kResultOk,
     {0x0510, 0, 0x0511, 0},
     nullptr},
    // The next exchange of the same command id comes at once, while the late
    // answer is still on its way: it must wait for it and not take it.
    {"an answer after the time-out, then the same command",
     sim::Model::Mouse,
     [](World& w) { w.device.AnswerLate(1, 1300ms); },
     [](World& w) {
         const int r = ReadProfileByte(w);
         w.device.SendUsageReports({0x0520, 0});
         return r;
     },
     hid::kResultNothing,
     {0x0520, 0},
     nullptr},
    {"a short answer",
     sim::Model::Mouse,
     [](World& w) { w.device.ShortenAnswers(1, 40); },
     ReadProfileByte,
     hid::kResultShortAnswer,
     {},
     nullptr},
    {"a device that stops reading",
     sim::Model::Mouse,
     [](World& w) { w.device.SetStopsReading(true); },
     [](World& w) {
         const int r = ReadProfileByte(w);
         w.device.SendUsageReports({0x0530, 0});  // input still flows
         return r;
     },
     hid::kResultWriteFailed,
     {0x0530, 0},
     // The report the device did not take arrives now; its answer is late.
     [](World& w) { w.device.SetStopsReading(false); },
     2500ms},
    {"unplug during a 7-chunk write",
     sim::Model::Mouse,
     [](World& w) { w.device.UnplugAfterCommands(4); },
     [](World& w) {
         const std::vector<uint8_t> macro(7 * 56, 0x5A);
         return hid::WriteMacroData(w.channel, macro.data(), macro.size());
     },
     hid::kResultNothing,
     {0x0540, 0},
     [](World& w) {
         w.device.SetCablePlugged(true);
         ASSERT_EQ(w.channel.WiredInterface().Reopen(), 1);
         ASSERT_EQ(w.input.Reopen(), 1);
         w.device.SendUsageReports({0x0540, 0});
     }},
    {"a headset button pressed during a command",
     sim::Model::Headset,
     [](World& w) { w.device.SetUsagesAroundAnswers({0x00E9}, {0}); },
     ReadProfileByte,
     hid::kResultOk,
     {0x00E9, 0},
     nullptr},
};

}  // namespace

TEST(Faults, EveryCaseEndsWithItsCodeLosesNoKeyAndLeavesAUsableChannel) {
    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        sim::ScopedBus bus{sim::CreateBus({c.model})};
        const bool headset = c.model == sim::Model::Headset;
        sim::VirtualDevice* device =
            bus->Device(headset ? sim::DeviceKind::Headset : sim::DeviceKind::Mouse);
        hid::CommandChannel channel;
        ASSERT_EQ(channel.OpenInterface(headset ? kHeadset : kMouseCable, false), 1);
        if (!headset)
            channel.SetConnectionType(hid::kConnectionWired);
        channel.SetOpened(true);
        // The headset's buttons share the command collection.
        InputRecorder input(headset ? kHeadset : kMouseInput,
                            headset ? hid::ReportFilter::InputEvents() : hid::ReportFilter::All());
        ASSERT_TRUE(input.Opened());
        World world{*device, channel, input};

        c.arrange(world);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.act(world), c.expected);
        if (c.within.count()) {
            EXPECT_LT(std::chrono::steady_clock::now() - start, c.within);
        }
        device->SetUnsolicitedBeforeAnswer(0);
        device->SetUsagesAroundAnswers({}, {});
        if (c.recover)
            c.recover(world);

        // The next exchanges are clean: the same command at once sees memory
        // changed meanwhile (no earlier answer is taken for its own), then a
        // write and a read.
        ASSERT_TRUE(device->SetRegionBytes("settings", 0, {4}));
        uint8_t back[1] = {};
        EXPECT_EQ(hid::ReadSettings(channel, 0, back, 1), hid::kResultOk);
        EXPECT_EQ(back[0], 4);
        const uint8_t value = 2;
        EXPECT_EQ(hid::WriteSettings(channel, 0, &value, 1), hid::kResultOk);
        EXPECT_EQ(hid::ReadSettings(channel, 0, back, 1), hid::kResultOk);
        EXPECT_EQ(back[0], value);

        EXPECT_TRUE(input.WaitFor(c.keys.size()));
        std::this_thread::sleep_for(20ms);  // nothing more arrives
        EXPECT_EQ(input.Usages(), c.keys);
        EXPECT_EQ(device->ReportsLostInBuffers(), 0u);
        EXPECT_EQ(input.Interface().DroppedReports(), 0u);
    }
}
