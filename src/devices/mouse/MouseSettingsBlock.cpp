/*
 * Converts the mouse's fixed-size settings block to and from named fields at the offsets in
 * offset. 16-bit values are stored low byte first. Decode and Encode visit the same offsets in the
 * same order, so decoding then encoding gives back every byte they cover, unused ones included.
 * FirstOutOfRangeField checks the decoded indices against their counts.
 */
#include "devices/mouse/MouseSettingsBlock.h"

namespace devices::mouse {

namespace {

uint16_t Word(std::span<const uint8_t, kSettingsBlockSize> b, std::size_t at) {
    // Low byte first: bytes 0x20, 0x03 give 0x0320 = 800.
    return uint16_t(b[at] | b[at + 1] << 8);
}

void PutWord(std::span<uint8_t, kSettingsBlockSize> b, std::size_t at, uint16_t v) {
    // The reverse of Word: 800 is written as 0x20, then 0x03.
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

}  // namespace

MouseSettingsBlock MouseSettingsBlock::Decode(std::span<const uint8_t, kSettingsBlockSize> b) {
    using namespace offset;
    MouseSettingsBlock s;
    s.activeProfile = b[kActiveProfile];
    s.effectId = b[kEffectId];
    s.brightness = b[kBrightness];
    s.inverseSpeed = b[kInverseSpeed];
    s.direction = b[kDirection];
    s.colourful = b[kColourful];
    s.red = b[kRed];
    s.green = b[kGreen];
    s.blue = b[kBlue];
    s.unused9 = b[kUnused9];
    // unused10 has no offset of its own. It is the byte right after kUnused9.
    s.unused10 = b[kUnused9 + 1];
    s.reportRate = b[kReportRate];
    s.currentDpiStage = b[kCurrentDpiStage];
    s.unused13 = b[kUnused13];
    for (int i = 0; i < kDpiStageCount; ++i) {
        // Stage i begins at kDpiStages + i x kDpiStageSize. Each stage takes nine bytes: enable,
        // separate X/Y, DPI X word, DPI Y word, then red, green and blue.
        const std::size_t at = kDpiStages + std::size_t(i) * kDpiStageSize;
        DpiStageBytes& st = s.stages[std::size_t(i)];
        st.enabled = b[at];
        st.separateXY = b[at + 1];
        st.dpiX = Word(b, at + 2);
        st.dpiY = Word(b, at + 4);
        st.red = b[at + 6];
        st.green = b[at + 7];
        st.blue = b[at + 8];
    }
    s.screenFlag = b[kScreenFlag];
    s.screenWidth = Word(b, kScreenWidth);
    s.screenHeight = Word(b, kScreenHeight);
    s.correctMinSq = b[kCorrectMinSq];
    s.correctPixThresh = b[kCorrectPixThresh];
    for (std::size_t i = 0; i < s.unused66.size(); ++i)
        s.unused66[i] = b[kUnused66 + i];
    return s;
}

void MouseSettingsBlock::Encode(std::span<uint8_t, kSettingsBlockSize> b) const {
    using namespace offset;
    b[kActiveProfile] = activeProfile;
    b[kEffectId] = effectId;
    b[kBrightness] = brightness;
    b[kInverseSpeed] = inverseSpeed;
    b[kDirection] = direction;
    b[kColourful] = colourful;
    b[kRed] = red;
    b[kGreen] = green;
    b[kBlue] = blue;
    b[kUnused9] = unused9;
    b[kUnused9 + 1] = unused10;
    b[kReportRate] = reportRate;
    b[kCurrentDpiStage] = currentDpiStage;
    b[kUnused13] = unused13;
    for (int i = 0; i < kDpiStageCount; ++i) {
        const std::size_t at = kDpiStages + std::size_t(i) * kDpiStageSize;
        const DpiStageBytes& st = stages[std::size_t(i)];
        b[at] = st.enabled;
        b[at + 1] = st.separateXY;
        PutWord(b, at + 2, st.dpiX);
        PutWord(b, at + 4, st.dpiY);
        b[at + 6] = st.red;
        b[at + 7] = st.green;
        b[at + 8] = st.blue;
    }
    b[kScreenFlag] = screenFlag;
    PutWord(b, kScreenWidth, screenWidth);
    PutWord(b, kScreenHeight, screenHeight);
    b[kCorrectMinSq] = correctMinSq;
    b[kCorrectPixThresh] = correctPixThresh;
    for (std::size_t i = 0; i < unused66.size(); ++i)
        b[kUnused66 + i] = unused66[i];
}

SettingsBytes MouseSettingsBlock::Encode() const {
    // Bytes not covered by any offset stay zero.
    SettingsBytes bytes{};
    Encode(std::span<uint8_t, kSettingsBlockSize>(bytes));
    return bytes;
}

const char* MouseSettingsBlock::FirstOutOfRangeField() const {
    // The checks run in this order, so a block with both brightness and speed too high reports
    // "brightness". Each value must be below its count, e.g. a DPI stage equal to kDpiStageCount
    // is rejected.
    if (brightness >= kBrightnessCount)
        return "brightness";
    if (inverseSpeed >= kSpeedCount)
        return "speed";
    if (reportRate >= kReportRateCount)
        return "report rate";
    if (currentDpiStage >= kDpiStageCount)
        return "DPI stage";
    return nullptr;
}

}  // namespace devices::mouse
