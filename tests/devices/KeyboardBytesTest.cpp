// The keyboard's bytes: the settings block against golden bytes written from
// the block's table, the UI key table against the virtual keyboard's own key
// memory, the command groups, and the light writer's rules (newest frame, no
// queue, back-off on a worker).
#include "KeyboardTestSupport.h"
#include "devices/keyboard/KeyboardLightWriter.h"
#include "devices/keyboard/KeyboardProtocol.h"
#include "devices/keyboard/KeyboardSettingsBlock.h"

#include <gtest/gtest.h>
#include <condition_variable>
#include <future>

using namespace devices;
using namespace devices::keyboard;

namespace {

// One value per field, from the table: profile 3, effect 19, brightness 3,
// 4 - speed = 1, direction 1, colourful 0, colour 11 22 33, bytes 9..15 not
// known, 16 zero, 17 the 0x11xx value, 18 zone mode 2, 19 "wflag", 20
// rollover, 21 Win lock, 22 report rate 2, 23 and 24 not known, 25 slot 3,
// 26..47 not known.
SettingsBytes GoldenBytes() {
    SettingsBytes b{};
    const uint8_t head[26] = {3,    19,   3,    1,    1,    0,    0x11, 0x22, 0x33,
                              0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0,    0x57,
                              2,    1,    1,    1,    2,    0xB7, 0xB8, 3};
    std::copy(std::begin(head), std::end(head), b.begin());
    for (std::size_t i = 26; i < b.size(); ++i)
        b[i] = uint8_t(0xC0 + i);
    return b;
}

}  // namespace

TEST(KeyboardSettingsBlock, FieldsSitWhereTheTableSays) {
    const KeyboardSettingsBlock s = KeyboardSettingsBlock::Decode(GoldenBytes());
    EXPECT_EQ(s.activeProfile, 3);
    EXPECT_EQ(s.effectId, 19);
    EXPECT_EQ(s.brightness, 3);
    EXPECT_EQ(s.inverseSpeed, 1);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.colourful, 0);
    EXPECT_EQ(s.red, 0x11);
    EXPECT_EQ(s.green, 0x22);
    EXPECT_EQ(s.blue, 0x33);
    EXPECT_EQ(s.unknown9[0], 0xA9);
    EXPECT_EQ(s.unknown9[6], 0xAF);
    EXPECT_EQ(s.zero16, 0);
    EXPECT_EQ(s.deviceValue17, 0x57);
    EXPECT_EQ(s.zoneMode, 2);
    EXPECT_EQ(s.wFlag, 1);
    EXPECT_EQ(s.rollover, 1);
    EXPECT_EQ(s.winLock, 1);
    EXPECT_EQ(s.reportRate, 2);
    EXPECT_EQ(s.unknown23[1], 0xB8);
    EXPECT_EQ(s.customSlot, 3);
    EXPECT_EQ(s.unknown26[21], 0xC0 + 47);
    EXPECT_EQ(s.Encode(), GoldenBytes());
    EXPECT_EQ(s.FirstOutOfRangeField(), nullptr);
}

TEST(KeyboardSettingsBlock, ValuesAKeyboardMayNotAnswer) {
    struct Case {
        std::size_t at;
        uint8_t value;
        const char* field;
    };
    const Case cases[] = {
        {2, 5, "brightness"},   {3, 5, "speed"},        {3, 255, "speed"},
        {22, 4, "report rate"}, {25, 4, "custom slot"}, {25, 200, "custom slot"},
    };
    for (const Case& c : cases) {
        SettingsBytes b = GoldenBytes();
        b[c.at] = c.value;
        const char* bad = KeyboardSettingsBlock::Decode(b).FirstOutOfRangeField();
        ASSERT_NE(bad, nullptr) << c.at;
        EXPECT_STREQ(bad, c.field);
    }
}

TEST(KeyboardKeyMap, UiKeyTableFindsEveryKeyOfTheVirtualKeyboard) {
    // The virtual keyboard keeps its own copy of the key table; each present
    // UI key must be found where that keyboard put it.
    sim::ScopedBus bus(sim::CreateBus({sim::Model::Keyboard}));
    const std::vector<uint8_t> table = bus->Device(sim::DeviceKind::Keyboard)->RegionBytes("keys");
    const KeyPositions positions = MatchKeyPositions(KeyboardKeyRules(), table);
    ASSERT_EQ(positions.size(), std::size_t(kUiKeyCount));
    for (int k = 0; k < kUiKeyCount; ++k)
        EXPECT_EQ(positions[std::size_t(k)] == kNoPosition ? -1 : positions[std::size_t(k)],
                  sim::KeyboardFirmware::DevicePositionOfUiKey(k))
            << "UI key " << k;
    EXPECT_TRUE(IsCompleteKeyMap(KeyboardKeyRules(), positions, 122));
    // Spot checks from the UI key table.
    const auto& ui = UiKeyTable();
    EXPECT_FALSE(ui[18].present || ui[19].present || ui[20].present || ui[104].present);
    EXPECT_EQ((std::array<uint8_t, 3>{ui[16].type, ui[16].value1, ui[16].value2}),
              (std::array<uint8_t, 3>{0xA0, 0x1B, 0x00}));
    EXPECT_EQ((std::array<uint8_t, 3>{ui[64].type, ui[64].value1, ui[64].value2}),
              (std::array<uint8_t, 3>{0x20, 0x00, 0x04}));
    EXPECT_EQ(ui[kLayerKey].type, 0xA0);
    EXPECT_EQ(ui[124].value2, 0x05);
}

TEST(KeyboardKeyMap, LedMapFollowsTheKeyMapAndNoneStaysNone) {
    KeyPositions positions(kUiKeyCount, kNoPosition);
    positions[0] = 2;
    positions[5] = 0;
    positions[7] = 9;  // outside the LED table
    const std::vector<uint8_t> leds = {40, 41, 42};
    const KeyboardMaps maps = BuildMaps(positions, leds);
    EXPECT_EQ(maps.ledPosition[0], 42);
    EXPECT_EQ(maps.ledPosition[5], 40);
    EXPECT_EQ(maps.ledPosition[7], kNoPosition);
    EXPECT_EQ(maps.ledPosition[1], kNoPosition);
    EXPECT_EQ(maps.KeyAtPosition(2), 0);
    EXPECT_EQ(maps.KeyAtPosition(1), -1);
    EXPECT_EQ(maps.KeyAtPosition(kNoPosition), -1);  // 0xFF never finds a key without one
    EXPECT_EQ(maps.keyPosition.size(), std::size_t(kMapSize));
}

// --- Command groups against the virtual keyboard ------------------------------

class KeyboardProtocolTest : public ::testing::TestWithParam<bool> {
protected:
    KeyboardProtocolTest()
        : bus(sim::CreateBus({GetParam() ? sim::Model::KeyboardReceiver : sim::Model::Keyboard})) {
        keyboard = bus->Device(sim::DeviceKind::Keyboard);
        const QString path = GetParam() ? kbtest::kReceiver : kbtest::kCable;
        EXPECT_EQ(channel.OpenInterface(path, GetParam()), 1);
        channel.SetConnectionType(GetParam() ? hid::kConnectionWireless : hid::kConnectionWired);
        channel.SetOpened(true);
    }
    sim::ScopedBus bus;
    sim::VirtualDevice* keyboard = nullptr;
    hid::CommandChannel channel;
};

TEST_P(KeyboardProtocolTest, ConnectionReadsTablesAndEndsTheAccess) {
    ConnectionTables t;
    ASSERT_EQ(ReadConnectionTables(channel, &t), kDone);
    EXPECT_EQ(t.info.KeyCount(), 122);
    EXPECT_EQ(channel.BlockLength(), 366);
    EXPECT_EQ(t.keyTable, keyboard->RegionBytes("keys"));
    EXPECT_EQ(t.ledTable, keyboard->RegionBytes("ledmap"));

    // A key count the block length cannot carry fails the whole read.
    keyboard->SetRegionBytes("info", 5, {171});
    ConnectionTables bad;
    bad.info.fields.keyCount = 7;
    EXPECT_EQ(ReadConnectionTables(channel, &bad), kBadDeviceValue);
    EXPECT_EQ(bad.info.fields.keyCount, 7);  // nothing stored
}

TEST_P(KeyboardProtocolTest, LayersSlotsAndFramesRefuseWhatTheyCannotAddress) {
    ConnectionTables t;
    ASSERT_EQ(ReadConnectionTables(channel, &t), kDone);
    const int before = keyboard->CommandsReceived();
    std::vector<uint8_t> layer(366, 0x21);
    EXPECT_EQ(WriteKeyLayer(channel, KeyLayer::Second, 1, layer), hid::kResultBadProfile);
    EXPECT_EQ(WriteKeyLayer(channel, KeyLayer::First, 0, std::vector<uint8_t>(360)),
              kNothingDone);  // not the block length in use
    std::array<uint8_t, kCustomColorImageSize> image{};
    EXPECT_EQ(WriteCustomColorSlot(channel, kCustomColorSlots, 122, image), kNothingDone);
    EXPECT_EQ(ReadCustomColorSlot(channel, -1, 122, &image), kNothingDone);
    EXPECT_EQ(keyboard->CommandsReceived(), before);  // nothing was sent

    ASSERT_EQ(WriteKeyLayer(channel, KeyLayer::Second, 0, layer), kDone);
    EXPECT_EQ(keyboard->RegionBytes("fnkeys"), layer);
    image.fill(0);
    image[0] = 7;
    image[365] = 9;
    image[366] = 5;  // past key count x 3: not sent
    ASSERT_EQ(WriteCustomColorSlot(channel, 3, 122, image), kDone);
    const std::vector<uint8_t> colours = keyboard->RegionBytes("colors");
    EXPECT_EQ(colours[3 * 384], 7);
    EXPECT_EQ(colours[3 * 384 + 365], 9);
    EXPECT_EQ(colours[3 * 384 + 366], 0);
    std::array<uint8_t, kCustomColorImageSize> back{};
    ASSERT_EQ(ReadCustomColorSlot(channel, 3, 122, &back), kDone);
    EXPECT_EQ(back[365], 9);
    EXPECT_EQ(CustomColorLength(170), kCustomColorImageSize);  // the image limits the length
}

INSTANTIATE_TEST_SUITE_P(CableAndReceiver, KeyboardProtocolTest, ::testing::Bool());

// --- Light writer ------------------------------------------------------------------

namespace {

// A sender that holds each call until released.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    int released = 0;
    int calls = 0;
    std::vector<std::vector<uint8_t>> frames;
    int Send(std::span<const uint8_t> f) {
        std::unique_lock lock(m);
        frames.emplace_back(f.begin(), f.end());
        const int call = ++calls;
        cv.notify_all();
        cv.wait(lock, [&] { return released >= call; });
        return 1;
    }
    void WaitCalls(int n) {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls >= n; });
    }
    void Release() {
        std::lock_guard lock(m);
        ++released;
        cv.notify_all();
    }
};

}  // namespace

TEST(KeyboardLightWriter, SendsTheNewestFrameWithoutAQueueAndNeverHoldsTheCaller) {
    Gate gate;
    KeyboardLightWriter writer;
    ASSERT_TRUE(writer.Start([&](std::span<const uint8_t> f) { return gate.Send(f); }, {}));
    const uint8_t f1[] = {1}, f2[] = {2}, f3[] = {3}, f4[] = {4};
    writer.OfferFrame(f1);
    gate.WaitCalls(1);
    EXPECT_TRUE(writer.IsSendingFrame());
    // The first frame is still being sent: these return at once and only
    // the newest of them will follow.
    writer.OfferFrame(f2);
    writer.OfferFrame(f3);
    writer.OfferFrame(f4);
    gate.Release();
    gate.WaitCalls(2);
    gate.Release();
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(gate.frames, (std::vector<std::vector<uint8_t>>{{1}, {4}}));
    EXPECT_EQ(writer.FramesSent(), 2u);
    EXPECT_FALSE(writer.IsSendingFrame());
}

TEST(KeyboardLightWriter, BacksOffOnItsOwnThreadAfterAFailure) {
    using Clock = std::chrono::steady_clock;
    std::mutex m;
    std::vector<Clock::time_point> calls;
    std::vector<std::thread::id> threads;
    KeyboardLightWriter writer;
    ASSERT_TRUE(writer.Start(
        [&](std::span<const uint8_t>) {
            std::lock_guard lock(m);
            calls.push_back(Clock::now());
            threads.push_back(std::this_thread::get_id());
            return -1;  // the keyboard is gone
        },
        {}));
    const uint8_t f[] = {1};
    writer.OfferFrame(f);
    ASSERT_TRUE(kbtest::SpinUntil([&] { return writer.FramesFailed() >= 1; }));
    writer.OfferFrame(f);  // offered during the back-off: returns at once
    ASSERT_TRUE(kbtest::SpinUntil([&] { return writer.FramesFailed() >= 2; }));
    std::lock_guard lock(m);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GE(calls[1] - calls[0], KeyboardLightWriter::kBackOff);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_GE(writer.BackOffs(), 1u);
}

TEST(KeyboardLightWriter, FailedColoursAreTriedAgainThenGivenUp) {
    std::atomic<int> attempts{0};
    std::atomic<int> result{-102};
    KeyboardLightWriter writer;
    ASSERT_TRUE(writer.Start({}, [&](int slot, const KeyboardLightWriter::ColorImage& image) {
        EXPECT_EQ(slot, 2);
        EXPECT_EQ(image[0], 42);
        ++attempts;
        return result.load();
    }));
    KeyboardLightWriter::ColorImage image{};
    image[0] = 42;
    writer.OfferSlotColors(2, image);
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(attempts.load(), KeyboardLightWriter::kSlotAttempts);
    EXPECT_EQ(writer.SlotWrites(), 0u);
    // Nothing to send to (result 0): dropped at once, no back-off.
    result = 0;
    const uint64_t backOffs = writer.BackOffs();
    writer.OfferSlotColors(2, image);
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(attempts.load(), KeyboardLightWriter::kSlotAttempts + 1);
    EXPECT_EQ(writer.BackOffs(), backOffs);
}

TEST(KeyboardLightEngineCodes, AKeyCodeNoMappedKeyHasTriggersNothing) {
    // Key 3 sits at position 7; every other key is not on the keyboard (255).
    light::KeyboardLightEngine e;
    light::LightState s;
    s.effect = 7;
    s.brightness = 4;
    e.ChangeEffect(s);
    std::vector<uint8_t> map(170, light::KeyboardLightEngine::kNoDevicePosition);
    map[3] = 7;
    e.SetKeyPositionMap(map);
    e.TriggerKeyByCode(0xFF, 1);
    e.TriggerKeyByCode(8, 1);
    for (int k = 0; k < 170; ++k)
        ASSERT_EQ(e.KeyLevel(k), 0) << k;
    e.TriggerKeyByCode(7, 1);
    EXPECT_EQ(e.KeyLevel(3), 255);
}
