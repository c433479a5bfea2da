/*
 * Exercises the simulated device firmwares directly, without a bus. Each test builds command
 * reports with the local Command helper, feeds them to HandleCommand, and checks the answer report
 * or the region bytes behind it. The first test fixes the envelope every answer keeps: byte 0 is
 * 0x04, byte 3 echoes the command, bytes 1–2 hold the checksum and byte 7 the status. The later
 * tests check each model's memory layout: the mouse information block, settings, key rows and DPI
 * stages; the keyboard tables and colour slots; the mousepad status and memory; headset LED output
 * reports; and the text dump.
 */
#include "hid/Commands.h"
#include "sim/Firmwares.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a command report with hid::BuildCommandReport into a value-initialised report, so every
// byte the encoder leaves alone is zero, which the strict unused-byte checks below rely on. An
// empty data vector is passed as a null pointer with size zero, so reads carry no payload.
sim::Report Command(uint8_t id, uint8_t length, uint16_t address,
                    const std::vector<uint8_t>& data = {}) {
    sim::Report r{};
    hid::BuildCommandReport(r.data(), id, length, address, data.empty() ? nullptr : data.data(),
                            data.size());
    return r;
}

}  // namespace

TEST(Firmware, ChecksEveryCommandStrictly) {
    sim::MouseFirmware fw;
    struct Case {
        const char* what;
        sim::Report command;
        uint8_t status;
    };
    // Flipping one bit of byte 1 breaks the stored checksum while the rest stays valid, so only
    // the checksum check can fail. This case expects status 0xFE, unlike the 0xFF of every other
    // rejection.
    sim::Report badChecksum = Command(0x05, 1, 0);
    badChecksum[1] ^= 1;
    // Byte 0 is overwritten without resealing. Still, the case expects 0xFF rather than the
    // checksum status 0xFE, so a wrong report id is told apart from a bad checksum.
    sim::Report badId = Command(0x05, 1, 0);
    badId[0] = 0x05;
    // Bytes a command does not use must be zero; the checksum still fits.
    auto withByte = [](sim::Report r, size_t at, uint8_t value) {
        // The report is taken by value, one byte is set, and FinishReport reseals it, so the stray
        // byte is the only fault left.
        r[at] = value;
        sim::FirmwareEmulator::FinishReport(r);
        return r;
    };
    // Length is accepted only from 1 to 56. A 5-byte read at 635 ends exactly at 640 and passes,
    // while a 10-byte read there would run 5 bytes past and fails, so reads of command 0x05 reach
    // addresses 0 to 639.
    const Case cases[] = {
        {"ok", Command(0x05, 1, 0), 0x00},
        {"checksum", badChecksum, 0xFE},
        {"report id", badId, 0xFF},
        {"length > 56", Command(0x05, 57, 0), 0xFF},
        {"length 0", Command(0x05, 0, 0), 0xFF},
        {"past the end", Command(0x05, 10, 635), 0xFF},
        {"last byte", Command(0x05, 5, 635), 0x00},
        {"unknown id", Command(0x33, 1, 0), 0xFF},
        {"keyboard-only id", Command(0x1B, 4, 0), 0xFF},
        {"begin with data", Command(0x01, 2, 0), 0xFF},
        {"key table profile 1", Command(0x09, 3, 512, {1, 2, 3}), 0xFF},
        {"status byte set", withByte(Command(0x05, 1, 0), 7, 1), 0xFF},
        {"data in a read", withByte(Command(0x05, 1, 0), 8, 1), 0xFF},
        {"data past a write's length", withByte(Command(0x06, 2, 0, {1, 2}), 10, 3), 0xFF},
        {"write's last byte", withByte(Command(0x06, 2, 0, {1, 2}), 9, 3), 0x00},
        {"data in begin access", withByte(Command(0x01, 0, 0), 63, 1), 0xFF},
    };
    // Every answer, accepted or rejected, must keep the envelope. Byte 3 matches the command's
    // byte 3, and bytes 1–2 are a little-endian checksum that CommandChecksum recomputes over the
    // answer itself.
    for (const Case& c : cases) {
        const sim::Report a = fw.HandleCommand(c.command.data());
        EXPECT_EQ(a[7], c.status) << c.what;
        EXPECT_EQ(a[0], 0x04) << c.what;
        EXPECT_EQ(a[3], c.command[3]) << c.what;
        EXPECT_EQ(a[1] | a[2] << 8, hid::CommandChecksum(a.data())) << c.what;
    }
}

TEST(Firmware, InformationBlockIsReadOnly) {
    sim::MouseFirmware fw;
    // Snapshot of the whole region, compared after all the attempts.
    const std::vector<uint8_t> before = fw.Region("info")->bytes;
    // A read command carrying data, and every write command of the mouse
    // aimed at the block's addresses: none of them changes it.
    EXPECT_EQ(fw.HandleCommand(Command(0x03, 4, 0, {9, 9, 9, 9}).data())[7], 0xFF);
    // These writes' answers are not checked; only the unchanged region matters.
    for (uint8_t id : {0x06, 0x09, 0x15, 0x17})
        fw.HandleCommand(Command(id, 4, 0, {9, 9, 9, 9}).data());
    EXPECT_EQ(fw.Region("info")->bytes, before);
    // A fresh 34-byte read still gives 11 at data offset 5, which is the keyCount of the next
    // test, since answer data starts at byte 8.
    EXPECT_EQ(fw.HandleCommand(Command(0x03, 34, 0).data())[8 + 5], 11);
}

TEST(Firmware, MouseInformationBlockAndSettings) {
    sim::MouseFirmware fw;
    sim::Report a = fw.HandleCommand(Command(0x03, 34, 0).data());
    // Decode starts at byte 8, where the answer's data begins.
    const auto info = hid::DeviceInfoBlock::Decode(a.data() + 8);
    EXPECT_EQ(info.keyCount, 11);
    EXPECT_EQ(info.sensorId, 0x3325);
    EXPECT_EQ(info.dpiStep, 100);
    EXPECT_EQ(info.dpiMin, 200);
    EXPECT_EQ(info.dpiMaxIndex, 148);
    // Macro memory is counted in 128-byte units, so 2048 bytes means 16 units.
    EXPECT_EQ(info.macroMemoryUnits * 128, 2048);
    // Write a settings byte of block 2, read it back; address 0 is the profile.
    a = fw.HandleCommand(Command(0x06, 2, 2 * 128 + 12, {4, 9}).data());
    EXPECT_EQ(a[7], 0);
    a = fw.HandleCommand(Command(0x05, 2, 2 * 128 + 12).data());
    EXPECT_EQ(a[8], 4);
    EXPECT_EQ(a[9], 9);
    // Byte 0 reads as the current profile: 0 at start, then 1 once NextProfile has returned 1.
    EXPECT_EQ(fw.HandleCommand(Command(0x05, 1, 0).data())[8], 0);
    EXPECT_EQ(fw.NextProfile(), 1);
    EXPECT_EQ(fw.HandleCommand(Command(0x05, 1, 0).data())[8], 1);
}

TEST(Firmware, MouseKeysMatchTheUiKeyRows) {
    sim::MouseFirmware fw;
    // 33 bytes from address 0 are 11 positions of 3 bytes, one per key of the 11 the information
    // block counts.
    const sim::Report a = fw.HandleCommand(Command(0x07, 33, 0).data());
    EXPECT_EQ(a[8], 0x10);
    EXPECT_EQ(a[9], 0x01);
    // Position 5 holds UI key 8 (0xA0 0x1B).
    EXPECT_EQ(a[8 + 15], 0xA0);
    EXPECT_EQ(a[8 + 16], 0x1B);
}

TEST(Firmware, DpiButtonSkipsDisabledStages) {
    sim::MouseFirmware fw;
    // Disable stage 2 of profile 0 (stage records start at byte 14).
    fw.HandleCommand(Command(0x06, 1, 14 + 2 * 9, {0}).data());
    // From stage 1 the button skips the disabled stage 2 and lands on 3, then 4, then wraps back
    // to 0.
    EXPECT_EQ(fw.NextDpiStage(), 3);  // from stage 1
    EXPECT_EQ(fw.NextDpiStage(), 4);
    EXPECT_EQ(fw.NextDpiStage(), 0);
}

TEST(Firmware, KeyboardTablesLedMapAndColourSlots) {
    sim::KeyboardFirmware fw;
    sim::Report a = fw.HandleCommand(Command(0x03, 34, 0).data());
    // The keyboard block gives 122 keys at data offset 5 and the little-endian word 0x0105 at
    // offsets 1–2.
    EXPECT_EQ(a[8 + 5], 122);
    EXPECT_EQ(a[8 + 1] | a[8 + 2] << 8, 0x0105);
    // UI key 22 ("1", usage 0x1E) sits at device position 19 (three gaps before it).
    EXPECT_EQ(sim::KeyboardFirmware::DevicePositionOfUiKey(22), 19);
    // A UI key with no device position maps to -1.
    EXPECT_EQ(sim::KeyboardFirmware::DevicePositionOfUiKey(18), -1);
    // Key positions are 3 bytes wide, so position 19 starts at address 57, and its third byte
    // holds the usage 0x1E.
    a = fw.HandleCommand(Command(0x07, 3, 19 * 3).data());
    EXPECT_EQ(a[8], 0x20);
    EXPECT_EQ(a[10], 0x1E);
    // The first LED map entry is 121, the last index of the 122 keys, because LEDs run in reverse
    // key order.
    a = fw.HandleCommand(Command(0x1B, 2, 0).data());
    EXPECT_EQ(a[8], 121);  // LEDs in reverse key order
    // Slot 3 of the colours, last bytes; slot 4 does not exist.
    EXPECT_EQ(fw.HandleCommand(Command(0x0B, 3, 3 * 384 + 381, {1, 2, 3}).data())[7], 0);
    EXPECT_EQ(fw.HandleCommand(Command(0x0A, 3, 4 * 384).data())[7], 0xFF);
    // Reading the same three bytes back gives 3 at answer byte 10, the third byte written.
    EXPECT_EQ(fw.HandleCommand(Command(0x0A, 3, 3 * 384 + 381).data())[10], 3);
    EXPECT_EQ(fw.HandleCommand(Command(0x27, 3, 0, {1, 2, 3}).data())[7], 0);
    // A full 56-byte write of command 0x12 lands in the frame region, whose index 55 then holds 7.
    EXPECT_EQ(fw.HandleCommand(Command(0x12, 56, 0, std::vector<uint8_t>(56, 7)).data())[7], 0);
    EXPECT_EQ(fw.Region("frame")->bytes[55], 7);
}

TEST(Firmware, StatusMemoryAndHeadsetLeds) {
    sim::MousepadFirmware pad;
    // A level of 120 tests the clamp; the second value, 1, reads back at status byte 1.
    pad.SetBattery(120, 1);
    pad.SetPhoneOnPad(2);
    // The status read returns the level at byte 8, the second SetBattery value at byte 9, and the
    // phone-on-pad value at data offset 5.
    sim::Report a = pad.HandleCommand(Command(0x1A, 6, 0).data());
    EXPECT_EQ(a[8], 100);  // clamped
    EXPECT_EQ(a[9], 1);
    EXPECT_EQ(a[13], 2);
    // Status reads keep the 56-byte length limit.
    EXPECT_EQ(pad.HandleCommand(Command(0x1A, 57, 0).data())[7], 0xFF);
    // Read at p x 48, written at n x 64: both inside the memory.
    EXPECT_EQ(pad.HandleCommand(Command(0x05, 48, 4 * 48).data())[7], 0);
    EXPECT_EQ(pad.HandleCommand(Command(0x06, 21, 4 * 64, std::vector<uint8_t>(21, 1)).data())[7],
              0);

    sim::HeadsetFirmware headset;
    // The first three bytes are a header the headset accepts, followed by 0 and then the values 1
    // to 7; the remaining bytes are zero.
    uint8_t led[17] = {0xFF, 0x44, 0xAD, 0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_TRUE(headset.HandleOutputReport(led, 17));
    // Value 7 lands at index (6 + 3) * 7 + 6 = 69 of the leds region.
    EXPECT_EQ(headset.Region("leds")->bytes[(6 + 3) * 7 + 6], 7);
    // Changing the third header byte makes the headset refuse the report. So does a report one
    // byte short of 17.
    led[2] = 0xB0;
    EXPECT_FALSE(headset.HandleOutputReport(led, 17));
    EXPECT_FALSE(headset.HandleOutputReport(led, 16));
}

TEST(Firmware, DumpShowsRegionsInHex) {
    sim::MousepadFirmware pad;
    // 0x2A shows as "2a" at offset 0000 of the status section. Each region dumps as "[name] N
    // bytes" followed by lines of a four-digit offset and lowercase hex bytes.
    pad.SetBattery(0x2A, 0);
    const QString dump = pad.Dump();
    EXPECT_TRUE(dump.contains("[status] 64 bytes\n0000: 2a 00"));
    EXPECT_TRUE(dump.contains("[settings] 320 bytes"));
}
