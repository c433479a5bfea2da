/*
 * Turns each device command into one or more 64-byte reports sent over a CommandChannel, and folds
 * each exchange result and answer status into one result code. The public builders fill a
 * TransferSpec through Read, Write or Simple, adjust its lock, chunk size and light-frame flags,
 * and hand it to RunTransfer. RunTransfer takes the lock, splits the range into chunks and calls
 * SendOne for each chunk. SendOne builds the report with BuildCommandReport, picks the channel's
 * send method and checks the answer with CheckAnswer. QueryLink and RawCommand bypass RunTransfer
 * and send a single report under the command lock themselves.
 */
#include "hid/Commands.h"

#include "platform/Debug.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace hid {

namespace {

// Which channel mutex RunTransfer holds for the whole transfer; None leaves the unique_lock empty,
// so no mutex is taken.
enum class Lock { Command, Light, None };

// One transfer. readTo and writeFrom are indexed by the same offset that is added to the device
// address. A length of 0 means a single report with no data, and RunTransfer clamps chunk to
// 1..kMaxChunk.
struct TransferSpec {
    uint8_t id = 0;
    uint32_t address = 0;
    uint8_t* readTo = nullptr;
    const uint8_t* writeFrom = nullptr;
    size_t length = 0;
    size_t chunk = 24;
    Lock lock = Lock::Command;
    // quiet selects SendLightCommand; dropWhileBusy is checked first and overrides quiet with
    // TrySendLightCommand.
    bool quiet = false;
    bool dropWhileBusy = false;
};

// One chunk; false when a light chunk was dropped because the channel was in
// use (it then counts as sent).
bool SendOne(CommandChannel& channel, const TransferSpec& spec, uint8_t length, uint32_t address,
             const uint8_t* data, uint8_t* answer, int* result) {
    uint8_t report[kReportLength];
    // The payload length is non-zero only when there is data to copy, so read chunks carry the
    // requested length in byte 4 but no payload bytes.
    BuildCommandReport(report, spec.id, length, uint16_t(address), data, data ? length : 0);
    size_t got = 0;
    int r = kResultNothing;
    if (spec.dropWhileBusy) {
        // A dropped chunk reports kResultOk, so RunTransfer goes on with the next chunk. It
        // returns false so that nothing is copied out of the zeroed answer.
        if (!channel.TrySendLightCommand(report, kReportLength, answer, kReportLength, &got, &r)) {
            platform::DebugLine(QStringLiteral("放弃灯光数据"));
            *result = kResultOk;
            return false;
        }
    } else if (spec.quiet) {
        r = channel.SendLightCommand(report, kReportLength, answer, kReportLength, &got);
    } else {
        r = channel.SendCommand(report, kReportLength, answer, kReportLength, &got);
    }
    *result = CheckAnswer(r, answer);
    return true;
}

// Returns kResultNothing before locking when the range would pass 0x10000; for example, address
// 0xFFF0 with length 32 ends at 0x10010. A length of 0 sends one report and returns its code.
// Otherwise chunks go out in address order, and the first code other than Ok ends the transfer,
// leaving earlier chunks already written or copied.
int RunTransfer(CommandChannel& channel, const TransferSpec& spec) {
    if (spec.address + spec.length > 0x10000u)
        return kResultNothing;  // the address field has 16 bits
    std::unique_lock<std::mutex> lock;
    if (spec.lock == Lock::Command)
        lock = std::unique_lock(channel.CommandLock());
    else if (spec.lock == Lock::Light)
        lock = std::unique_lock(channel.LightLock());
    uint8_t answer[kReportLength];
    int r = kResultNothing;
    if (spec.length == 0) {
        std::memset(answer, 0, sizeof answer);
        SendOne(channel, spec, 0, spec.address, nullptr, answer, &r);
        return r;
    }
    // Example: length 100 with chunk 24 sends 24, 24, 24, 24 and 4 bytes at offsets 0, 24, 48, 72
    // and 96.
    const size_t chunk = std::clamp<size_t>(spec.chunk, 1, kMaxChunk);
    for (size_t done = 0; done < spec.length; done += chunk) {
        const size_t n = std::min(chunk, spec.length - done);
        // Zeroed for every chunk, so bytes of the previous answer never reach the status check or
        // readTo.
        std::memset(answer, 0, sizeof answer);
        const bool sent = SendOne(channel, spec, uint8_t(n), spec.address + uint32_t(done),
                                  spec.writeFrom ? spec.writeFrom + done : nullptr, answer, &r);
        if (r != kResultOk)
            return r;
        if (sent && spec.readTo)
            std::memcpy(spec.readTo + done, answer + 8, n);
    }
    return kResultOk;
}

// A null buffer forces length 0, which turns the read into a single report with no data; the chunk
// size comes from the channel. Write does the same for a null source.
TransferSpec Read(CommandChannel& ch, uint8_t id, uint32_t address, uint8_t* out, size_t length) {
    TransferSpec s;
    s.id = id;
    s.address = address;
    s.readTo = out;
    s.length = out ? length : 0;
    s.chunk = ch.ChunkSize();
    return s;
}

TransferSpec Write(CommandChannel& ch, uint8_t id, uint32_t address, const uint8_t* data,
                   size_t length) {
    TransferSpec s;
    s.id = id;
    s.address = address;
    s.writeFrom = data;
    s.length = data ? length : 0;
    s.chunk = ch.ChunkSize();
    return s;
}

int Simple(CommandChannel& channel, uint8_t id) {
    TransferSpec s;
    s.id = id;
    return RunTransfer(channel, s);
}

}  // namespace

// Starts at byte 3, so the report id and the two checksum bytes are never part of the sum.
uint16_t CommandChecksum(const uint8_t* report) {
    uint32_t sum = 0;
    for (int i = 3; i < kReportLength; ++i)
        sum += report[i];
    return uint16_t(sum);
}

// Byte 0 holds the report id, bytes 1-2 the checksum low byte first, byte 3 the command id and
// byte 4 the length. Bytes 5-6 hold the address low byte first, byte 7 stays zero, and the payload
// of at most kMaxChunk bytes starts at byte 8. The checksum is computed last, once every summed
// byte is in place.
void BuildCommandReport(uint8_t* report, uint8_t id, uint8_t length, uint16_t address,
                        const uint8_t* data, size_t dataLength) {
    std::memset(report, 0, kReportLength);
    report[0] = kReportId;
    report[3] = id;
    report[4] = length;
    report[5] = uint8_t(address);
    report[6] = uint8_t(address >> 8);
    if (data)
        std::memcpy(report + 8, data, std::min<size_t>(dataLength, kMaxChunk));
    const uint16_t sum = CommandChecksum(report);
    report[1] = uint8_t(sum);
    report[2] = uint8_t(sum >> 8);
}

int CheckAnswer(int exchangeResult, const uint8_t* answer) {
    if (exchangeResult != kResultOk)
        return exchangeResult;
    if (answer[7] == 0xFF)
        return kResultStatusFF;
    if (answer[7] == 0xFE)
        return kResultStatusFE;
    return kResultOk;
}

int BeginAccess(CommandChannel& channel) {
    return Simple(channel, kCmdBeginAccess);
}

int EndAccess(CommandChannel& channel) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Simple(channel, kCmdEndAccess);
}

int ReadDeviceInfo(CommandChannel& channel, uint8_t* info) {
    if (!info)
        return kResultNothing;
    return RunTransfer(channel, Read(channel, kCmdReadDeviceInfo, 0, info, kDeviceInfoLength));
}

int ReadSettings(CommandChannel& channel, uint32_t address, uint8_t* out, size_t length) {
    if (!out || length == 0)
        return kResultNothing;
    return RunTransfer(channel, Read(channel, kCmdReadSettings, address, out, length));
}

int WriteSettings(CommandChannel& channel, uint32_t address, const uint8_t* data, size_t length) {
    if (!data || length == 0)
        return kResultNothing;
    return RunTransfer(channel, Write(channel, kCmdWriteSettings, address, data, length));
}

int ReadKeyTable(CommandChannel& channel, uint8_t* out) {
    if (!out || channel.BlockLength() == 0)
        return kResultNothing;
    return RunTransfer(channel, Read(channel, kCmdReadKeyTable, 0, out, channel.BlockLength()));
}

// Only profile 0 gets past the first check, so the address is always 0. Any other profile returns
// kResultBadProfile before the buffer or block length is looked at.
static int WriteLayer(CommandChannel& channel, uint8_t id, int profile, const uint8_t* data) {
    if (profile != 0)
        return kResultBadProfile;
    if (!data || channel.BlockLength() == 0)
        return kResultNothing;
    return RunTransfer(channel,
                       Write(channel, id, uint32_t(profile) * 512, data, channel.BlockLength()));
}

int WriteKeyTable(CommandChannel& channel, int profile, const uint8_t* data) {
    return WriteLayer(channel, kCmdWriteKeyTable, profile, data);
}

int WriteFnKeyTable(CommandChannel& channel, int profile, const uint8_t* data) {
    return WriteLayer(channel, kCmdWriteFnKeyTable, profile, data);
}

int ReadKeyLightMap(CommandChannel& channel, uint8_t* out) {
    // Example: a block length of 300 gives 100 bytes, while block lengths below 3 give 0, and then
    // nothing is sent.
    const size_t length = channel.BlockLength() / 3;
    if (!out || length == 0)
        return kResultNothing;
    return RunTransfer(channel, Read(channel, kCmdReadKeyLightMap, 0, out, length));
}

// The address is index times blockSize; for example, index 2 of 512-byte blocks starts at 1024.
int ReadBlock(CommandChannel& channel, int index, uint32_t blockSize, uint8_t* out, size_t length) {
    if (!out || length == 0 || index < 0)
        return kResultNothing;
    return RunTransfer(channel,
                       Read(channel, kCmdReadBlock, uint32_t(index) * blockSize, out, length));
}

int WriteBlock(CommandChannel& channel, int index, uint32_t blockSize, const uint8_t* data,
               size_t length) {
    if (!data || length == 0 || index < 0)
        return kResultNothing;
    TransferSpec s = Write(channel, kCmdWriteBlock, uint32_t(index) * blockSize, data, length);
    // Block writes take the light lock instead of the command lock, but they still go out through
    // SendCommand and are never dropped.
    s.lock = Lock::Light;
    return RunTransfer(channel, s);
}

int WriteLightFrame(CommandChannel& channel, const uint8_t* data, size_t length) {
    if (!data || length == 0)
        return kResultNothing;
    TransferSpec s = Write(channel, kCmdWriteLightFrame, 0, data, length);
    s.lock = Lock::Light;
    s.quiet = true;
    s.dropWhileBusy = true;
    return RunTransfer(channel, s);
}

int WriteMacroData(CommandChannel& channel, const uint8_t* data, size_t length) {
    if (!data || length == 0)
        return kResultNothing;
    return RunTransfer(channel, Write(channel, kCmdWriteMacroData, 0, data, length));
}

int WriteShootData(CommandChannel& channel, const uint8_t* data, size_t length) {
    if (!data || length == 0)
        return kResultNothing;
    TransferSpec s = Write(channel, kCmdWriteShootData, 0, data, length);
    s.chunk = kMaxChunk;
    return RunTransfer(channel, s);
}

int ReadMemory(CommandChannel& channel, uint32_t address, uint8_t* out, size_t length) {
    if (!out || length == 0 || length > kMaxChunk)
        return kResultNothing;
    TransferSpec s = Read(channel, kCmdReadMemory, address, out, length);
    s.chunk = kMaxChunk;
    return RunTransfer(channel, s);
}

int ResumeLighting(CommandChannel& channel) {
    return Simple(channel, kCmdResumeLighting);
}

bool QueryLink(CommandChannel& channel, int* result) {
    if (!channel.IsWireless()) {
        if (result)
            *result = kResultOk;
        return true;
    }
    std::lock_guard lock(channel.CommandLock());
    uint8_t report[kReportLength];
    uint8_t answer[kReportLength] = {};
    BuildCommandReport(report, kCmdQueryLink, 0, 0, nullptr, 0);
    size_t got = 0;
    const int r = channel.SendCommand(report, kReportLength, answer, kReportLength, &got);
    if (result)
        *result = CheckAnswer(r, answer);
    // Present only when the exchange succeeded, answer byte 8 is 0xFF and the status byte is
    // neither 0xFF nor 0xFE. result still receives the code when false is returned.
    return r == kResultOk && answer[8] == 0xFF && answer[7] != 0xFF && answer[7] != 0xFE;
}

int ReadRange(CommandChannel& channel, uint8_t id, uint32_t address, uint8_t* out, size_t length) {
    if (!out || length == 0)
        return kResultNothing;
    return RunTransfer(channel, Read(channel, id, address, out, length));
}

// No range check and no chunking: length, address and data go into the report as given, with data
// cut to kMaxChunk. The answer is zeroed before sending, so a failed exchange leaves zeros.
int RawCommand(CommandChannel& channel, uint8_t id, uint8_t length, uint16_t address,
               const uint8_t* data, size_t dataLength, uint8_t* answer) {
    std::lock_guard lock(channel.CommandLock());
    uint8_t report[kReportLength];
    BuildCommandReport(report, id, length, address, data, dataLength);
    size_t got = 0;
    std::memset(answer, 0, kReportLength);
    const int r = channel.SendCommand(report, kReportLength, answer, kReportLength, &got);
    return CheckAnswer(r, answer);
}

// Reads bytes 5 to 15 of the information block; the 16-bit fields are stored low byte first.
DeviceInfoBlock DeviceInfoBlock::Decode(const uint8_t* b) {
    DeviceInfoBlock d;
    d.keyCount = b[5];
    d.macroMemoryUnits = b[6];
    d.sensorId = uint16_t(b[9] | b[10] << 8);
    d.dpiStep = b[11];
    d.dpiMaxIndex = uint16_t(b[12] | b[13] << 8);
    d.dpiMin = uint16_t(b[14] | b[15] << 8);
    return d;
}

}  // namespace hid
