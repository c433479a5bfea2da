/*
 * Runs a virtual HID bus: it owns VirtualDevices, lists their plugged interfaces as "sim:" paths,
 * opens SimConnections on them, and runs each report written through a connection against the
 * device's firmware. The answer goes to every open connection of that interface. mutex_ guards
 * devices, connections and device state, and queueMutex_ guards a time-ordered queue of later
 * deliveries, which a scheduler thread drains from construction until destruction. mutex_ is
 * always taken before queueMutex_ (Schedule runs under mutex_, and SchedulerLoop drops queueMutex_
 * before it takes mutex_). Reports that were queued before an unplug and replug are dropped by
 * comparing plug counts.
 */
#include "sim/VirtualBus.h"

#include "hid/DeviceIdentity.h"
#include "hid/ReportDescriptor.h"
#include "sim/Descriptors.h"
#include "sim/SimConnection.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace sim {

namespace {

constexpr char kPrefix[] = "sim:";

QString KindName(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Mouse:
            return QStringLiteral("mouse");
        case DeviceKind::Keyboard:
            return QStringLiteral("keyboard");
        case DeviceKind::Mousepad:
            return QStringLiteral("mousepad");
        case DeviceKind::Headset:
            return QStringLiteral("headset");
    }
    return {};
}

}  // namespace

// The bus must be held by a shared_ptr, because Open passes shared_from_this() to each connection.
std::shared_ptr<VirtualBus> VirtualBus::Create() {
    return std::shared_ptr<VirtualBus>(new VirtualBus());
}

VirtualBus::VirtualBus() {
    // The thread uses `this` until the destructor joins it.
    scheduler_ = std::thread([this] { SchedulerLoop(); });
}

VirtualBus::~VirtualBus() {
    {
        std::lock_guard lock(queueMutex_);
        // Setting the flag under queueMutex_ stops the loop from missing it between its check and
        // its wait; the join finishes before any member is destroyed.
        stopping_ = true;
        queueChanged_.notify_all();
    }
    scheduler_.join();
}

// The folder is stored under the lock, then given to each existing device outside it. Because the
// call comes first in `d->SetStorageFolder(folder) && ok`, every device is still updated after an
// earlier failure, and the result is false if any device failed.
bool VirtualBus::SetStorageFolder(const QString& folder) {
    {
        std::lock_guard lock(mutex_);
        storage_ = folder;
    }
    bool ok = true;
    for (VirtualDevice* d : Devices())
        ok = d->SetStorageFolder(folder) && ok;
    return ok;
}

// The folder is copied under the lock, and the device's SetStorageFolder runs after the lock is
// released.
VirtualDevice* VirtualBus::AddDevice(DeviceKind kind) {
    VirtualDevice* device = AddDeviceUnstored(kind);
    QString folder;
    {
        std::lock_guard lock(mutex_);
        folder = storage_;
    }
    if (!folder.isEmpty())
        device->SetStorageFolder(folder);
    return device;
}

// The first device of a kind is named after the kind alone, and later ones get the new count; a
// third mouse is "mouse-3".
VirtualDevice* VirtualBus::AddDeviceUnstored(DeviceKind kind) {
    std::lock_guard lock(mutex_);
    int same = 0;
    for (const auto& d : devices_)
        if (d->kind_ == kind)
            ++same;
    QString name = KindName(kind);
    if (same > 0)
        name += QStringLiteral("-%1").arg(same + 1);
    // Devices live behind unique_ptr, so the pointers handed out stay valid when devices_ grows.
    devices_.push_back(std::unique_ptr<VirtualDevice>(new VirtualDevice(this, kind, name)));
    return devices_.back().get();
}

// Returns the first device of that kind, or null.
VirtualDevice* VirtualBus::Device(DeviceKind kind) const {
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_)
        if (d->kind_ == kind)
            return d.get();
    return nullptr;
}

VirtualDevice* VirtualBus::Device(const QString& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& d : devices_)
        if (d->name_ == name)
            return d.get();
    return nullptr;
}

// Returns a snapshot, so callers such as SetStorageFolder can iterate without holding mutex_.
std::vector<VirtualDevice*> VirtualBus::Devices() const {
    std::lock_guard lock(mutex_);
    std::vector<VirtualDevice*> list;
    for (const auto& d : devices_)
        list.push_back(d.get());
    return list;
}

// One device per kind: a cable model and a receiver model of the same kind share the device and
// plug different appearances. For example, "mouse,mouse-receiver" gives one mouse with both cable
// and receiver plugged.
VirtualDevice* VirtualBus::AddModel(Model model) {
    DeviceKind kind = DeviceKind::Mouse;
    bool receiver = false;
    switch (model) {
        case Model::Mouse:
            break;
        case Model::MouseReceiver:
            receiver = true;
            break;
        case Model::Keyboard:
            kind = DeviceKind::Keyboard;
            break;
        case Model::KeyboardReceiver:
            kind = DeviceKind::Keyboard;
            receiver = true;
            break;
        case Model::Mousepad:
            kind = DeviceKind::Mousepad;
            break;
        case Model::Headset:
            kind = DeviceKind::Headset;
            break;
    }
    VirtualDevice* device = Device(kind);
    if (!device)
        device = AddDevice(kind);
    if (receiver)
        device->SetReceiverPlugged(true);
    else
        device->SetCablePlugged(true);
    return device;
}

// A negative count is treated as 0; the next `count` calls to Enumerate fail.
void VirtualBus::FailEnumerations(int count) {
    std::lock_guard lock(mutex_);
    failEnumerations_ = std::max(0, count);
}

// A forced failure uses up one of the counted failures and adds no paths. Each plugged interface
// gives "sim:<name>/<tag>?vid_xxxx&pid_xxxx&mi_xx" in lowercase zero-padded hex. An interface with
// more than one collection gives one path per collection instead, with "&col01", "&col02" and so
// on appended, also in hex, so collection 16 is "&col10".
bool VirtualBus::Enumerate(QStringList& paths) {
    std::lock_guard lock(mutex_);
    if (failEnumerations_ > 0) {
        --failEnumerations_;
        return false;
    }
    for (const auto& d : devices_) {
        for (const VirtualDevice::Appearance& a : d->appearances_) {
            if (!a.plugged)
                continue;
            for (const VirtualDevice::Interface& i : a.interfaces) {
                const QString base = QStringLiteral("%1%2/%3?vid_%4&pid_%5&mi_%6")
                                         .arg(QLatin1String(kPrefix), d->name_, a.tag)
                                         .arg(a.vendorId, 4, 16, QChar('0'))
                                         .arg(a.productId, 4, 16, QChar('0'))
                                         .arg(i.number, 2, 16, QChar('0'));
                if (i.collections <= 1)
                    paths << base;
                else
                    for (int c = 1; c <= i.collections; ++c)
                        paths << base + QStringLiteral("&col%1").arg(c, 2, 16, QChar('0'));
            }
        }
    }
    return true;
}

bool VirtualBus::Handles(const QString& path) const {
    return path.startsWith(QLatin1String(kPrefix));
}

// Callers hold mutex_. The path must have exactly "name/tag" between the prefix and '?', and the
// vendor, product and interface number must all match the appearance. A collection number above
// the interface's count fails. Plugged state is not checked here; Open and IsPresent check it.
bool VirtualBus::Locate(const QString& path, VirtualDevice** device, size_t* appearance,
                        size_t* interface) const {
    if (!Handles(path))
        return false;
    const qsizetype query = path.indexOf('?');
    // Skips the four characters of "sim:"; without a '?' the rest of the path is kept.
    const QString head = path.mid(4, query < 0 ? -1 : query - 4);
    const QStringList parts = head.split('/');
    if (parts.size() != 2)
        return false;
    const uint16_t number = hid::ParseInterfaceNumber(path);
    for (const auto& d : devices_) {
        if (d->name_ != parts[0])
            continue;
        for (size_t a = 0; a < d->appearances_.size(); ++a) {
            const VirtualDevice::Appearance& app = d->appearances_[a];
            if (app.tag != parts[1] || hid::ParseVendorId(path) != app.vendorId ||
                hid::ParseProductId(path) != app.productId)
                continue;
            for (size_t i = 0; i < app.interfaces.size(); ++i) {
                if (app.interfaces[i].number != number)
                    continue;
                const uint16_t col = hid::ParseCollectionNumber(path);
                if (col > app.interfaces[i].collections)
                    return false;
                *device = d.get();
                *appearance = a;
                *interface = i;
                return true;
            }
        }
    }
    return false;
}

std::shared_ptr<hid::HidConnection> VirtualBus::Open(const QString& path,
                                                     const hid::OpenOptions& options,
                                                     QString* error) {
    std::lock_guard lock(mutex_);
    VirtualDevice* device = nullptr;
    size_t a = 0, i = 0;
    // Unknown paths and unplugged appearances fail in the same way.
    if (!Locate(path, &device, &a, &i) || !device->appearances_[a].plugged) {
        if (error)
            *error = QStringLiteral("no such device: %1").arg(path);
        return nullptr;
    }
    VirtualDevice::Appearance& app = device->appearances_[a];
    VirtualDevice::Interface& iface = app.interfaces[i];
    // The firmware version is read at open time; a later SetFirmwareVersion does not change this
    // connection's attributes.
    hid::HidAttributes attributes{app.vendorId, app.productId,
                                  device->firmware_->FirmwareVersion()};
    // The connection holds the bus strongly, while the interface keeps only a weak reference to
    // the connection, so closing the connection does not depend on the bus.
    auto conn = std::make_shared<SimConnection>(shared_from_this(), device, a, i, iface.descriptor,
                                                attributes, options);
    // Forget connections that were closed.
    std::erase_if(iface.connections, [](const auto& w) { return w.expired(); });
    iface.connections.push_back(conn);
    return conn;
}

bool VirtualBus::IsPresent(const QString& path) {
    std::lock_guard lock(mutex_);
    VirtualDevice* device = nullptr;
    size_t a = 0, i = 0;
    return Locate(path, &device, &a, &i) && device->appearances_[a].plugged;
}

void VirtualBus::WakeWriters() {
    { std::lock_guard lock(mutex_); }
    writersWake_.notify_all();
}

// Holds mutex_ throughout, except during the injected write delay and the wait for a device that
// stops reading. After each of these, plugged state is checked again, because an unplug may have
// happened meanwhile.
hid::IoStatus VirtualBus::HandleWrite(SimConnection& connection, const uint8_t* data,
                                      size_t length) {
    std::unique_lock lock(mutex_);
    VirtualDevice& device = *connection.Device();
    const size_t a = connection.AppearanceIndex();
    const size_t i = connection.InterfaceIndex();
    VirtualDevice::Appearance& app = device.appearances_[a];
    if (!app.plugged || length == 0)
        return hid::IoStatus::Failed;
    if (device.writeDuration_.count() > 0) {
        const auto duration = device.writeDuration_;
        lock.unlock();
        // The lock is released while sleeping, so other connections and the scheduler keep
        // working.
        std::this_thread::sleep_for(duration);
        lock.lock();
        if (!app.plugged)
            return hid::IoStatus::Failed;
    }
    if (device.stopsReading_) {
        // The host controller retries the transfer until the device takes
        // it; the kernel gives up after 5 s.
        const auto limit = Clock::now() + std::chrono::seconds(5);
        // wait_until releases mutex_ while waiting; WakeWriters and unplugs wake it early, and the
        // predicate decides which status is returned.
        writersWake_.wait_until(lock, limit, [&] {
            return !device.stopsReading_ || !app.plugged || connection.Aborted();
        });
        if (connection.Aborted())
            return hid::IoStatus::Aborted;
        if (!app.plugged)
            return hid::IoStatus::Failed;
        if (device.stopsReading_)
            return hid::IoStatus::Timeout;
    }
    VirtualDevice::Interface& iface = app.interfaces[i];
    // Non-command report ids, and any report on an interface without commands, go to the
    // firmware's output-report handler.
    if (data[0] != kCommandReportId || !iface.commands) {
        // Other output reports (the headset's LEDs); unknown ids fail.
        if (!device.firmware_->HandleOutputReport(data, length))
            return hid::IoStatus::Failed;
        ++device.outputReports_;
        return hid::IoStatus::Ok;
    }
    if (length != 64)
        return hid::IoStatus::Failed;  // the output report is 64 bytes
    // Counts commands down; for example, with 2 the first command is answered, and the second
    // unplugs every appearance and gets no answer.
    if (device.unplugAfter_ > 0 && --device.unplugAfter_ == 0) {
        for (size_t k = 0; k < device.appearances_.size(); ++k)
            device.SetPluggedLocked(k, false);
        // Wakes writers stuck behind stopsReading_ so that they see the unplug and fail.
        writersWake_.notify_all();
        return hid::IoStatus::Ok;  // sent, never answered
    }
    Report answer{};
    // A receiver whose device is powered off answers without running the firmware: byte 3 is 0xAA,
    // followed by the checksum.
    if (app.receiver && !device.poweredOn_) {
        answer[0] = kCommandReportId;
        answer[3] = 0xAA;
        FirmwareEmulator::FinishReport(answer);
    } else {
        answer = device.firmware_->HandleCommand(data);
    }
    // The firmware has already run the command, so its memory changes even though the answer is
    // thrown away.
    if (device.dropAnswers_ > 0) {
        --device.dropAnswers_;
        return hid::IoStatus::Ok;
    }
    size_t answerLength = answer.size();
    // Only the delivered length shrinks; the answer itself was complete.
    if (device.shortAnswers_ > 0) {
        --device.shortAnswers_;
        answerLength = std::min(answerLength, device.shortLength_);
    }
    // The firmware answers in order: an answer is never ready before the
    // one of the command before it.
    const auto now = Clock::now();
    auto ready = now + std::chrono::duration_cast<Clock::duration>(device.delay_);
    if (device.lateAnswers_ > 0) {
        --device.lateAnswers_;
        ready += device.lateDelay_;
    }
    // For example, if command A's answer is late and ready at t+100 ms, command B sent at t+10 ms
    // with no delay still becomes ready at t+100 ms. Equal ready times keep their order through
    // Schedule's sequence number.
    ready = std::max(ready, device.answersReadyFrom_);
    device.answersReadyFrom_ = ready;
    // These notifications are produced at once and so reach readers before the answer; byte 8
    // numbers them from 0.
    for (int n = 0; n < device.unsolicited_; ++n) {
        Report event{};
        event[0] = kCommandReportId;
        event[3] = 0x40;  // a notification the host does not wait for
        event[8] = uint8_t(n);
        FirmwareEmulator::FinishReport(event);
        ProduceLocked(device, a, i, event.data(), event.size(), ReportKind::Input);
    }
    device.SendUsageReportsLocked(device.usagesBefore_);
    // A later answer is queued unproduced, so endpoint pacing and frame alignment are applied when
    // it becomes ready, not now.
    if (ready > now)
        ProduceLaterLocked(device, a, i, answer.data(), answerLength, ready - now);
    else
        ProduceLocked(device, a, i, answer.data(), answerLength, ReportKind::Answer);
    device.SendUsageReportsLocked(device.usagesAfter_);
    return hid::IoStatus::Ok;
}

// Each live connection gets its own copy; each full buffer adds one to lostInBuffers_.
void VirtualBus::DeliverLocked(VirtualDevice& device, VirtualDevice::Interface& iface,
                               const uint8_t* report, size_t length) {
    for (const auto& weak : iface.connections)
        if (auto conn = weak.lock())
            if (!conn->Push(report, length))
                ++device.lostInBuffers_;
}

// Works out when the report may leave the interface, never earlier than the previous report
// (endpointFree). Input reports are also spaced by inputPace_ after the last input. Answers are
// rounded up to a multiple of interval_ from epoch_: with an interval of 1000 µs and due 2300 µs
// after epoch_, (2300 + 999) / 1000 * 1000 gives 3000 µs.
void VirtualBus::ProduceLocked(VirtualDevice& device, size_t a, size_t i, const uint8_t* report,
                               size_t length, ReportKind kind) {
    using namespace std::chrono;
    VirtualDevice::Appearance& app = device.appearances_[a];
    VirtualDevice::Interface& iface = app.interfaces[i];
    const auto now = Clock::now();
    auto due = std::max(now, iface.endpointFree);
    if (kind == ReportKind::Input) {
        due = std::max(due, iface.lastInput + device.inputPace_);
        iface.lastInput = due;
    } else if (device.interval_.count() > 0) {
        // Answers leave on the next frame boundary.
        const auto since = duration_cast<microseconds>(due - epoch_).count();
        const auto step = device.interval_.count();
        due = epoch_ + microseconds((since + step - 1) / step * step);
    }
    iface.endpointFree = due;
    // Delivers at once only if nothing is queued for this interface, so an immediate report never
    // overtakes a scheduled one.
    if (due <= now && iface.scheduled == 0) {
        DeliverLocked(device, iface, report, length);
        return;
    }
    ++iface.scheduled;
    Pending pending;
    pending.device = &device;
    pending.appearance = a;
    pending.interface = i;
    // Remembers the plug count, so a report whose appearance was unplugged and replugged in the
    // meantime is dropped rather than delivered.
    pending.plugCount = app.plugCount;
    pending.report.assign(report, report + length);
    // Marks a report that has already been paced; the scheduler delivers it directly and releases
    // its slot in `scheduled`.
    pending.produced = true;
    Schedule(due, std::move(pending));
}

void VirtualBus::ProduceLaterLocked(VirtualDevice& device, size_t a, size_t i,
                                    const uint8_t* report, size_t length, Clock::duration delay) {
    Pending pending;
    pending.device = &device;
    pending.appearance = a;
    pending.interface = i;
    pending.plugCount = device.appearances_[a].plugCount;
    pending.report.assign(report, report + length);
    Schedule(Clock::now() + delay, std::move(pending));
}

// The key (due, sequence) orders equal due times by insertion, and the notify makes the scheduler
// look again at the earliest entry.
void VirtualBus::Schedule(Clock::time_point due, Pending pending) {
    std::lock_guard queueLock(queueMutex_);
    queue_.emplace(std::make_pair(due, ++sequence_), std::move(pending));
    queueChanged_.notify_all();
}

// Sleeps until the earliest entry is due; a new, earlier entry wakes it through queueChanged_.
// queueMutex_ is released before mutex_ is taken, so producers can keep scheduling and the lock
// order is kept.
void VirtualBus::SchedulerLoop() {
    std::unique_lock queueLock(queueMutex_);
    for (;;) {
        if (stopping_)
            return;
        if (queue_.empty()) {
            queueChanged_.wait(queueLock);
            continue;
        }
        const auto due = queue_.begin()->first.first;
        if (Clock::now() < due) {
            queueChanged_.wait_until(queueLock, due);
            continue;
        }
        Pending pending = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        queueLock.unlock();
        {
            std::lock_guard lock(mutex_);
            VirtualDevice& device = *pending.device;
            VirtualDevice::Appearance& app = device.appearances_[pending.appearance];
            VirtualDevice::Interface& iface = app.interfaces[pending.interface];
            // Stale means the appearance is unplugged, or was unplugged and replugged after the
            // report was queued.
            const bool current = app.plugged && app.plugCount == pending.plugCount;
            if (!pending.produced) {
                // A due unproduced answer goes through ProduceLocked, which either delivers it or
                // queues it again as produced.
                if (current)
                    ProduceLocked(device, pending.appearance, pending.interface,
                                  pending.report.data(), pending.report.size(), ReportKind::Answer);
            } else {
                if (current)
                    DeliverLocked(device, iface, pending.report.data(), pending.report.size());
                // The count goes down even for dropped reports, so an interface does not stay
                // blocked after an unplug.
                if (iface.scheduled > 0)
                    --iface.scheduled;
            }
        }
        queueLock.lock();
    }
}

}  // namespace sim
