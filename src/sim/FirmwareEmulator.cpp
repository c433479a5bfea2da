/*
 * Emulates device firmware that answers 64-byte command reports. A command must start with report
 * id 0x04, carry in bytes 1 and 2 the little-endian 16-bit sum of bytes 3 to 63, and have a zero
 * status byte. Ids 0x01, 0x02, 0x1C and 0xAA are control commands; any other id is looked up in
 * rules_, which ties it to a named region and a read or write access. Reads copy region bytes into
 * the answer from byte 8, and writes copy the command's data into the region and call onWrite.
 * Every answer echoes bytes 3 to 6, carries its status in byte 7 and is closed by FinishReport.
 */
#include "sim/FirmwareEmulator.h"

#include <cstring>

namespace sim {

namespace {
constexpr uint8_t kStatusError = 0xFF;
constexpr uint8_t kStatusChecksum = 0xFE;
}  // namespace

// Region "info" has 34 bytes and is read by id 0x03. Region "status" has 64 bytes and is read by
// id 0x1A.
FirmwareEmulator::FirmwareEmulator() {
    AddRegion("info", 34);
    AddRegion("status", 64);
    SetRule(0x03, "info", Access::Read);
    SetRule(0x1A, "status", Access::Read);
    SetFirmwareVersion(0x0100);
}

MemoryRegion& FirmwareEmulator::AddRegion(const QString& name, size_t size) {
    regions_.push_back({name, std::vector<uint8_t>(size, 0)});
    return regions_.back();
}

void FirmwareEmulator::SetRule(uint8_t id, const QString& region, Access access, size_t maxLength) {
    rules_[id] = {region, access, maxLength};
}

MemoryRegion* FirmwareEmulator::Region(const QString& name) {
    for (MemoryRegion& r : regions_)
        if (r.name == name)
            return &r;
    return nullptr;
}

void FirmwareEmulator::SetInfoByte(size_t offset, uint8_t value) {
    // at() throws std::out_of_range for an offset past the 34 info bytes.
    Region("info")->bytes.at(offset) = value;
}

// The value is stored little-endian, so 0x0100 puts 0x00 at offset and 0x01 at offset+1.
void FirmwareEmulator::SetInfoWord(size_t offset, uint16_t value) {
    SetInfoByte(offset, uint8_t(value));
    SetInfoByte(offset + 1, uint8_t(value >> 8));
}

void FirmwareEmulator::SetFirmwareVersion(uint16_t version) {
    version_ = version;
    SetInfoWord(1, version);
}

void FirmwareEmulator::SetBattery(uint8_t percent, uint8_t charging) {
    auto& s = Region("status")->bytes;
    // Byte 0 holds the percentage, capped so that 150 is stored as 100, and byte 1 holds the
    // charging flag.
    s[0] = percent > 100 ? 100 : percent;
    s[1] = charging;
}

void FirmwareEmulator::SetPhoneOnPad(uint8_t state) {
    Region("status")->bytes[5] = state;
}
void FirmwareEmulator::SetLinkFlag(uint8_t flag) {
    Region("status")->bytes[3] = flag;
}

// The active profile is byte 0 of "settings", or 0 when that region is absent or empty.
uint8_t FirmwareEmulator::ActiveProfile() const {
    for (const MemoryRegion& r : regions_)
        if (r.name == "settings" && !r.bytes.empty())
            return r.bytes[0];
    return 0;
}

uint8_t FirmwareEmulator::NextProfile() {
    MemoryRegion* s = Region("settings");
    if (!s || s->bytes.empty())
        return 0;
    // The profile wraps around, so with profiles_ at 4, profile 3 becomes 0. onWrite is then told,
    // as it is after a host write.
    s->bytes[0] = uint8_t((s->bytes[0] + 1) % profiles_);
    if (onWrite)
        onWrite(*s);
    return s->bytes[0];
}

// The sum covers bytes 3 onward, including status and data, so it must run last. A sum of 0x0123
// gives r[1] = 0x23 and r[2] = 0x01.
void FirmwareEmulator::FinishReport(Report& r) {
    uint32_t sum = 0;
    for (size_t i = 3; i < r.size(); ++i)
        sum += r[i];
    r[1] = uint8_t(sum);
    r[2] = uint8_t(sum >> 8);
}

Report FirmwareEmulator::HandleCommand(const uint8_t* c) {
    ++commands_;
    Report a{};
    a[0] = 0x04;
    // The echo is copied before any check, so failed answers still carry the id, length and
    // address.
    std::memcpy(a.data() + 3, c + 3, 4);  // id, length, address
    const uint8_t id = c[3];
    const size_t length = c[4];
    // Bytes 0x10 and 0x01 give address 0x0110.
    const size_t address = size_t(c[5]) | size_t(c[6]) << 8;
    auto fail = [&](uint8_t status) {
        a[7] = status;
        FinishReport(a);
        return a;
    };
    if (c[0] != 0x04)
        return fail(kStatusError);
    uint32_t sum = 0;
    for (int i = 3; i < 64; ++i)
        sum += c[i];
    // Only the low 16 bits of the sum are compared, over the same span that FinishReport sums.
    if ((c[1] | c[2] << 8) != int(sum & 0xFFFF))
        return fail(kStatusChecksum);
    if (c[7] != 0)
        return fail(kStatusError);  // the status byte belongs to answers
    // Data bytes the command does not use must be zero: everything for a
    // command without data, the bytes past the length for a write.
    auto unusedZero = [&](size_t from) {
        // A write of length 4 may use bytes 8 to 11, and bytes 12 to 63 must then be zero.
        for (size_t i = 8 + from; i < 64; ++i)
            if (c[i])
                return false;
        return true;
    };
    // 0x01 and 0x02 raise and lower accessOpen_, which never goes below zero. 0xAA answers 0xFF in
    // byte 8, and 0x1C only acknowledges.
    switch (id) {
        case 0x01:
        case 0x02:
        case 0x1C:
        case 0xAA:
            if (length != 0 || address != 0 || !unusedZero(0))
                return fail(kStatusError);
            if (id == 0x01)
                ++accessOpen_;
            if (id == 0x02 && accessOpen_ > 0)
                --accessOpen_;
            if (id == 0xAA)
                a[8] = 0xFF;
            FinishReport(a);
            return a;
        default:
            break;
    }
    const auto rule = rules_.find(id);
    if (rule == rules_.end())
        return fail(kStatusError);
    MemoryRegion* region = Region(rule->second.region);
    const bool reads = rule->second.access == Access::Read;
    // Length must be 1 to maxLength and must fit in the region. For the 34-byte info region,
    // address 30 with length 4 passes and length 5 fails.
    if (!region || length == 0 || length > rule->second.maxLength ||
        address + length > region->bytes.size() || !unusedZero(reads ? 0 : length))
        return fail(kStatusError);
    // beforeAccess runs after every check has passed and before the copy, for reads as well as
    // writes.
    if (beforeAccess)
        beforeAccess(*region);
    if (reads) {
        std::memcpy(a.data() + 8, region->bytes.data() + address, length);
    } else {
        std::memcpy(region->bytes.data() + address, c + 8, length);
        if (onWrite)
            onWrite(*region);
    }
    FinishReport(a);
    return a;
}

// Every output report is declined.
bool FirmwareEmulator::HandleOutputReport(const uint8_t*, size_t) {
    return false;
}

QString FirmwareEmulator::Dump() const {
    QString out;
    for (const MemoryRegion& r : regions_) {
        // Each region gets a name line, then rows of up to 16 hex bytes, each row led by its
        // four-digit hex offset.
        out += QStringLiteral("[%1] %2 bytes\n").arg(r.name).arg(r.bytes.size());
        for (size_t off = 0; off < r.bytes.size(); off += 16) {
            out += QStringLiteral("%1:").arg(off, 4, 16, QChar('0'));
            for (size_t i = off; i < off + 16 && i < r.bytes.size(); ++i)
                out += QStringLiteral(" %1").arg(r.bytes[i], 2, 16, QChar('0'));
            out += '\n';
        }
    }
    return out;
}

}  // namespace sim
