/*
 * Tests the command layer of the HID channel in two setups: against EchoBackend, which records
 * each written report and answers with its header and address-derived data, and against a
 * simulated bus holding a mouse receiver or a keyboard. The Commands fixture registers the echo
 * backend, opens the wired and receiver interfaces on its path and marks the channel as opened and
 * wired. Chunks turns the written log into (length, address) pairs, so tests can check how a
 * transfer was split. Other tests cover checksums, profile checks, status bytes ending a transfer,
 * the command lock, dropping light frames while busy, and link queries.
 */
#include "hid/Commands.h"

#include "ChannelFixture.h"
#include "EchoBackend.h"
#include "platform/Debug.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace std::chrono_literals;
using namespace testhid;

namespace {

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is registered before either Open so the registry can hand the echo path to
        // it; TearDown removes it so the shared registry keeps no backend from an earlier test.
        hid::BackendRegistry::Instance().Add(echo);
        ASSERT_EQ(channel.WiredInterface().Open(EchoBackend::kPath, true, true, true, false), 1);
        ASSERT_EQ(channel.ReceiverInterface().Open(EchoBackend::kPath, true, true, true, false), 1);
        channel.SetConnectionType(hid::kConnectionWired);
        channel.SetOpened(true);
    }
    void TearDown() override { hid::BackendRegistry::Instance().Remove(echo); }
    // Byte 4 is the chunk length and bytes 5 and 6 the little-endian address, e.g. r[4]=56,
    // r[5]=0x38, r[6]=0 gives (56, 56).
    std::vector<std::pair<int, int>> Chunks() {  // (length, address) per report
        std::vector<std::pair<int, int>> list;
        for (const Report& r : echo->Written())
            list.push_back({r[4], r[5] | r[6] << 8});
        return list;
    }
    // Held by shared_ptr because EchoBackend::Open calls shared_from_this.
    std::shared_ptr<EchoBackend> echo = std::make_shared<EchoBackend>();
    hid::CommandChannel channel;
};

}  // namespace

TEST(CommandReport, LayoutAndChecksum) {
    uint8_t r[64];
    hid::BuildCommandReport(r, hid::kCmdBeginAccess, 0, 0, nullptr, 0);
    EXPECT_EQ(r[0], 0x04);
    EXPECT_EQ(r[1], 0x01);
    EXPECT_EQ(r[2], 0x00);
    const uint8_t data[3] = {0xFF, 0xFF, 0xFF};
    hid::BuildCommandReport(r, 0x06, 3, 0x0180, data, 3);
    EXPECT_EQ(r[5], 0x80);
    EXPECT_EQ(r[6], 0x01);
    // Byte 7 is zero in a built command; in answers this byte carries the status the later tests
    // script.
    EXPECT_EQ(r[7], 0);
    // The checksum is the plain sum of id, length, both address bytes and every data byte:
    // 6+3+0x80+0x01+765 = 903 = 0x0387, stored low byte first in bytes 1 and 2.
    const uint16_t sum = 0x06 + 3 + 0x80 + 0x01 + 3 * 0xFF;
    EXPECT_EQ(r[1] | r[2] << 8, sum);
    EXPECT_EQ(hid::CommandChecksum(r), sum);
}

// The same 34-byte read goes as one chunk when wired but as 24 + 10 when wireless.
TEST_F(Commands, InformationReadIsOneChunkWiredAndTwoWireless) {
    uint8_t info[34];
    ASSERT_EQ(hid::ReadDeviceInfo(channel, info), 1);
    EXPECT_EQ(Chunks(), (std::vector<std::pair<int, int>>{{34, 0}}));
    // The default echo fills data byte k with the address' low byte plus k, so at address 0 each
    // byte equals its index.
    EXPECT_EQ(info[0], 0);  // echo data = address + offset
    EXPECT_EQ(info[33], 33);
    echo->written.clear();
    channel.SetConnectionType(hid::kConnectionWireless);
    ASSERT_EQ(hid::ReadDeviceInfo(channel, info), 1);
    EXPECT_EQ(Chunks(), (std::vector<std::pair<int, int>>{{24, 0}, {10, 24}}));
    EXPECT_EQ(info[24], 24);
    EXPECT_EQ(info[33], 33);
}

// With a block length of 510, nine 56-byte chunks cover addresses 0..503 (9*56 = 504) and a last
// chunk of 510-504 = 6 bytes starts at 504.
TEST_F(Commands, KeyTableOf510BytesTakesTenWiredChunks) {
    ASSERT_EQ(channel.SetBlockLength(510), 1);
    std::vector<uint8_t> table(510);
    ASSERT_EQ(hid::ReadKeyTable(channel, table.data()), 1);
    const auto chunks = Chunks();
    ASSERT_EQ(chunks.size(), 10u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(chunks[i], std::make_pair(56, 56 * i));
    EXPECT_EQ(chunks[9], std::make_pair(6, 504));
    // 504 truncated to a byte is 0xF8, the low byte of the last chunk's address, which the echo
    // put there.
    EXPECT_EQ(table[504], uint8_t(504));
    echo->written.clear();
    ASSERT_EQ(hid::ReadKeyLightMap(channel, table.data()), 1);  // 170 bytes
    // 170 bytes need three full chunks (168 bytes), so the last chunk carries 2 bytes at address
    // 168.
    EXPECT_EQ(Chunks().back(), std::make_pair(170 - 3 * 56, 168));
}

// A profile other than 0 is refused with kResultBadProfile before anything is written.
TEST_F(Commands, KeyTableWritesOnlyForProfileZero) {
    std::vector<uint8_t> table(512, 1);
    EXPECT_EQ(hid::WriteKeyTable(channel, 1, table.data()), hid::kResultBadProfile);
    EXPECT_EQ(hid::WriteFnKeyTable(channel, 2, table.data()), hid::kResultBadProfile);
    EXPECT_TRUE(echo->Written().empty());
    ASSERT_EQ(channel.SetBlockLength(100), 1);
    EXPECT_EQ(hid::WriteFnKeyTable(channel, 0, table.data()), 1);
    // With a block length of 100, the Fn table goes as 56 + 44.
    EXPECT_EQ(Chunks(), (std::vector<std::pair<int, int>>{{56, 0}, {44, 56}}));
    EXPECT_EQ(echo->Written()[0][3], 0x27);
}

// The scripted answer puts the status in byte 7 only for the chunk at address 56; a 200-byte macro
// would need four chunks (56+56+56+32), but the transfer stops after that second chunk and returns
// the matching code.
TEST_F(Commands, StatusBytesEndATransferAtThatChunk) {
    const std::pair<uint8_t, int> statuses[] = {{0xFE, hid::kResultStatusFE},
                                                {0xFF, hid::kResultStatusFF}};
    for (auto [status, code] : statuses) {
        echo->written.clear();
        echo->respond = [status = status](const Report& c) {
            Report a = c;
            a[7] = (c[5] | c[6] << 8) == 56 ? status : 0;
            return std::vector<Report>{a};
        };
        std::vector<uint8_t> data(200, 7);
        EXPECT_EQ(hid::WriteMacroData(channel, data.data(), data.size()), code);
        EXPECT_EQ(echo->Written().size(), 2u);
    }
}

// Unlike the device-info read, shoot data keeps 56-byte chunks on wireless: 120 = 56 + 56 + 8.
TEST_F(Commands, ShootDataUsesFiftySixByteChunksEvenWireless) {
    channel.SetConnectionType(hid::kConnectionWireless);
    std::vector<uint8_t> data(120, 3);
    ASSERT_EQ(hid::WriteShootData(channel, data.data(), data.size()), 1);
    EXPECT_EQ(Chunks(), (std::vector<std::pair<int, int>>{{56, 0}, {56, 56}, {8, 112}}));
}

TEST_F(Commands, ShootDataWaitsForTheCommandLock) {
    std::vector<uint8_t> data(120, 3);
    // While the test holds CommandLock, WriteShootData must send no chunk at all; once unlocked it
    // sends all three.
    std::unique_lock held(channel.CommandLock());
    auto writer = std::async(
        std::launch::async, [&] { return hid::WriteShootData(channel, data.data(), data.size()); });
    EXPECT_EQ(writer.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(echo->Written().empty());  // no chunk slipped in between
    held.unlock();
    EXPECT_EQ(writer.get(), 1);
    EXPECT_EQ(echo->Written().size(), 3u);
}

// The script blocks on the gate only for id 0x05, the command ReadSettings sends here, so that
// exchange keeps the channel busy until release is set.
TEST_F(Commands, LightFramesAreDroppedWhileTheChannelIsBusy) {
    // A slow exchange keeps the channel busy.
    std::promise<void> release;
    auto gate = release.get_future().share();
    echo->respond = [gate](const Report& c) {
        if (c[3] == 0x05)
            gate.wait();
        Report a = c;
        return std::vector<Report>{a};
    };
    auto slow = std::async(std::launch::async, [&] {
        uint8_t out[4];
        return hid::ReadSettings(channel, 0, out, 4);
    });
    // Waiting until IsBusy is true makes sure the light frame meets the busy state and does not
    // race ahead of the slow read.
    while (!channel.IsBusy())
        std::this_thread::sleep_for(1ms);
    QStringList lines;
    platform::SetDebugSink([&](const QString& l) { lines << l; });
    std::vector<uint8_t> frame(100, 9);
    // A 100-byte frame is two chunks; both are dropped, each logs the debug line once, and the
    // call still returns 1.
    EXPECT_EQ(hid::WriteLightFrame(channel, frame.data(), frame.size()), 1);
    platform::SetDebugSink({});
    // The sink is cleared before release, so lines holds only what the dropped frame logged.
    release.set_value();
    EXPECT_EQ(slow.get(), 1);
    EXPECT_EQ(lines.count("放弃灯光数据"), 2);  // both chunks dropped
    for (const Report& r : echo->Written())
        EXPECT_NE(r[3], 0x12);
    // Not busy: sent, quietly.
    EXPECT_EQ(hid::WriteLightFrame(channel, frame.data(), frame.size()), 1);
    EXPECT_EQ(echo->Written().back()[3], 0x12);
}

// A length over 56 returns 0 with nothing written; 6 bytes at 0x10 go as a single chunk.
TEST_F(Commands, ReadMemoryIsOneChunkOfAtMost56) {
    uint8_t out[60];
    EXPECT_EQ(hid::ReadMemory(channel, 0, out, 57), 0);
    EXPECT_TRUE(echo->Written().empty());
    EXPECT_EQ(hid::ReadMemory(channel, 0x10, out, 6), 1);
    EXPECT_EQ(Chunks(), (std::vector<std::pair<int, int>>{{6, 0x10}}));
}

// Block 200 of 384 bytes starts at 76800, past 0xFFFF, so ReadBlock returns 0 before writing
// anything.
TEST_F(Commands, AddressesBeyondSixteenBitsAreRefused) {
    uint8_t out[8];
    EXPECT_EQ(hid::ReadBlock(channel, 200, 384, out, 8), 0);
    EXPECT_TRUE(echo->Written().empty());
}

// EndAccess sends id 0x02 and returns no sooner than 10 ms after it was called.
TEST_F(Commands, EndAccessWaitsTenMilliseconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hid::EndAccess(channel), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms);
    EXPECT_EQ(echo->Written()[0][3], 0x02);
}

// When wired, QueryLink returns true without sending, even before the channel is opened; through
// the receiver it sets result to 1 while the mouse is on.
TEST(QueryLink, WiredIsPresentWithoutSendingAndReceiverReportsTheDevice) {
    sim::ScopedBus bus{sim::CreateBus({sim::Model::MouseReceiver})};
    sim::VirtualDevice* mouse = bus->Device(sim::DeviceKind::Mouse);
    hid::CommandChannel channel;
    int result = 0;
    EXPECT_TRUE(hid::QueryLink(channel, &result));  // wired, not even opened
    ASSERT_TRUE(OpenChannel(channel, kMouseReceiver, true));
    EXPECT_TRUE(hid::QueryLink(channel, &result));
    EXPECT_EQ(result, 1);
    mouse->SetPoweredOn(false);
    // The receiver's 0xAA answer matches the query's own id: absent by byte 8.
    EXPECT_FALSE(hid::QueryLink(channel, &result));
    EXPECT_EQ(result, 1);
    const int before = mouse->CommandsReceived();
    uint8_t info[34];
    // With the link absent, ReadDeviceInfo returns kResultNoLink and no command reaches the mouse.
    EXPECT_EQ(hid::ReadDeviceInfo(channel, info), hid::kResultNoLink);
    EXPECT_EQ(mouse->CommandsReceived(), before);  // the receiver answered for it
}

namespace {

class KeyboardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenChannel(channel, kKeyboardCable, false));
        // 122*3 = 366 bytes, the size of the first key layer used below.
        ASSERT_EQ(channel.SetBlockLength(122 * 3), 1);
    }
    // Byte i is seed + 7i modulo 256, so a misplaced or repeated chunk changes the bytes that are
    // compared.
    std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(seed + i * 7);
        return bytes;
    }
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Keyboard})};
    sim::VirtualDevice* keyboard = bus->Device(sim::DeviceKind::Keyboard);
    hid::CommandChannel channel;
};

}  // namespace

TEST_F(KeyboardCommands, KeyTableBlocksAndResumeReachTheFirmware) {
    // 0x09: the whole first layer, 7 chunks of at most 56 bytes.
    const std::vector<uint8_t> table = Pattern(366, 3);
    EXPECT_EQ(hid::WriteKeyTable(channel, 0, table.data()), hid::kResultOk);
    EXPECT_EQ(keyboard->RegionBytes("keys"), table);
    std::vector<uint8_t> back(366);
    EXPECT_EQ(hid::ReadKeyTable(channel, back.data()), hid::kResultOk);
    EXPECT_EQ(back, table);

    // 0x0B writes colour slot 2, 0x0A reads it back; slot 4 does not exist.
    const std::vector<uint8_t> colours = Pattern(384, 40);
    EXPECT_EQ(hid::WriteBlock(channel, 2, 384, colours.data(), colours.size()), hid::kResultOk);
    const std::vector<uint8_t> memory = keyboard->RegionBytes("colors");
    // Slot 2 occupies bytes 768..1151 of the colours region.
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 2 * 384, memory.begin() + 3 * 384), colours);
    std::vector<uint8_t> read(384);
    EXPECT_EQ(hid::ReadBlock(channel, 2, 384, read.data(), read.size()), hid::kResultOk);
    EXPECT_EQ(read, colours);
    EXPECT_EQ(hid::WriteBlock(channel, 4, 384, colours.data(), colours.size()),
              hid::kResultStatusFF);
    EXPECT_EQ(hid::ReadBlock(channel, 4, 384, read.data(), read.size()), hid::kResultStatusFF);

    // 0x1C carries nothing and is answered.
    const int before = keyboard->CommandsReceived();
    EXPECT_EQ(hid::ResumeLighting(channel), hid::kResultOk);
    EXPECT_EQ(keyboard->CommandsReceived(), before + 1);
}

// A thread loops WriteLightFrame while the main thread runs 300 ReadSettings; no call may fail,
// and the counters must show no read time-out and no report taken by the wrong exchange.
TEST_F(KeyboardCommands, LightFramesNeverStallCommands) {
    // A light thread streams frames (7 chunks each) while commands run.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, failedFrames{0};
    std::thread light([&] {
        const std::vector<uint8_t> frame = Pattern(366, 1);
        while (!stop) {
            if (hid::WriteLightFrame(channel, frame.data(), frame.size()) == hid::kResultOk)
                ++frames;
            else
                ++failedFrames;
        }
    });
    int failedCommands = 0;
    uint8_t out[8];
    for (int i = 0; i < 300; ++i)
        failedCommands += hid::ReadSettings(channel, 0, out, sizeof out) == hid::kResultOk ? 0 : 1;
    stop = true;
    light.join();
    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(failedFrames, 0);
    EXPECT_GT(frames, 0);
    // Nobody waited for an answer that another exchange took.
    const hid::ChannelCounters counters = channel.Counters();
    EXPECT_EQ(counters.readTimeouts, 0u);
    EXPECT_EQ(counters.otherReports, 0u);
    // Chunks dropped while commands waited count as sent; with the channel
    // free a frame arrives whole.
    const std::vector<uint8_t> frame = Pattern(366, 9);
    // Once the light thread has stopped, nothing keeps the channel busy, so all chunks of the
    // 366-byte frame are sent and the region holds it unchanged.
    EXPECT_EQ(hid::WriteLightFrame(channel, frame.data(), frame.size()), hid::kResultOk);
    EXPECT_EQ(keyboard->RegionBytes("frame"), frame);
}
