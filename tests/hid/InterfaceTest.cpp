/*
 * Drives HidInterface against a simulated bus that holds a mouse and a headset. The tests cover
 * open results and reported capabilities, refused opens, per-collection routing of reports, the
 * rules for writes, and how Close, Reopen and an unplug end reads and writes blocked on other
 * threads. They also cover enumeration, dropping stale and overflowing input, and report filters
 * that split the headset's single collection. Each test gets a fresh bus from the fixture. The
 * VirtualDevice pointer lets a test inject usages, pace input, stall the device's reading or
 * unplug it.
 */
#include "hid/HidInterface.h"

#include "sim/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Both paths name interface 1 of the wired mouse: col04 is the vendor command collection, col03
// the consumer input collection.
const QString kCommandPath = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col04";
const QString kConsumerPath = "sim:mouse/cable?vid_320f&pid_50ef&mi_01&col03";

class InterfaceTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so bus must stay above mouse, which reads from it.
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse, sim::Model::Headset})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
};

}  // namespace

TEST_F(InterfaceTest, OpenReportsCapsAttributesAndNumbers) {
    hid::HidInterface hid;
    // Open returns 1 on success and 0 on failure.
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    EXPECT_EQ(hid.Caps().UsagePage, 0xFF1C);
    EXPECT_EQ(hid.Caps().Usage, 0x92);
    EXPECT_EQ(hid.Caps().InputReportByteLength, 64);
    EXPECT_EQ(hid.Caps().OutputReportByteLength, 64);
    EXPECT_EQ(hid.Attributes().vendorId, 0x320F);
    EXPECT_EQ(hid.Attributes().productId, 0x50EF);
    EXPECT_EQ(hid.InterfaceNumber(), 1);
    EXPECT_EQ(hid.CollectionNumber(), 4);
    // Reopen reads the attributes again, so the version set on the device after the first open
    // shows up.
    mouse->SetFirmwareVersion(0x0104);
    ASSERT_EQ(hid.Reopen(), 1);
    EXPECT_EQ(hid.Attributes().versionNumber, 0x0104);

    hid::HidInterface headset;
    ASSERT_EQ(headset.Open("sim:headset/cable?vid_0c76&pid_1630&mi_03", true, true, true, false),
              1);
    // The headset path has no col key, so its collection number is 0; its usage page is 0x0C.
    EXPECT_EQ(headset.Caps().UsagePage, 0x0C);
    EXPECT_EQ(headset.CollectionNumber(), 0);
}

TEST_F(InterfaceTest, RefusesMissingPathsLongPathsAndBadCollections) {
    hid::HidInterface hid;
    // Three refusals: collection 9 does not exist on the mouse, "nothing" is no device on the bus,
    // and the path padded with 300 characters is refused.
    EXPECT_EQ(hid.Open("sim:mouse/cable?vid_320f&pid_50ef&mi_01&col09", true, true, true, false),
              0);
    EXPECT_EQ(hid.Open("sim:nothing/cable?vid_320f&pid_50ef&mi_01", true, true, true, false), 0);
    EXPECT_EQ(hid.Open(kCommandPath + QString(300, 'x'), true, true, true, false), 0);
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_FALSE(hid.LastError().isEmpty());
    uint8_t buffer[64];
    size_t n = 99;
    // A read on a handle that failed to open returns 0 and resets the count from 99 to 0.
    EXPECT_EQ(hid.ReadReport(buffer, 64, &n, 10), 0);
    EXPECT_EQ(n, 0u);
}

TEST_F(InterfaceTest, EachCollectionSeesOnlyItsOwnReports) {
    hid::HidInterface command, consumer;
    ASSERT_EQ(command.Open(kCommandPath, true, true, true, false), 1);
    ASSERT_EQ(consumer.Open(kConsumerPath, true, false, true, false), 1);
    uint8_t buffer[64] = {};
    size_t n = 0;

    // One usage on the consumer collection arrives as two reports with id 3: the press carrying
    // 0x0403, then a release with usage 0.
    mouse->SendUsage(0x0403);
    ASSERT_EQ(consumer.ReadReport(buffer, 64, &n, 500), 1);
    EXPECT_EQ(buffer[0], 3);
    ASSERT_EQ(consumer.UnpackInputReport(buffer, n), 1);
    EXPECT_EQ(consumer.FirstUsage(), 0x0403);
    // The release report follows: no usage.
    ASSERT_EQ(consumer.ReadReport(buffer, 64, &n, 500), 1);
    consumer.UnpackInputReport(buffer, n);
    EXPECT_EQ(consumer.FirstUsage(), 0);
    EXPECT_EQ(command.ReadReport(buffer, 64, &n, 50), 0);  // consumer reports are not its

    // A command report has id 4 in byte 0. Its answer keeps id 4 and byte 3, and arrives on the
    // command collection only.
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    ASSERT_EQ(command.WriteReport(report, 64, &n, 1000), 1);
    ASSERT_EQ(command.ReadReport(buffer, 64, &n, 500), 1);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[3], 1);
    EXPECT_EQ(consumer.ReadReport(buffer, 64, &n, 50), 0);
}

TEST_F(InterfaceTest, WritesNeedWriteAccessAndTheRightLength) {
    hid::HidInterface readOnly;
    ASSERT_EQ(readOnly.Open(kCommandPath, true, false, true, false), 1);
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    // The handle opened with the second flag false refuses writes. Twenty bytes is short of the
    // 64-byte output report length, so that write is refused as well.
    EXPECT_EQ(readOnly.WriteReport(report, 64, &n, 1000), 0);
    hid::HidInterface hid;
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    EXPECT_EQ(hid.WriteReport(report, 20, &n, 1000), 0);
}

TEST_F(InterfaceTest, CloseEndsABlockedReadWithNoTimeLimitAtOnce) {
    hid::HidInterface hid;
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        size_t n = 0;
        return hid.ReadReport(buffer, 64, &n, hid::kInfinite);
    });
    // Polling ReadInProgress makes Close land while the read is already blocked and not before it
    // starts. The 50 ms wait then shows that the read really is blocked.
    while (!hid.ReadInProgress())
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(reader.wait_for(50ms), std::future_status::timeout);  // really blocked
    hid.Close();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_FALSE(hid.IsOpen());
}

TEST_F(InterfaceTest, ReopenAbortsAReadOfAnotherThreadAndWorksAfterwards) {
    hid::HidInterface hid;
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        size_t n = 0;
        return hid.ReadReport(buffer, 64, &n, 5000);
    });
    while (!hid.ReadInProgress())
        std::this_thread::sleep_for(1ms);
    // Reopen on this thread ends the other thread's 5000 ms read with 0 well inside the 2 s wait,
    // and the reopened handle then writes and reads normally.
    ASSERT_EQ(hid.Reopen(), 1);
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    EXPECT_EQ(hid.WriteReport(report, 64, &n, 1000), 1);
    EXPECT_EQ(hid.ReadReport(report, 64, &n, 1000), 1);
}

TEST_F(InterfaceTest, UnplugFailsTheReadAndRemovesThePath) {
    hid::HidInterface hid;
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    EXPECT_TRUE(hid::HidInterface::IsPathPresent(kCommandPath));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        size_t n = 0;
        return hid.ReadReport(buffer, 64, &n, hid::kInfinite);
    });
    while (!hid.ReadInProgress())
        std::this_thread::sleep_for(1ms);
    // Unplugging ends the infinite read with 0, takes the path off the bus, and makes a later
    // Reopen fail.
    mouse->Unplug();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(reader.get(), 0);
    EXPECT_FALSE(hid::HidInterface::IsPathPresent(kCommandPath));
    EXPECT_EQ(hid.Reopen(), 0);
}

TEST_F(InterfaceTest, EnumerationListsEveryCollectionOnce) {
    hid::HidInterface probe;
    ASSERT_EQ(probe.EnumerateInterfaces(), 1);
    QStringList paths;
    // NextPath returns a null QString after the last path; after FreePathList it returns null at
    // once.
    for (QString p = probe.NextPath(); !p.isNull(); p = probe.NextPath())
        paths << p;
    EXPECT_TRUE(paths.contains(kCommandPath));
    EXPECT_TRUE(paths.contains(kConsumerPath));
    EXPECT_TRUE(paths.contains("sim:mouse/cable?vid_320f&pid_50ef&mi_00"));
    EXPECT_TRUE(paths.contains("sim:headset/cable?vid_0c76&pid_1630&mi_03"));
    EXPECT_EQ(paths.size(), 6);  // 1 + 4 mouse, 1 headset
    probe.FreePathList();
    EXPECT_TRUE(probe.NextPath().isNull());
}

TEST_F(InterfaceTest, InputThreadSurvivesCloseAndReopenFromAnotherThread) {
    hid::HidInterface input;
    ASSERT_EQ(input.Open(kConsumerPath, true, false, true, false), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> usages{0};
    std::thread reader([&] {
        uint8_t report[64];
        size_t n = 0;
        while (!stop) {
            if (input.ReadReport(report, 64, &n, 20) == 1 &&
                input.UnpackInputReport(report, n) == 1 && input.FirstUsage() == 0x0401)
                ++usages;
        }
    });
    // Every tenth send, 20 times in all, closes and reopens the handle from this thread while the
    // reader keeps polling with 20 ms limits. Some usages must still get through, and the handle
    // must end up open.
    for (int i = 0; i < 200; ++i) {
        mouse->SendUsage(0x0401);
        if (i % 10 == 0) {
            input.Close();
            input.Reopen();
        }
        std::this_thread::sleep_for(200us);
    }
    stop = true;
    reader.join();
    EXPECT_GT(usages.load(), 0);
    EXPECT_TRUE(input.IsOpen());
}

TEST_F(InterfaceTest, DiscardingStaleAnswersLeavesOtherCollectionsAlone) {
    hid::HidInterface command, consumer;
    ASSERT_EQ(command.Open(kCommandPath, true, true, true, false), 1);
    ASSERT_EQ(consumer.Open(kConsumerPath, true, false, true, false), 1);
    // Two notifications, a key press and release, then the answer, in that
    // order on the interface.
    mouse->SetUnsolicitedBeforeAnswer(2);
    // The command collection then holds three stale reports: two notifications and the answer. The
    // consumer collection gets the press and the release, which are read off first.
    mouse->SetUsagesAroundAnswers({0x0512, 0}, {});
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    ASSERT_EQ(command.WriteReport(report, 64, &n, 1000), 1);
    ASSERT_EQ(consumer.ReadReport(report, 64, &n, 500), 1);
    ASSERT_EQ(consumer.ReadReport(report, 64, &n, 500), 1);
    std::this_thread::sleep_for(20ms);  // the answer follows the key reports
    // Every stale report of the command collection goes, however they
    // interleave with the consumer collection's.
    EXPECT_EQ(command.DiscardPendingInput(), 3);
    // A zero time limit returns at once, and 0 shows that nothing of the command collection is
    // left.
    EXPECT_EQ(command.ReadReport(report, 64, &n, 0), 0);
}

TEST_F(InterfaceTest, AReaderThatFallsBehindLosesItsOwnOldestReportsCounted) {
    hid::HidInterface consumer, command;
    ASSERT_EQ(consumer.Open(kConsumerPath, true, false, true, false), 1);
    ASSERT_EQ(command.Open(kCommandPath, true, true, true, false), 1);
    // The sender puts out 20 reports more than the reader queue holds, and nothing is read until
    // the end, so the 20 oldest must be dropped.
    const int sent = int(hid::ReportReader::kQueueCapacity) + 20;
    std::vector<uint16_t> usages;
    // Usages cycle from 0x0501 to 0x0580: i = 0 gives 0x0501, i = 127 gives 0x0580 and i = 128
    // gives 0x0501 again.
    for (int i = 0; i < sent; ++i)
        usages.push_back(uint16_t(0x0500 + i % 0x80 + 1));
    // Paced as a device sends them (one every 5 ms), so that a
    // busy machine that starts the node's reader late does not overflow the
    // kernel-like buffer of 64 reports in front of it.
    mouse->SetInputPace(std::chrono::milliseconds(5));
    mouse->SendUsageReports(usages);
    // Meanwhile the command collection works as usual.
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    ASSERT_EQ(command.WriteReport(report, 64, &n, 1000), 1);
    EXPECT_EQ(command.ReadReport(report, 64, &n, 2000), 1);
    EXPECT_EQ(report[3], 0x01);
    // The loop also stops on loss in the simulated buffers, so a slow machine cannot hang the
    // test. The next check then tells the two kinds of loss apart.
    while (consumer.DroppedReports() < 20 && mouse->ReportsLostInBuffers() == 0)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(consumer.DroppedReports(), 20u);
    EXPECT_EQ(mouse->ReportsLostInBuffers(), 0u);  // the node's reader kept up
    // After 20 drops, the oldest report still queued is the 21st sent, usages[20].
    ASSERT_EQ(consumer.ReadReport(report, 64, &n, 0), 1);
    ASSERT_EQ(consumer.UnpackInputReport(report, n), 1);
    EXPECT_EQ(consumer.FirstUsage(), usages[20]);
}

TEST_F(InterfaceTest, HeadsetFiltersSplitAnswersFromButtons) {
    const QString path = "sim:headset/cable?vid_0c76&pid_1630&mi_03";
    sim::VirtualDevice* headset = bus->Device(sim::DeviceKind::Headset);
    hid::HidInterface command, buttons, everything;
    // Three handles share the headset's one collection. CommandAnswers passes only the id 4
    // answer, InputEvents only the id 1 press and release, and the unfiltered handle sees all
    // three in device order.
    command.SetReportFilter(hid::ReportFilter::CommandAnswers());
    buttons.SetReportFilter(hid::ReportFilter::InputEvents());
    ASSERT_EQ(command.Open(path, true, true, true, false), 1);
    ASSERT_EQ(buttons.Open(path, true, false, true, false), 1);
    ASSERT_EQ(everything.Open(path, true, false, true, false), 1);
    headset->SetUsagesAroundAnswers({0x00E9}, {0});
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    ASSERT_EQ(command.WriteReport(report, 64, &n, 1000), 1);
    std::vector<uint8_t> ids[3];
    hid::HidInterface* readers[3] = {&command, &buttons, &everything};
    // Each handle is drained until a 100 ms read comes back empty.
    for (int r = 0; r < 3; ++r)
        while (readers[r]->ReadReport(report, 64, &n, 100) == 1)
            ids[r].push_back(report[0]);
    EXPECT_EQ(ids[0], (std::vector<uint8_t>{4}));
    EXPECT_EQ(ids[1], (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(ids[2], (std::vector<uint8_t>{1, 4, 1}));
}

TEST_F(InterfaceTest, AWriteTheDeviceDoesNotTakeKeepsItsTimeLimit) {
    hid::HidInterface hid;
    ASSERT_EQ(hid.Open(kCommandPath, true, true, true, false), 1);
    mouse->SetStopsReading(true);
    uint8_t report[64] = {0x04, 0x01, 0x00, 0x01};
    size_t n = 0;
    // While the device stops reading, the first send times out. The second also times out within
    // its own 100 ms, because the first report is still pending.
    EXPECT_EQ(hid.Send(report, 64, &n, 200), hid::IoStatus::Timeout);
    // The report is still on its way: the next write waits for it within its
    // own limit.
    EXPECT_EQ(hid.Send(report, 64, &n, 100), hid::IoStatus::Timeout);
    EXPECT_EQ(mouse->CommandsReceived(), 0);
    mouse->SetStopsReading(false);
    // Once the device reads again, one send delivers both reports, so the count goes from 0 to 2.
    EXPECT_EQ(hid.Send(report, 64, &n, 1000), hid::IoStatus::Ok);
    EXPECT_EQ(mouse->CommandsReceived(), 2);  // the stuck report, then this one
    // Close ends a write that waits for the device at once.
    mouse->SetStopsReading(true);
    // The 50 ms sleep lets the send block. Close must then end it with Aborted, which is distinct
    // from Timeout and Failed.
    auto writer = std::async(std::launch::async, [&] { return hid.Send(report, 64, &n, 5000); });
    std::this_thread::sleep_for(50ms);
    hid.Close();
    ASSERT_EQ(writer.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(writer.get(), hid::IoStatus::Aborted);
}

TEST_F(InterfaceTest, UnplugEndsTheWaitOfEveryInterfaceOfTheNode) {
    hid::HidInterface command, consumer;
    ASSERT_EQ(command.Open(kCommandPath, true, true, true, false), 1);
    ASSERT_EQ(consumer.Open(kConsumerPath, true, false, true, false), 1);
    auto wait = [](hid::HidInterface& hid) {
        return std::async(std::launch::async, [&hid] {
            uint8_t buffer[64];
            size_t n = 0;
            return hid.Receive(buffer, 64, &n, hid::kInfinite);
        });
    };
    auto a = wait(command), b = wait(consumer);
    std::this_thread::sleep_for(20ms);
    // A single unplug must end the infinite waits on both collections of the node, each with
    // Failed.
    mouse->Unplug();
    ASSERT_EQ(a.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(b.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(a.get(), hid::IoStatus::Failed);
    EXPECT_EQ(b.get(), hid::IoStatus::Failed);
}
