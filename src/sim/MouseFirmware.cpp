/*
 * Builds the emulated mouse firmware by writing its info fields, filling four regions (settings,
 * keys, macro, shoot) with defaults and binding command ids to region reads and writes. The
 * settings region holds five 128-byte profile blocks, each with five 9-byte DPI stage records.
 * NextDpiStage edits the active profile's block in place and reports the change through onWrite,
 * as a write command would.
 */
#include "sim/Firmwares.h"

namespace sim {

namespace {

// Default actions that identify the mouse keys, in device position order.
constexpr uint8_t kMouseKeys[MouseFirmware::kKeyCount][3] = {
    {0x10, 0x01, 0}, {0x10, 0x02, 0},    {0x10, 0x04, 0},    {0x10, 0x10, 0},
    {0x10, 0x08, 0}, {0xA0, 0x1B, 0},    {0x13, 0x01, 0},    {0x13, 0x02, 0},
    {0x13, 0x03, 0}, {0x16, 0x90, 0x01}, {0x14, 0x78, 0x02},
};

// Size of one profile's block in "settings"; profile p starts at byte p * 128.
constexpr size_t kStride = 128;
constexpr size_t kBlock = 71;
// The five stages take 45 bytes, offsets 14 to 58, so b[59] is the first byte after the last
// stage.
constexpr size_t kStages = 14;  // five 9-byte DPI stages from here

}  // namespace

MouseFirmware::MouseFirmware() {
    profiles_ = 5;
    SetInfoByte(5, kKeyCount);
    SetInfoByte(6, 16);  // 2048 bytes of macro memory
    SetInfoWord(9, 0x3325);
    SetInfoByte(11, 100);
    SetInfoWord(12, 148);
    SetInfoWord(14, 200);

    // 5 profiles x 128 = 640 bytes, zero-filled apart from the fields set below.
    auto& settings = AddRegion("settings", kStride * 5).bytes;
    // Each value is stored little-endian in stage bytes 2-3 and copied to bytes 4-5; for example,
    // 55 becomes st[2] = 55 and st[3] = 0.
    const uint16_t stageIndexes[5] = {2, 6, 14, 30, 55};  // 400 ... 6400 DPI
    const uint8_t colors[5][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    for (size_t p = 0; p < 5; ++p) {
        uint8_t* b = settings.data() + p * kStride;
        b[1] = 1;  // effect id
        b[2] = 4;  // brightness
        b[3] = 2;  // 4 - speed
        b[5] = 1;  // colourful
        b[6] = 255;
        b[11] = 3;  // report rate index
        b[12] = 1;  // current DPI stage
        for (size_t s = 0; s < 5; ++s) {
            uint8_t* st = b + kStages + s * 9;
            // A nonzero first byte marks the stage as usable; NextDpiStage skips stages whose
            // first byte is zero.
            st[0] = 1;
            st[2] = uint8_t(stageIndexes[s]);
            st[3] = uint8_t(stageIndexes[s] >> 8);
            st[4] = st[2];
            st[5] = st[3];
            st[6] = colors[s][0];
            st[7] = colors[s][1];
            st[8] = colors[s][2];
        }
        b[59] = 1;
    }
    // The active profile is byte 0 of the region, which is also byte 0 of profile 0's block; the
    // loop never writes b[0].
    settings[0] = 0;  // active profile

    // Three bytes per key, copied in order from kMouseKeys.
    auto& keys = AddRegion("keys", kKeyCount * 3).bytes;
    for (int k = 0; k < kKeyCount; ++k)
        for (int i = 0; i < 3; ++i)
            keys[size_t(k) * 3 + i] = kMouseKeys[k][i];
    // 16 blocks of 128 bytes, the same 2048 bytes that info byte 6 announces.
    AddRegion("macro", 16 * 128);
    // Four guns of 180 events: 16 + 4 x 2 + 4 x (4 + 4 x 180) bytes.
    AddRegion("shoot", 2920);
    // Settings and keys can be read and written, while macro and shoot are write-only; each rule
    // keeps the default limit of 56 bytes.
    SetRule(0x05, "settings", Access::Read);
    SetRule(0x06, "settings", Access::Write);
    SetRule(0x07, "keys", Access::Read);
    SetRule(0x09, "keys", Access::Write);
    SetRule(0x15, "macro", Access::Write);
    SetRule(0x17, "shoot", Access::Write);
    SetBattery(85, 0);
    (void)kBlock;
}

// Starting after the current stage, looks at up to five positions with wraparound and takes the
// first usable one. With stage 4 current and all stages usable, the result is 0. If only the
// current stage is usable, the fifth step finds it again. If no stage is usable, the stage stays
// the same. Both the profile number and the stored stage are reduced modulo their counts, so the
// index stays inside the block.
uint8_t MouseFirmware::NextDpiStage() {
    MemoryRegion* s = Region("settings");
    uint8_t* b = s->bytes.data() + size_t(ActiveProfile() % profiles_) * kStride;
    uint8_t stage = b[12] % 5;
    for (int step = 1; step <= 5; ++step) {
        const uint8_t next = uint8_t((stage + step) % 5);
        if (b[kStages + next * 9]) {
            stage = next;
            break;
        }
    }
    b[12] = stage;
    // Lets persistence save the changed settings, just as it does after a command writes them.
    if (onWrite)
        onWrite(*s);
    return stage;
}

}  // namespace sim
