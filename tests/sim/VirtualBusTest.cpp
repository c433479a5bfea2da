/*
 * Drives the simulated devices through the virtual bus the way the program reaches hardware.
 * "sim:" paths open HID interfaces and command channels, and hid::ReadSettings, WriteSettings and
 * BeginAccess talk to the firmware behind them. sim::ScopedBus installs a bus for one scope, so
 * opens inside that scope reach its devices. The tests cover model-list parsing, one firmware
 * shared by cable and receiver, input usages, the power switch, headset LED reports on the command
 * collection, the 64-report buffer, shared and persistent storage folders, and answer timing.
 */
#include "hid/Commands.h"
#include "hid/HidInterface.h"
#include "sim/Simulation.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Opens the receiver interface for a wireless path and the wired one otherwise. It then sets the
// connection type (2 wireless, 1 wired) and marks the channel opened. On a failed open it returns
// false before touching the channel's state.
bool Open(hid::CommandChannel& channel, const QString& path, bool wireless) {
    hid::HidInterface& hid = wireless ? channel.ReceiverInterface() : channel.WiredInterface();
    if (!hid.Open(path, true, true, true, false))
        return false;
    channel.SetConnectionType(wireless ? 2 : 1);
    channel.SetOpened(true);
    return true;
}

// Reads with a 500 ms timeout until a report unpacks to a non-zero first usage, skipping reports
// with none. It returns 0 as soon as ReadReport gives anything but 1.
uint16_t NextUsage(hid::HidInterface& input) {
    uint8_t report[64];
    size_t n = 0;
    while (input.ReadReport(report, 64, &n, 500) == 1) {
        input.UnpackInputReport(report, n);
        if (input.FirstUsage())
            return input.FirstUsage();
    }
    return 0;
}

}  // namespace

TEST(ModelList, ParsesNamesAllAndAuto) {
    struct Case {
        const char* text;
        bool ok;
        size_t count;
    };
    // "all" gives six models, while "auto" or empty text gives four. Names are trimmed,
    // case-insensitive and de-duplicated, so " Mouse , mouse" is one model. "all" plus a name is
    // still six, but "auto" plus a name is an error.
    const Case cases[] = {
        {"mouse,keyboard-receiver", true, 2},
        {"all", true, 6},
        {"auto", true, 4},
        {"", true, 4},
        {" Mouse , mouse", true, 1},
        {"mouse,trackball", false, 0},
        {"all,mouse", true, 6},
        {"mouse,auto", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<sim::Model> models;
        QString error;
        EXPECT_EQ(sim::ParseModelList(c.text, &models, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(models.size(), c.count) << c.text;
        } else {
            // The message never offers what it refuses.
            EXPECT_TRUE(error.contains(QString(c.text).section(',', 1))) << c.text;
            // A message that lists the known names must not list "auto" among them.
            EXPECT_FALSE(error.contains("known: ") && error.contains("auto")) << c.text;
        }
    }
}

TEST(VirtualBus, ReceiverAndCableShareOneFirmware) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Keyboard, sim::Model::KeyboardReceiver})};
    hid::CommandChannel wired, wireless;
    // The cable and receiver paths differ in product id yet reach the keyboard's single firmware.
    ASSERT_TRUE(Open(wired, "sim:keyboard/cable?vid_320f&pid_50c2&mi_01&col04", false));
    ASSERT_TRUE(Open(wireless, "sim:keyboard/receiver?vid_320f&pid_50c3&mi_01&col04", true));
    const uint8_t value[1] = {7};
    ASSERT_EQ(hid::WriteSettings(wired, 25, value, 1), 1);
    uint8_t back[1] = {};
    // The byte written over the cable reads back as 7 over the receiver, so both paths share one
    // memory.
    ASSERT_EQ(hid::ReadSettings(wireless, 25, back, 1), 1);
    EXPECT_EQ(back[0], 7);
    // The receiver keeps its own product id, distinct from the cable's 0x50C2.
    EXPECT_EQ(wireless.ReceiverInterface().Attributes().productId, 0x50C3);
}

TEST(VirtualBus, InputUsagesFromButtonsAndKeys) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
    hid::HidInterface input;
    // Opens the col03 collection, not the col04 the command channels use.
    ASSERT_EQ(input.Open("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03", true, false, true, false),
              1);
    mouse->PressKey(0x12);
    // A press gives 0x05 in the high byte with the key code in the low byte; a release gives 0x06.
    EXPECT_EQ(NextUsage(input), 0x0512);
    mouse->ReleaseKey(0x12);
    EXPECT_EQ(NextUsage(input), 0x0612);
    mouse->PressProfileButton();
    EXPECT_EQ(NextUsage(input), 0x1001);
    mouse->PressDpiButton();  // profile 1, stage 1 -> 2
    EXPECT_EQ(NextUsage(input), 0x1121);
    mouse->SendUsage(0x0401);
    // SendUsage passes an arbitrary usage through unchanged.
    EXPECT_EQ(NextUsage(input), 0x0401);
}

TEST(VirtualBus, UsagesFollowTheAppearanceInUse) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::MouseReceiver})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
    hid::HidInterface input;
    ASSERT_EQ(
        input.Open("sim:mouse/receiver?vid_320f&pid_221d&mi_01&col03", true, false, true, false),
        1);
    mouse->SendUsage(0x0402);
    EXPECT_EQ(NextUsage(input), 0x0402);
    uint8_t report[64];
    size_t n = 0;
    // NextUsage returned on the press report, so the release is still queued. It must be drained
    // here, or the final read would find it instead of timing out.
    ASSERT_EQ(input.ReadReport(report, 64, &n, 500), 1);  // the release report
    mouse->SetPoweredOn(false);                           // a switched-off mouse sends nothing
    mouse->SendUsage(0x0402);
    // A 100 ms read returning 0 is a timeout: the switched-off mouse queued nothing.
    EXPECT_EQ(input.ReadReport(report, 64, &n, 100), 0);
}

TEST(VirtualBus, HeadsetTakesLedReportsAndCommandsOnOneCollection) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Headset})};
    sim::VirtualDevice* headset = bus->Device(sim::DeviceKind::Headset);
    // Opened as the main window opens it: the headset's channel never gets a
    // connection type, so it keeps 24-byte chunks.
    hid::CommandChannel channel;
    ASSERT_EQ(channel.OpenInterface("sim:headset/cable?vid_0c76&pid_1630&mi_03", false), 1);
    channel.SetOpened(true);
    // Byte 4 is the first LED value and becomes byte 0 of the leds region.
    uint8_t led[17] = {0xFF, 0x22, 0xAA, 0, 247, 247};
    EXPECT_EQ(channel.WiredInterface().SetOutputReport(led, 17), 1);
    EXPECT_EQ(headset->OutputReportsReceived(), 1);
    EXPECT_EQ(headset->RegionBytes("leds")[0], 247);
    uint8_t block[48];
    // The count is compared against this snapshot, not zero, because earlier traffic may already
    // have counted commands.
    const int before = headset->CommandsReceived();
    EXPECT_EQ(hid::ReadSettings(channel, 0, block, 48), 1);
    EXPECT_EQ(headset->CommandsReceived() - before, 2);  // 2 chunks of 24
    EXPECT_EQ(block[2], 4);
}

TEST(VirtualBus, AnOpenFileKeeps64ReportsAndLosesTheNewestLikeTheKernel) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
    // Zero pace delivers every report at once, so nothing is read before the buffer fills.
    mouse->SetInputPace(0us);
    // A raw file of the node, not read while the reports arrive.
    hid::OpenOptions options;
    // A bare file on the bus with default options; no reader drains it while the reports arrive.
    auto file = bus.Bus()->Open("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03", options, nullptr);
    ASSERT_TRUE(file);
    std::vector<uint16_t> usages;
    for (int i = 1; i <= 70; ++i)
        usages.push_back(uint16_t(0x0500 + i));
    // 70 usages, 0x0501 to 0x0546, go into a buffer of 64. The newest 6 are dropped and counted as
    // lost.
    mouse->SendUsageReports(usages);
    EXPECT_EQ(mouse->ReportsLostInBuffers(), 6u);
    std::vector<uint16_t> read;
    uint8_t report[64];
    size_t n = 0;
    // A zero timeout reads until the buffer is empty. Each report's usage sits little-endian at
    // bytes 1–2, and the first 64 come out in order.
    while (file->Read(report, sizeof report, &n, 0) == hid::IoStatus::Ok)
        read.push_back(uint16_t(report[1] | report[2] << 8));
    EXPECT_EQ(read, std::vector<uint16_t>(usages.begin(), usages.begin() + 64));
}

TEST(VirtualBus, ProcessesSharingAFolderSeeEachOthersWrites) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two buses on one folder stand for the program and zr7ctl.
    auto program = sim::CreateBus({sim::Model::Mouse}, dir.path());
    auto tool = sim::CreateBus({sim::Model::Mouse}, dir.path());
    sim::ScopedBus installed{tool};
    hid::CommandChannel channel;
    ASSERT_TRUE(Open(channel, "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04", false));
    const uint8_t value[1] = {0x05};
    ASSERT_EQ(hid::WriteSettings(channel, 20, value, 1), 1);
    EXPECT_EQ(program->Device(sim::DeviceKind::Mouse)->RegionBytes("settings")[20], 0x05);
    // And back: the program's write shows in the tool's next read.
    ASSERT_TRUE(program->Device(sim::DeviceKind::Mouse)->SetRegionBytes("settings", 21, {0x07}));
    uint8_t back[2] = {};
    // The two-byte read returns the tool's own write at 20 and the program's at 21.
    ASSERT_EQ(hid::ReadSettings(channel, 20, back, 2), 1);
    EXPECT_EQ(back[0], 0x05);
    EXPECT_EQ(back[1], 0x07);
}

TEST(VirtualBus, MemorySurvivesARestartInItsFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // This bus is created without a folder. SetStorageFolder gives its mousepad one
        // afterwards, and the write below must outlive the bus when the block ends.
        sim::ScopedBus bus{sim::CreateBus({sim::Model::Mousepad})};
        ASSERT_TRUE(bus->Device(sim::DeviceKind::Mousepad)->SetStorageFolder(dir.path()));
        hid::CommandChannel channel;
        ASSERT_TRUE(Open(channel, "sim:mousepad/cable?vid_320f&pid_1004&mi_01&col04", false));
        const uint8_t data[3] = {9, 8, 7};
        // Bytes 9, 8 and 7 go to settings 6 to 8, so the restarted bus finds 8 at index 7.
        ASSERT_EQ(hid::WriteSettings(channel, 6, data, 3), 1);
    }
    // The bus-wide folder applies to the devices it creates.
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mousepad}, dir.path())};
    sim::VirtualDevice* pad = bus->Device(sim::DeviceKind::Mousepad);
    EXPECT_EQ(pad->RegionBytes("settings")[7], 8);
    // The memory dump opens with a header line naming the model and firmware 0100.
    EXPECT_TRUE(pad->DumpMemory().startsWith("# mousepad firmware 0100\n"));
}

TEST(VirtualBus, ReportIntervalAndDelayHoldAnswersBack) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
    hid::CommandChannel channel;
    ASSERT_TRUE(Open(channel, "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04", false));
    // A 1000 µs report interval still lets BeginAccess succeed.
    mouse->SetReportInterval(1000us);
    EXPECT_EQ(hid::BeginAccess(channel), 1);
    // With a 1500 ms answer delay, the channel gives up and BeginAccess returns 0 instead of 1.
    mouse->SetAnswerDelay(1500ms);
    EXPECT_EQ(hid::BeginAccess(channel), 0);  // past the 1000 ms limit
}
