// The mouse's bytes: settings block layout, DPI scale, event images, key
// map and the command groups against the virtual mouse.
#include "DeviceTestSupport.h"
#include "devices/DeviceContract.h"
#include "devices/mouse/DpiScale.h"
#include "devices/EventImage.h"
#include "devices/mouse/MouseKeyMap.h"
#include "devices/mouse/MouseProtocol.h"
#include "devices/mouse/MouseSettingsBlock.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace devices::mouse;

namespace {

// Every field set to a value of its own; bytes written from the block's
// table by hand, not from the code or the emulator.
MouseSettingsBlock SampleBlock() {
    // Stages 1 and 3 keep their default, all-zero values, which the sample bytes show as nine
    // zeros each.
    MouseSettingsBlock b;
    b.activeProfile = 2;
    b.effectId = 5;
    b.brightness = 3;
    b.inverseSpeed = 1;
    b.direction = 1;
    b.colourful = 1;
    b.red = 0x11;
    b.green = 0x22;
    b.blue = 0x33;
    b.reportRate = 4;
    b.currentDpiStage = 2;
    b.stages[0] = {1, 0, 0x0102, 0x0304, 0xA1, 0xA2, 0xA3};
    b.stages[2] = {0, 0, 0x0030, 0x0030, 0, 0, 0xFF};
    b.stages[4] = {1, 1, 0x0095, 0x0096, 4, 5, 6};
    b.screenFlag = 1;
    b.screenWidth = 2560;
    b.screenHeight = 1440;
    b.correctMinSq = 8;
    b.correctPixThresh = 4;
    return b;
}

// The block is 71 bytes. Each DPI stage takes 9 bytes: two flag bytes, then X and Y as
// little-endian 16-bit values, then red, green and blue. So 0x0102 is stored as 02 01, width 2560
// (0x0A00) as 00 0A, and height 1440 (0x05A0) as A0 05.
const SettingsBytes kSampleBytes = {
    0x02,                                                  // 0 active profile
    0x05, 0x03, 0x01, 0x01, 0x01, 0x11, 0x22, 0x33,        // 1..8 light
    0x00, 0x00,                                            // 9, 10
    0x04, 0x02, 0x00,                                      // 11 rate, 12 stage, 13
    0x01, 0x00, 0x02, 0x01, 0x04, 0x03, 0xA1, 0xA2, 0xA3,  // 14 stage 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 23 stage 1
    0x00, 0x00, 0x30, 0x00, 0x30, 0x00, 0x00, 0x00, 0xFF,  // 32 stage 2
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 41 stage 3
    0x01, 0x01, 0x95, 0x00, 0x96, 0x00, 0x04, 0x05, 0x06,  // 50 stage 4
    0x01,                                                  // 59 flag
    0x00, 0x0A, 0xA0, 0x05,                                // 60 width, 62 height
    0x08, 0x04,                                            // 64 min sq, 65 pix thresh
    0x00, 0x00, 0x00, 0x00, 0x00,                          // 66..70
};

}  // namespace

// Byte 10 and byte 68 belong to no field. They still survive Decode followed by Encode, so the
// block carries bytes it does not interpret.
TEST(MouseSettingsBlock, EncodesAndDecodesTheTabledLayout) {
    EXPECT_EQ(SampleBlock().Encode(), kSampleBytes);
    EXPECT_EQ(MouseSettingsBlock::Decode(kSampleBytes), SampleBlock());
    // Unknown bytes survive a round trip too.
    SettingsBytes odd = kSampleBytes;
    odd[10] = 0x7E;
    odd[68] = 0x5A;
    EXPECT_EQ(MouseSettingsBlock::Decode(odd).Encode(), odd);
}

// Only one byte changes from the in-range sample, so any field named must be that byte's field.
// The value 5 is out of range for all four fields; 4 is still accepted for brightness and DPI
// stage, and nullptr means no field is out of range.
TEST(MouseSettingsBlock, NamesTheFirstFieldOutOfRange) {
    struct Case {
        std::size_t byte;
        uint8_t value;
        const char* field;
    } cases[] = {{2, 5, "brightness"}, {3, 5, "speed"}, {11, 5, "report rate"},
                 {12, 5, "DPI stage"}, {2, 4, nullptr}, {12, 4, nullptr}};
    for (const Case& c : cases) {
        SettingsBytes bytes = kSampleBytes;
        bytes[c.byte] = c.value;
        const char* field = MouseSettingsBlock::Decode(bytes).FirstOutOfRangeField();
        if (c.field)
            EXPECT_STREQ(field, c.field) << c.byte;
        else
            EXPECT_EQ(field, nullptr) << c.byte;
    }
}

// Up to index 48 both sensors step by 100 from the minimum of 200, so index 48 is 5000. Past 48,
// sensor 0x3325 steps by 200: index 49 is 5200 and index 148 is 5000 + 100 × 200 = 25000. The
// other sensor keeps 100, so 49 is 5100 and 148 is 15000. Indexes outside 0 to 148 are clamped.
TEST(DpiScale, ConvertsIndexesBothWaysOnBothSensors) {
    const DpiScale extended{0x3325, 100, 148, 200};
    const DpiScale plain{0x1234, 100, 148, 200};
    struct Case {
        const DpiScale& scale;
        int index;
        int dpi;
    } cases[] = {{extended, 0, 200},     {extended, 48, 5000},   {extended, 49, 5200},
                 {extended, 148, 25000}, {extended, 500, 25000}, {extended, -3, 200},
                 {plain, 49, 5100},      {plain, 148, 15000}};
    for (const Case& c : cases)
        EXPECT_EQ(c.scale.DpiOfIndex(c.index), c.dpi) << c.index;

    // Typed text rounds down to an index: on the extended scale, 5100 lies halfway between 48 and
    // 49 and gives 48, and 5399 gives 49. Empty, non-numeric, negative or below-minimum text gives
    // 0, and anything above the top gives 148. A leading space is accepted, so " 4900" gives 47.
    struct Typed {
        const DpiScale& scale;
        const char* text;
        int index;
    } typed[] = {{extended, "", 0},        {extended, "50", 0},      {extended, "5000", 48},
                 {extended, "5100", 48},   {extended, "5200", 49},   {extended, "5399", 49},
                 {extended, "25000", 148}, {extended, "99999", 148}, {extended, "abc", 0},
                 {extended, " 4900", 47},  {extended, "-7", 0},      {plain, "5100", 49},
                 {plain, "15001", 148}};
    for (const Typed& t : typed)
        EXPECT_EQ(t.scale.IndexOfText(QString::fromLatin1(t.text)), t.index) << t.text;

    // The band starts at 48 x step + minimum, wherever that is.
    const DpiScale coarse{0x3325, 50, 100, 100};
    EXPECT_EQ(coarse.DpiOfIndex(48), 2500);
    EXPECT_EQ(coarse.DpiOfIndex(49), 2700);
    EXPECT_EQ(coarse.IndexOfText("2700"), 49);
}

// A zero step must not cause a division. The plain scale then gives the minimum for every index
// and 0 for any text.
TEST(DpiScale, AStepOfZeroNeverDivides) {
    const DpiScale flat{0x1234, 0, 10, 400};
    EXPECT_EQ(flat.DpiOfIndex(5), 400);
    EXPECT_EQ(flat.IndexOfText("3000"), 0);
    const DpiScale flatBand{0x3325, 0, 100, 400};
    // In the band, the zero step is not used to divide: (1000 - 400) / 200 = 3 steps above index
    // 48.
    EXPECT_EQ(flatBand.IndexOfText("1000"), 51);  // 48 + 600 / 200
}

TEST(EventImage, LaysOutHeaderOffsetsAndEvents) {
    const profiles::MacroEventRecord a{0x34, 0x12, 0x81, 0x04};
    const profiles::MacroEventRecord b{0x00, 0x00, 0x01, 0x04};
    const std::vector<EventList> records = {{a, b}, {}};
    // 36 bytes: a 16-byte header, 2 bytes of offset per list, then for each list a 4-byte event
    // count and 4 bytes per event.
    ASSERT_EQ(EventImageSize(records), 16u + 6 * 2 + 4 * 2);
    const auto image = BuildEventImage(records);
    ASSERT_TRUE(image);
    // The header starts AA 55, followed by the total size 36 and the list count 2, both
    // little-endian. List 0 starts right after the header and offsets at byte 20; list 1 follows
    // its two events at byte 32. Event bytes are copied in record order.
    const std::vector<uint8_t> expected = {
        0xAA, 0x55, 36, 0, 2,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0,  // header
        20,   0,    32, 0,                                                        // offsets
        2,    0,    0,  0, 0x34, 0x12, 0x81, 0x04, 0, 0, 0x01, 0x04,              // record 0
        0,    0,    0,  0,  // record 1: no events
    };
    EXPECT_EQ(*image, expected);
    // A size that does not fit 16 bits is refused.
    EXPECT_FALSE(BuildEventImage({EventList(16400, a)}));
}

TEST(MouseKeyMap, MatchesDefaultsAndKeepsAStoredMapAfterARemap) {
    devtest::UserFolder folder;
    const QString path = folder.Path() + kKeyMapFileName;
    // The mouse's own order: the DPI key (page key 8) sits at position 5.
    std::vector<uint8_t> table;
    // Each default action is 3 bytes, so the table holds 33 bytes. Page key 8 is placed at
    // position 5, which shifts keys 5 to 7 to positions 6 to 8.
    const int order[11] = {0, 1, 2, 3, 4, 8, 5, 6, 7, 9, 10};
    for (int key : order)
        for (uint8_t b : DefaultKeyActions()[std::size_t(key)])
            table.push_back(b);
    const KeyPositions expected = {0, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10};
    // The result lists, for each page key, the position where its default action was found.
    EXPECT_EQ(MatchKeyPositions(table), expected);

    KeyMapSource source{};
    // A complete match is reported as Matched and stored at path, which is why LoadKeyMap then
    // returns the same map.
    EXPECT_EQ(ResolveKeyMap(table, 11, path, &source), expected);
    EXPECT_EQ(source, KeyMapSource::Matched);
    EXPECT_EQ(LoadKeyMap(path, 11), expected);

    // Page key 3 now does a left click: its default is gone from the table.
    table[9] = 0x10;
    table[10] = 0x01;
    EXPECT_FALSE(IsCompleteKeyMap(MatchKeyPositions(table)));
    EXPECT_EQ(ResolveKeyMap(table, 11, path, &source), expected);
    EXPECT_EQ(source, KeyMapSource::Stored);

    // Without a stored map the unknown key stays unknown.
    QFile::remove(path);
    // With no stored map, the partial match is returned, its unmatched key marked kNoKeyPosition.
    // It is not saved to disk.
    const KeyPositions partial = ResolveKeyMap(table, 11, path, &source);
    EXPECT_EQ(source, KeyMapSource::Partial);
    EXPECT_EQ(partial[3], kNoKeyPosition);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(MouseKeyMap, RefusesStoredMapsThatDoNotFitTheMouse) {
    devtest::UserFolder folder;
    const QString path = folder.Path() + kKeyMapFileName;
    const KeyPositions good = {0, 1, 2, 3, 4, 6, 7, 8, 5, 9, 10};
    // SaveKeyMap writes whatever it is given. It is LoadKeyMap that refuses a different key count,
    // a position used twice, or a position not below the key count; it accepts kNoKeyPosition
    // entries.
    ASSERT_TRUE(SaveKeyMap(path, good, 11));
    EXPECT_TRUE(LoadKeyMap(path, 12).empty());  // another key count
    KeyPositions twice = good;
    twice[1] = 0;
    ASSERT_TRUE(SaveKeyMap(path, twice, 11));
    EXPECT_TRUE(LoadKeyMap(path, 11).empty());
    KeyPositions outside = good;
    outside[1] = 11;
    ASSERT_TRUE(SaveKeyMap(path, outside, 11));
    EXPECT_TRUE(LoadKeyMap(path, 11).empty());
    KeyPositions missing = good;
    missing[1] = kNoKeyPosition;
    ASSERT_TRUE(SaveKeyMap(path, missing, 11));
    EXPECT_EQ(LoadKeyMap(path, 11), missing);
}

// --- Command groups against the virtual mouse ------------------------------

namespace {

class MouseProtocolTest : public ::testing::Test {
protected:
    // The channel is opened on the cable as a wired link, and the trace is attached last, so only
    // the test's own commands are recorded.
    void SetUp() override {
        mouse = bus->Device(sim::DeviceKind::Mouse);
        ASSERT_EQ(channel.OpenInterface(devtest::kMouseCable, false), 1);
        channel.SetConnectionType(hid::kConnectionWired);
        channel.SetOpened(true);
        trace.Attach(channel);
    }
    sim::ScopedBus bus{sim::CreateBus({sim::Model::Mouse, sim::Model::MouseReceiver})};
    sim::VirtualDevice* mouse = nullptr;
    hid::CommandChannel channel;
    devtest::CommandTrace trace;
};

}  // namespace

TEST_F(MouseProtocolTest, ConnectionReadIsOneAccessGroup) {
    MouseInformation info;
    std::vector<uint8_t> table;
    ASSERT_EQ(ReadInformationAndKeys(channel, &info, &table), kDone);
    EXPECT_EQ(info.fields.keyCount, 11);
    EXPECT_EQ(info.fields.sensorId, 0x3325);
    EXPECT_EQ(channel.BlockLength(), 33);
    EXPECT_EQ(table, mouse->RegionBytes("keys"));
    // 0x01 opens the access and 0x02 ends it, with both reads in between. The block length of 33
    // is 11 keys of 3 bytes each.
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x02}));
}

TEST_F(MouseProtocolTest, EveryFailingGroupStillEndsItsAccess) {
    MouseInformation info;
    std::vector<uint8_t> table = {1, 2, 3};
    // DPI step 0: the information block is refused as a whole.
    ASSERT_TRUE(mouse->SetRegionBytes("info", 11, {0}));
    EXPECT_EQ(ReadInformationAndKeys(channel, &info, &table), kBadDeviceValue);
    EXPECT_EQ(table, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x01, 0x03, 0x02}));
    // One key more than the key memory holds: the key read fails.
    ASSERT_TRUE(mouse->SetRegionBytes("info", 11, {100}));
    // Byte 11 is restored to a non-zero step so that the information read passes, and info byte 5
    // then raises the key count to 12.
    ASSERT_TRUE(mouse->SetRegionBytes("info", 5, {12}));
    EXPECT_EQ(ReadInformationAndKeys(channel, &info, &table), hid::kResultStatusFF);
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x01, 0x03, 0x07, 0x02}));
    // A block outside the settings memory.
    EXPECT_EQ(WriteSettingsBlock(channel, 5, SettingsBytes{}), hid::kResultStatusFF);
    EXPECT_EQ(trace.Take(), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
    // A key table of profile 1 is refused before anything is sent.
    channel.SetBlockLength(33);
    // The profile is checked before the access is opened, so nothing is sent at all.
    EXPECT_EQ(WriteKeyTable(channel, 1, std::vector<uint8_t>(33)), hid::kResultBadProfile);
    EXPECT_TRUE(trace.Take().empty());
}

TEST_F(MouseProtocolTest, SettingsRoundTripAndOutOfRangeAnswers) {
    SettingsBytes block = kSampleBytes;
    ASSERT_EQ(WriteSettingsBlock(channel, 1, block), kDone);
    const auto memory = mouse->RegionBytes("settings");
    // The block of profile 1 lands at byte 128 of the settings memory.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), memory.begin() + 128));

    // Byte 0 of the settings memory names the active profile, which decides which block
    // ReadActiveSettings reads.
    ASSERT_TRUE(mouse->SetRegionBytes("settings", 0, {1}));  // active profile 1
    int profile = -1;
    SettingsBytes read{};
    ASSERT_EQ(ReadActiveSettings(channel, &profile, &read), kDone);
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(read, block);

    const char* bad = nullptr;
    // Byte 12 of profile 1's block is its DPI stage, so 9 is out of range.
    ASSERT_TRUE(mouse->SetRegionBytes("settings", 128 + 12, {9}));
    EXPECT_EQ(ReadActiveSettings(channel, &profile, &read, &bad), kBadDeviceValue);
    EXPECT_STREQ(bad, "DPI stage");
    ASSERT_TRUE(mouse->SetRegionBytes("settings", 0, {16}));
    EXPECT_EQ(ReadActiveSettings(channel, &profile, &read, &bad), kBadDeviceValue);
    EXPECT_STREQ(bad, "active profile");
    // On failure, the profile output keeps the value of the last good read.
    EXPECT_EQ(profile, 1);  // untouched
}

TEST_F(MouseProtocolTest, AbsentMouseBehindTheReceiverGetsNothingSent) {
    hid::CommandChannel wireless;
    ASSERT_EQ(wireless.OpenInterface(devtest::kMouseReceiver, true), 1);
    wireless.SetConnectionType(hid::kConnectionWireless);
    wireless.SetOpened(true);
    // Over the receiver, presence is asked of the mouse and follows its power. The cable answers
    // from the channel alone, so it becomes false only once the channel is no longer opened.
    EXPECT_TRUE(IsMousePresent(wireless));
    mouse->SetPoweredOn(false);
    EXPECT_FALSE(IsMousePresent(wireless));
    EXPECT_TRUE(IsMousePresent(channel));  // the cable needs no query
    channel.SetOpened(false);
    EXPECT_FALSE(IsMousePresent(channel));
}
