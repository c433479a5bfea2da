/*
 * Holds the fixed table of supported device interfaces, reads vendor, product, interface and
 * collection numbers out of device paths, and keeps a mutex-guarded copy of the table whose rows
 * are bound to and freed from concrete paths. A path becomes a candidate record through
 * CandidateFromPath. IsWantedCandidate compares only the four numbers taken from the path.
 * ClaimRow also needs the usage page and usage: it takes the device type and role from the static
 * table and then binds the first free matching row. ReleaseRow undoes a claim, while Snapshot and
 * Row hand out copies, so readers never keep the lock.
 */
#include "hid/DeviceIdentity.h"

namespace hid {

namespace {

// Reads a hexadecimal number after the first case-insensitive match of key, the way a "%x"
// conversion would, and returns 0 when the key or all digits are missing. Example: a path
// containing "VID_320F&PID_50C2&MI_01&Col04" gives 0x320F, 0x50C2, 1 and 4 for the four keys.
uint16_t ParseHexAfter(const QString& path, const QString& key) {
    const qsizetype at = path.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    // "%x": optional sign and "0x" prefix, then hexadecimal digits.
    qsizetype i = at + key.size();
    bool negative = false;
    if (i < path.size() && (path[i] == '+' || path[i] == '-')) {
        negative = path[i] == '-';
        ++i;
    }
    // The 0x prefix is skipped only when a hex digit follows it, so "0x" alone reads as the single
    // digit 0 and stops at the x.
    if (i + 1 < path.size() && path[i] == '0' && (path[i + 1] == 'x' || path[i + 1] == 'X') &&
        i + 2 < path.size() && isxdigit(path[i + 2].toLatin1()))
        i += 2;
    uint32_t value = 0;
    bool any = false;
    for (; i < path.size(); ++i) {
        const char c = path[i].toLatin1();
        if (!isxdigit(static_cast<unsigned char>(c)) || c == 0)
            break;
        any = true;
        // OR-ing with 0x20 lowercases A to F, so both cases map to 10..15.
        const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;  // wraps like an unsigned conversion
    }
    if (!any)
        return 0;
    // A minus sign negates modulo 2^32 before the low 16 bits are kept; for example, "-1" gives
    // 0xFFFF.
    return uint16_t(negative ? 0u - value : value);
}

// Compares the four numbers a path carries; usage page, usage, type and role are not compared.
bool SameSlot(const DeviceIdentity& a, const DeviceIdentity& b) {
    return a.VendorId == b.VendorId && a.ProductId == b.ProductId &&
           a.CollectionNumber == b.CollectionNumber && a.InterfaceNumber == b.InterfaceNumber;
}

// Adds usage page and usage, which CandidateFromPath never fills. Every table row has a nonzero
// usage page, so a candidate matches in ClaimRow only after the caller sets both.
bool SameSix(const DeviceIdentity& a, const DeviceIdentity& b) {
    return SameSlot(a, b) && a.UsagePage == b.UsagePage && a.Usage == b.Usage;
}

// A row is free only when it is both detached and pathless; ClaimRow and ReleaseRow always change
// both fields together.
bool IsFree(const DeviceIdentity& r) {
    return !r.Attached && r.DevicePath.isEmpty();
}

}  // namespace

// Rows come in command and consumer pairs per product. PartnerIndex links each wired row to the
// receiver row with the same role and back, for example row 0 to row 2 and row 2 to row 0. The
// mousepad and headset rows have no partner. The table is built once, on the first call, and its
// order fixes the indices that FindIdentityIndex and IdentityList return.
const std::array<DeviceIdentity, kSupportedDeviceCount>& SupportedDeviceTable() {
    static const std::array<DeviceIdentity, kSupportedDeviceCount> table = {{
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductKeyboard,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kCommandCollection,
         .DeviceType = kKeyboardWired,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageVendorCommands,
         .Usage = kUsageVendorCommands,
         .HasPartner = 1,
         .PartnerIndex = 2},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductKeyboard,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kConsumerCollection,
         .DeviceType = kKeyboardWired,
         .InterfaceRole = kRoleInput,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 1,
         .PartnerIndex = 3},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductKeyboardReceiver,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kCommandCollection,
         .DeviceType = kKeyboardReceiver,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageVendorCommands,
         .Usage = kUsageVendorCommands,
         .HasPartner = 1,
         .PartnerIndex = 0},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductKeyboardReceiver,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kConsumerCollection,
         .DeviceType = kKeyboardReceiver,
         .InterfaceRole = kRoleInput,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 1,
         .PartnerIndex = 1},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMouse,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kCommandCollection,
         .DeviceType = kMouseWired,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageVendorCommands,
         .Usage = kUsageVendorCommands,
         .HasPartner = 1,
         .PartnerIndex = 6},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMouse,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kConsumerCollection,
         .DeviceType = kMouseWired,
         .InterfaceRole = kRoleInput,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 1,
         .PartnerIndex = 7},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMouseReceiver,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kCommandCollection,
         .DeviceType = kMouseReceiver,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageVendorCommands,
         .Usage = kUsageVendorCommands,
         .HasPartner = 1,
         .PartnerIndex = 4},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMouseReceiver,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kConsumerCollection,
         .DeviceType = kMouseReceiver,
         .InterfaceRole = kRoleInput,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 1,
         .PartnerIndex = 5},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMousepad,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kCommandCollection,
         .DeviceType = kMousepad,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageVendorCommands,
         .Usage = kUsageVendorCommands,
         .HasPartner = 0,
         .PartnerIndex = 0},
        {.VendorId = kVendorPeripherals,
         .ProductId = kProductMousepad,
         .InterfaceNumber = kPeripheralInterface,
         .CollectionNumber = kConsumerCollection,
         .DeviceType = kMousepad,
         .InterfaceRole = kRoleInput,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 0,
         .PartnerIndex = 0},
        {.VendorId = kVendorHeadset,
         .ProductId = kProductHeadset,
         .InterfaceNumber = kHeadsetInterface,
         .CollectionNumber = 0,
         .DeviceType = kHeadset,
         .InterfaceRole = kRoleCommand,
         .UsagePage = kUsagePageConsumer,
         .Usage = kUsageConsumerControl,
         .HasPartner = 0,
         .PartnerIndex = 0},
    }};
    return table;
}

uint16_t ParseVendorId(const QString& path) {
    return ParseHexAfter(path, QStringLiteral("vid_"));
}
uint16_t ParseProductId(const QString& path) {
    return ParseHexAfter(path, QStringLiteral("pid_"));
}
uint16_t ParseInterfaceNumber(const QString& path) {
    return ParseHexAfter(path, QStringLiteral("&mi_"));
}
uint16_t ParseCollectionNumber(const QString& path) {
    return ParseHexAfter(path, QStringLiteral("&col"));
}

// Device type, role, usage page and usage stay 0, and Attached stays 0.
DeviceIdentity CandidateFromPath(const QString& path) {
    DeviceIdentity c;
    c.VendorId = ParseVendorId(path);
    c.ProductId = ParseProductId(path);
    c.CollectionNumber = ParseCollectionNumber(path);
    c.InterfaceNumber = ParseInterfaceNumber(path);
    c.DevicePath = path;
    return c;
}

// Compares the eight identifying fields; Attached, HasPartner, PartnerIndex and DevicePath are
// ignored.
bool IdentitiesEqual(const DeviceIdentity& a, const DeviceIdentity& b) {
    return a.VendorId == b.VendorId && a.ProductId == b.ProductId &&
           a.InterfaceNumber == b.InterfaceNumber && a.CollectionNumber == b.CollectionNumber &&
           a.DeviceType == b.DeviceType && a.InterfaceRole == b.InterfaceRole &&
           a.UsagePage == b.UsagePage && a.Usage == b.Usage;
}

// Linear search in table order, so the first matching row wins.
int FindIdentityIndex(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
    const auto& table = SupportedDeviceTable();
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        const DeviceIdentity& r = table[i];
        if (r.VendorId == vendorId && r.ProductId == productId && r.DeviceType == deviceType &&
            r.InterfaceRole == role)
            return i;
    }
    return -1;
}

// Every row starts detached with an empty path, so every row starts free.
IdentityList::IdentityList()
    : rows_(SupportedDeviceTable().begin(), SupportedDeviceTable().end()) {}

std::vector<DeviceIdentity> IdentityList::Snapshot() const {
    std::lock_guard lock(mutex_);
    return rows_;
}

DeviceIdentity IdentityList::Row(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(rows_.size()))
        return {};
    return rows_[index];
}

int IdentityList::Size() const {
    std::lock_guard lock(mutex_);
    return int(rows_.size());
}

// The static table check runs without the lock. The row search then needs a free row with the same
// four numbers, so a path whose matching rows are all taken is not wanted.
bool IdentityList::IsWantedCandidate(const DeviceIdentity& candidate) const {
    bool inTable = false;
    for (const DeviceIdentity& r : SupportedDeviceTable())
        inTable = inTable || SameSlot(r, candidate);
    if (!inTable)
        return false;
    std::lock_guard lock(mutex_);
    for (const DeviceIdentity& r : rows_)
        if (SameSlot(r, candidate) && IsFree(r))
            return true;
    return false;
}

// Fails without touching the rows when no table row matches the six fields, but once one matches,
// type and role are copied into the candidate even if no free row turns up. On success the row is
// marked attached with the candidate's path. A second claim for the same six fields fails unless
// another matching row is still free.
bool IdentityList::ClaimRow(DeviceIdentity& candidate, int* index) {
    bool found = false;
    for (const DeviceIdentity& r : SupportedDeviceTable()) {
        if (SameSix(r, candidate)) {
            candidate.DeviceType = r.DeviceType;
            candidate.InterfaceRole = r.InterfaceRole;
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    std::lock_guard lock(mutex_);
    for (int i = 0; i < int(rows_.size()); ++i) {
        DeviceIdentity& r = rows_[i];
        if (SameSix(r, candidate) && IsFree(r)) {
            r.Attached = 1;
            r.DevicePath = candidate.DevicePath;
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

bool IdentityList::AllRowsTaken() const {
    std::lock_guard lock(mutex_);
    for (const DeviceIdentity& r : rows_)
        if (IsFree(r))
            return false;
    return true;
}

// An out-of-range or already detached index returns false and changes nothing.
bool IdentityList::ReleaseRow(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(rows_.size()) || !rows_[index].Attached)
        return false;
    rows_[index].Attached = 0;
    rows_[index].DevicePath.clear();
    return true;
}

}  // namespace hid
