/*
 * Builds each emulated device's USB appearances and holds its test controls, all taken under the
 * bus mutex so they line up with the bus' report scheduling and connections. Plugging changes bump
 * an appearance's plug count and reset its endpoint timing. On unplug they also mark every open
 * connection gone and wake blocked writers. Input usages go through the bus as three-byte consumer
 * reports on each interface that has a usage report id. With a storage folder set, firmware memory
 * regions are mirrored to one file each: reread when the file's stamp changes, saved after each
 * firmware write.
 */
#include "sim/VirtualDevice.h"

#include "hid/DeviceIds.h"
#include "hid/ReportDescriptor.h"
#include "sim/Descriptors.h"
#include "sim/Firmwares.h"
#include "sim/SimConnection.h"
#include "sim/VirtualBus.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <mutex>

namespace sim {

namespace {

// Counts the collections the parser finds in a report descriptor; the result is stored per
// interface.
int CollectionCount(const std::vector<uint8_t>& descriptor) {
    return int(hid::ParseReportDescriptor(descriptor).collections.size());
}

}  // namespace

VirtualDevice::VirtualDevice(VirtualBus* bus, DeviceKind kind, QString name)
    : bus_(bus), kind_(kind), name_(std::move(name)) {
    // Mouse, keyboard and mousepad share this layout: interface 0 carries the input descriptor,
    // and the peripheral interface carries consumer usages and takes commands. Each call builds a
    // fresh list, so the cable and receiver appearances own separate interface state.
    auto vendorInterfaces = [](bool mouse) {
        std::vector<Interface> list(2);
        list[0].number = 0;
        list[0].descriptor = mouse ? MouseInterfaceDescriptor() : KeyboardInterfaceDescriptor();
        list[1].number = hid::kPeripheralInterface;
        list[1].descriptor = VendorInterfaceDescriptor();
        list[1].usageReportId = kConsumerReportId;
        list[1].commands = true;
        for (Interface& i : list)
            i.collections = CollectionCount(i.descriptor);
        return list;
    };
    auto appearance = [](QString tag, uint16_t vid, uint16_t pid, bool receiver,
                         std::vector<Interface> interfaces) {
        Appearance a;
        a.tag = std::move(tag);
        a.vendorId = vid;
        a.productId = pid;
        a.receiver = receiver;
        a.interfaces = std::move(interfaces);
        return a;
    };
    // Appearance 0 is the cable for every kind, so appearances_[0] exists for CablePlugged. Mouse
    // and keyboard add the receiver as appearance 1, which SetReceiverPlugged, ReceiverPlugged and
    // InputAppearanceLocked rely on.
    switch (kind) {
        case DeviceKind::Mouse:
            firmware_ = std::make_unique<MouseFirmware>();
            appearances_.push_back(appearance("cable", hid::kVendorPeripherals, hid::kProductMouse,
                                              false, vendorInterfaces(true)));
            appearances_.push_back(appearance("receiver", hid::kVendorPeripherals,
                                              hid::kProductMouseReceiver, true,
                                              vendorInterfaces(true)));
            break;
        case DeviceKind::Keyboard:
            firmware_ = std::make_unique<KeyboardFirmware>();
            appearances_.push_back(appearance("cable", hid::kVendorPeripherals,
                                              hid::kProductKeyboard, false,
                                              vendorInterfaces(false)));
            appearances_.push_back(appearance("receiver", hid::kVendorPeripherals,
                                              hid::kProductKeyboardReceiver, true,
                                              vendorInterfaces(false)));
            break;
        // The mousepad reuses the keyboard-side interface descriptor and has no receiver.
        case DeviceKind::Mousepad:
            firmware_ = std::make_unique<MousepadFirmware>();
            appearances_.push_back(appearance("cable", hid::kVendorPeripherals,
                                              hid::kProductMousepad, false,
                                              vendorInterfaces(false)));
            break;
        // The headset has a single interface that carries both its button usages and its commands.
        case DeviceKind::Headset: {
            firmware_ = std::make_unique<HeadsetFirmware>();
            std::vector<Interface> list(1);
            list[0].number = hid::kHeadsetInterface;
            list[0].descriptor = HeadsetInterfaceDescriptor();
            list[0].collections = CollectionCount(list[0].descriptor);
            list[0].usageReportId = kHeadsetUsageReportId;
            list[0].commands = true;
            appearances_.push_back(appearance("cable", hid::kVendorHeadset, hid::kProductHeadset,
                                              false, std::move(list)));
            break;
        }
    }
}

// Out-of-range indexes and no-op changes are ignored, so the plug count only moves on a real
// change.
void VirtualDevice::SetPluggedLocked(size_t index, bool plugged) {
    if (index >= appearances_.size())
        return;
    Appearance& a = appearances_[index];
    if (a.plugged == plugged)
        return;
    a.plugged = plugged;
    // Bumping the count lets the bus drop reports that were scheduled under the earlier plug-in.
    ++a.plugCount;
    for (Interface& i : a.interfaces) {
        // Endpoint timing starts fresh, so a replug does not inherit pacing from before.
        i.endpointFree = {};
        i.lastInput = {};
        if (plugged)
            continue;
        // On unplug, each still-open connection is told it is gone and the list is emptied;
        // expired weak pointers are skipped.
        for (const auto& weak : i.connections)
            if (auto conn = weak.lock())
                conn->MarkGone();
        i.connections.clear();
    }
    // Writers blocked in the bus re-check their state, so a write waiting on this appearance can
    // end.
    bus_->writersWake_.notify_all();
}

void VirtualDevice::SetCablePlugged(bool plugged) {
    std::lock_guard lock(bus_->mutex_);
    SetPluggedLocked(0, plugged);
}

// Devices without a receiver ignore this call.
void VirtualDevice::SetReceiverPlugged(bool plugged) {
    std::lock_guard lock(bus_->mutex_);
    if (appearances_.size() > 1)
        SetPluggedLocked(1, plugged);
}

void VirtualDevice::SetPoweredOn(bool on) {
    std::lock_guard lock(bus_->mutex_);
    poweredOn_ = on;
}

bool VirtualDevice::CablePlugged() const {
    std::lock_guard lock(bus_->mutex_);
    return appearances_[0].plugged;
}

bool VirtualDevice::ReceiverPlugged() const {
    std::lock_guard lock(bus_->mutex_);
    return appearances_.size() > 1 && appearances_[1].plugged;
}

bool VirtualDevice::PoweredOn() const {
    std::lock_guard lock(bus_->mutex_);
    return poweredOn_;
}

void VirtualDevice::Unplug() {
    std::lock_guard lock(bus_->mutex_);
    for (size_t i = 0; i < appearances_.size(); ++i)
        SetPluggedLocked(i, false);
}

// Negative counts clamp to 0, which cancels a pending unplug.
void VirtualDevice::UnplugAfterCommands(int n) {
    std::lock_guard lock(bus_->mutex_);
    unplugAfter_ = n < 0 ? 0 : n;
}

// Negative durations, here and in the similar setters below, clamp to zero.
void VirtualDevice::SetAnswerDelay(std::chrono::microseconds delay) {
    std::lock_guard lock(bus_->mutex_);
    delay_ = delay.count() < 0 ? std::chrono::microseconds(0) : delay;
}

void VirtualDevice::SetWriteDuration(std::chrono::microseconds duration) {
    std::lock_guard lock(bus_->mutex_);
    writeDuration_ = duration.count() < 0 ? std::chrono::microseconds(0) : duration;
}

void VirtualDevice::SetReportInterval(std::chrono::microseconds interval) {
    std::lock_guard lock(bus_->mutex_);
    interval_ = interval.count() < 0 ? std::chrono::microseconds(0) : interval;
}

void VirtualDevice::DropAnswers(int count) {
    std::lock_guard lock(bus_->mutex_);
    dropAnswers_ = count < 0 ? 0 : count;
}

void VirtualDevice::AnswerLate(int count, std::chrono::microseconds delay) {
    std::lock_guard lock(bus_->mutex_);
    lateAnswers_ = count < 0 ? 0 : count;
    lateDelay_ = delay.count() < 0 ? std::chrono::microseconds(0) : delay;
}

// Only the count is clamped; the length is taken as given.
void VirtualDevice::ShortenAnswers(int count, size_t length) {
    std::lock_guard lock(bus_->mutex_);
    shortAnswers_ = count < 0 ? 0 : count;
    shortLength_ = length;
}

void VirtualDevice::SetUnsolicitedBeforeAnswer(int count) {
    std::lock_guard lock(bus_->mutex_);
    unsolicited_ = count < 0 ? 0 : count;
}

void VirtualDevice::SetUsagesAroundAnswers(std::vector<uint16_t> before,
                                           std::vector<uint16_t> after) {
    std::lock_guard lock(bus_->mutex_);
    usagesBefore_ = std::move(before);
    usagesAfter_ = std::move(after);
}

// The notify comes after the lock is released, so woken writers can take the mutex at once and see
// the new flag.
void VirtualDevice::SetStopsReading(bool stopped) {
    {
        std::lock_guard lock(bus_->mutex_);
        stopsReading_ = stopped;
    }
    bus_->writersWake_.notify_all();
}

void VirtualDevice::SetInputPace(std::chrono::microseconds pace) {
    std::lock_guard lock(bus_->mutex_);
    inputPace_ = pace.count() < 0 ? std::chrono::microseconds(0) : pace;
}

// The cable wins when plugged; the receiver counts only while the device behind it is powered on.
// Null means no input can be sent.
VirtualDevice::Appearance* VirtualDevice::InputAppearanceLocked() {
    if (appearances_[0].plugged)
        return &appearances_[0];
    if (appearances_.size() > 1 && appearances_[1].plugged && poweredOn_)
        return &appearances_[1];
    return nullptr;
}

// The index comes from pointer distance, so the pointer must point into appearances_.
size_t VirtualDevice::AppearanceIndex(const Appearance* appearance) const {
    return size_t(appearance - appearances_.data());
}

// Each usage becomes a report of id, low byte, high byte on every interface with a usage report
// id. For example, usage 0x0512 is sent as {id, 0x12, 0x05}. Nothing is sent when no appearance is
// in use or the list is empty.
void VirtualDevice::SendUsageReportsLocked(const std::vector<uint16_t>& usages) {
    Appearance* a = InputAppearanceLocked();
    if (!a || usages.empty())
        return;
    for (size_t i = 0; i < a->interfaces.size(); ++i) {
        const uint8_t id = a->interfaces[i].usageReportId;
        if (!id)
            continue;
        for (uint16_t usage : usages) {
            const uint8_t report[3] = {id, uint8_t(usage), uint8_t(usage >> 8)};
            bus_->ProduceLocked(*this, AppearanceIndex(a), i, report, sizeof report,
                                VirtualBus::ReportKind::Input);
        }
    }
}

// The trailing 0 is the release report.
void VirtualDevice::SendUsage(uint16_t usage) {
    SendUsageReports({usage, 0});
}

void VirtualDevice::SendUsageReports(const std::vector<uint16_t>& usages) {
    std::lock_guard lock(bus_->mutex_);
    SendUsageReportsLocked(usages);
}

// The key position goes in the low byte: position 7 sends 0x0507, and its release sends 0x0607.
void VirtualDevice::PressKey(uint8_t position) {
    SendUsage(uint16_t(0x0500 | position));
}
void VirtualDevice::ReleaseKey(uint8_t position) {
    SendUsage(uint16_t(0x0600 | position));
}

// Memory is refreshed first so the firmware steps from the profile kept in the files. Only the low
// four bits of the profile reach the usage: profile 3 gives 0x1003.
void VirtualDevice::PressProfileButton() {
    std::lock_guard lock(bus_->mutex_);
    RefreshAllLocked();
    const uint8_t profile = firmware_->NextProfile();
    SendUsageReportsLocked({uint16_t(0x1000 | (profile & 0x0F)), 0});
}

// The stage goes in bits 4-7 and the profile in bits 0-3: stage 2 on profile 1 gives 0x1121.
void VirtualDevice::PressDpiButton() {
    std::lock_guard lock(bus_->mutex_);
    RefreshAllLocked();
    const uint8_t stage = firmware_->NextDpiStage();
    const uint8_t profile = firmware_->ActiveProfile();
    SendUsageReportsLocked({uint16_t(0x1100 | (stage & 0x0F) << 4 | (profile & 0x0F)), 0});
}

void VirtualDevice::SetBattery(uint8_t percent, uint8_t charging) {
    std::lock_guard lock(bus_->mutex_);
    firmware_->SetBattery(percent, charging);
}

void VirtualDevice::SetPhoneOnPad(uint8_t state) {
    std::lock_guard lock(bus_->mutex_);
    firmware_->SetPhoneOnPad(state);
}

void VirtualDevice::SetFirmwareVersion(uint16_t version) {
    std::lock_guard lock(bus_->mutex_);
    firmware_->SetFirmwareVersion(version);
}

// The version is printed as four zero-padded hex digits ahead of the firmware's own dump, so 0x102
// gives "0102". The const_cast is needed because refreshing rewrites region bytes from the files.
QString VirtualDevice::DumpMemory() const {
    std::lock_guard lock(bus_->mutex_);
    const_cast<VirtualDevice*>(this)->RefreshAllLocked();
    return QStringLiteral("# %1 firmware %2\n")
               .arg(name_)
               .arg(firmware_->FirmwareVersion(), 4, 16, QChar('0')) +
           firmware_->Dump();
}

// Returns a copy of the refreshed region; an unknown name gives an empty vector.
std::vector<uint8_t> VirtualDevice::RegionBytes(const QString& region) const {
    std::lock_guard lock(bus_->mutex_);
    const_cast<VirtualDevice*>(this)->RefreshAllLocked();
    const MemoryRegion* r = firmware_->Region(region);
    return r ? r->bytes : std::vector<uint8_t>();
}

bool VirtualDevice::SetRegionBytes(const QString& region, size_t offset,
                                   const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(bus_->mutex_);
    MemoryRegion* r = firmware_->Region(region);
    // The length test is a subtraction placed after the offset test, so it cannot wrap. A 16-byte
    // region takes 6 bytes at offset 10 but rejects 7.
    if (!r || offset > r->bytes.size() || bytes.size() > r->bytes.size() - offset)
        return false;
    // The region is refreshed before the copy so bytes outside the patched range come from the
    // latest file; the onWrite hook then saves the whole region.
    RefreshRegionLocked(*r);
    std::copy(bytes.begin(), bytes.end(), r->bytes.begin() + std::ptrdiff_t(offset));
    if (firmware_->onWrite)
        firmware_->onWrite(*r);
    return true;
}

int VirtualDevice::CommandsReceived() const {
    std::lock_guard lock(bus_->mutex_);
    return firmware_->CommandCount();
}

int VirtualDevice::OutputReportsReceived() const {
    std::lock_guard lock(bus_->mutex_);
    return outputReports_;
}

uint64_t VirtualDevice::ReportsLostInBuffers() const {
    std::lock_guard lock(bus_->mutex_);
    return lostInBuffers_;
}

QString VirtualDevice::RegionFile(const QString& region) const {
    return storage_ + "/" + name_ + "-" + region + ".bin";
}

// A missing or unreadable file gives the default stamp of all -1, so it compares equal to any
// earlier miss. The inode is part of the stamp because QSaveFile replaces the file, so a rewrite
// is caught even with the same size and time.
VirtualDevice::FileStamp VirtualDevice::StampOf(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {int64_t(st.st_ino), int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void VirtualDevice::RefreshRegionLocked(MemoryRegion& region) {
    if (storage_.isEmpty() || region.name == QLatin1String("info"))
        return;  // the information block is fixed by the model
    const QString path = RegionFile(region.name);
    const FileStamp stamp = StampOf(path);
    auto known = stamps_.find(region.name);
    if (known != stamps_.end() && known->second == stamp)
        return;
    // The stamp is recorded before reading, so a file that cannot be opened is not retried until
    // it changes again.
    stamps_[region.name] = stamp;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    // A file of another size belongs to another model version: ignored.
    if (size_t(data.size()) == region.bytes.size())
        std::copy(data.begin(), data.end(), region.bytes.begin());
}

// Each region is looked up by name to get the writable instance the refresh needs.
void VirtualDevice::RefreshAllLocked() {
    for (const MemoryRegion& r : firmware_->Regions())
        if (MemoryRegion* region = firmware_->Region(r.name))
            RefreshRegionLocked(*region);
}

bool VirtualDevice::SetStorageFolder(const QString& folder) {
    std::lock_guard lock(bus_->mutex_);
    // Stamps are cleared so every region is read from the new folder rather than matched against
    // stamps from the old one.
    stamps_.clear();
    // An empty folder detaches both hooks and keeps the current memory as it is.
    if (folder.isEmpty()) {
        storage_.clear();
        firmware_->onWrite = nullptr;
        firmware_->beforeAccess = nullptr;
        return true;
    }
    if (!QDir().mkpath(folder))
        return false;
    storage_ = QDir(folder).absolutePath();
    RefreshAllLocked();
    // Other processes (zr7ctl, a second program) keep the same files: a
    // region is read again when its file changed, and saved after a write.
    firmware_->beforeAccess = [this](MemoryRegion& r) { RefreshRegionLocked(r); };
    // Saves the whole region atomically. On a successful commit the new stamp is recorded, so this
    // device does not reread its own write; a failed open or commit leaves the old file and stamp.
    firmware_->onWrite = [this](const MemoryRegion& r) {
        const QString path = RegionFile(r.name);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(reinterpret_cast<const char*>(r.bytes.data()), qint64(r.bytes.size()));
            if (file.commit())
                stamps_[r.name] = StampOf(path);
        }
    };
    return true;
}

}  // namespace sim
