// One emulated physical device with its USB appearances (the device itself
// on its cable and, for the mouse and keyboard, its wireless receiver) and
// the test controls: plugging, power, answer timing and faults, input
// usages, battery, firmware version and a memory dump. All controls are
// thread-safe.
//
// Reports leave an interface in order, like reports on an interrupt
// endpoint: input reports (keys, buttons, notifications) at most one per
// input pace (1 ms by default), answers as soon as the reports before them
// have left (or on the report interval, when one is set).
#pragma once

#include "sim/FirmwareEmulator.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sim {

class VirtualBus;
class SimConnection;

enum class DeviceKind { Mouse, Keyboard, Mousepad, Headset };

class VirtualDevice {
public:
    DeviceKind Kind() const { return kind_; }
    QString Name() const { return name_; }
    bool HasReceiver() const { return appearances_.size() > 1; }

    // Plugging. The receiver appearance exists only for mouse and keyboard.
    void SetCablePlugged(bool plugged);
    void SetReceiverPlugged(bool plugged);
    // The device behind the receiver: when off, the receiver answers every
    // command with byte 3 = 0xAA.
    void SetPoweredOn(bool on);
    bool CablePlugged() const;
    bool ReceiverPlugged() const;
    bool PoweredOn() const;
    void Unplug();  // every appearance
    // Unplugs every appearance when the n-th command from now arrives
    // (that command gets no answer). 0 cancels.
    void UnplugAfterCommands(int n);

    // Answer timing and faults.
    void SetAnswerDelay(std::chrono::microseconds delay);
    // Every write (command or other output report) takes this long before
    // the device has it, like a slow USB transfer (0: at once).
    void SetWriteDuration(std::chrono::microseconds duration);
    // Answers leave only on multiples of this interval (0: at once), like
    // reports on an interrupt endpoint.
    void SetReportInterval(std::chrono::microseconds interval);
    void DropAnswers(int count);
    // The next `count` answers leave `delay` after their command (on top of
    // the answer delay): after the exchange gave up when the delay is past
    // its time limit.
    void AnswerLate(int count, std::chrono::microseconds delay);
    // The next `count` answers are cut to `length` bytes.
    void ShortenAnswers(int count, size_t length);
    // Every answer from now on is preceded by `count` unrelated reports of
    // the command collection.
    void SetUnsolicitedBeforeAnswer(int count);
    // Every answer from now on comes between these consumer-control reports
    // (one report per usage, 0 being a release): `before` after the
    // unsolicited reports, `after` behind the answer.
    void SetUsagesAroundAnswers(std::vector<uint16_t> before, std::vector<uint16_t> after);
    // While set, the device takes no output reports: a write blocks like a
    // USB transfer the device does not accept, until the device reads again
    // (the report is then handled), it is unplugged, the file is closed, or
    // the kernel's 5 s are over (the write fails).
    void SetStopsReading(bool stopped);
    // Time between two input reports of one interface (0: none).
    void SetInputPace(std::chrono::microseconds pace);

    // Input usages on the consumer-control collection of the appearance in
    // use (cable first, then a powered receiver), each followed by a release.
    // For the headset these are its buttons.
    void SendUsage(uint16_t usage);
    // One consumer-control report per entry, in order (0: the release
    // report).
    void SendUsageReports(const std::vector<uint16_t>& usages);
    void PressKey(uint8_t devicePosition);    // 0x05xx
    void ReleaseKey(uint8_t devicePosition);  // 0x06xx
    void PressProfileButton();                // next profile, 0x10pp
    void PressDpiButton();                    // next DPI stage, 0x11sp (mouse)

    void SetBattery(uint8_t percent, uint8_t charging);
    void SetPhoneOnPad(uint8_t state);
    void SetFirmwareVersion(uint16_t version);

    QString DumpMemory() const;
    std::vector<uint8_t> RegionBytes(const QString& region) const;
    bool SetRegionBytes(const QString& region, size_t offset, const std::vector<uint8_t>& bytes);
    int CommandsReceived() const;
    // Output reports other than commands (headset LEDs) received so far.
    int OutputReportsReceived() const;
    // Input reports lost because an open file's 64-report buffer was full.
    uint64_t ReportsLostInBuffers() const;

    // Keeps the memory in files of this folder (loaded now when present,
    // saved after every write). False when the folder cannot be created.
    bool SetStorageFolder(const QString& folder);

private:
    friend class VirtualBus;
    friend class SimConnection;
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Interface {
        uint16_t number = 0;
        std::vector<uint8_t> descriptor;
        int collections = 0;
        uint8_t usageReportId = 0;  // 0: no consumer usages here
        bool commands = false;
        std::vector<std::weak_ptr<SimConnection>> connections;
        // The endpoint: when the last report queued on it leaves, when the
        // last input report does, and how many wait in the bus' schedule.
        TimePoint endpointFree{};
        TimePoint lastInput{};
        int scheduled = 0;
    };
    struct Appearance {
        QString tag;
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        bool receiver = false;
        bool plugged = false;
        uint64_t plugCount = 0;  // reports of an earlier plug-in are not delivered
        std::vector<Interface> interfaces;
    };
    struct FileStamp {
        int64_t inode = -1, size = -1, mtimeNs = -1;
        bool operator==(const FileStamp&) const = default;
    };

    VirtualDevice(VirtualBus* bus, DeviceKind kind, QString name);
    void SetPluggedLocked(size_t appearance, bool plugged);
    Appearance* InputAppearanceLocked();
    size_t AppearanceIndex(const Appearance* appearance) const;
    void SendUsageReportsLocked(const std::vector<uint16_t>& usages);
    QString RegionFile(const QString& region) const;
    static FileStamp StampOf(const QString& file);
    // Takes a region's file when another process changed it.
    void RefreshRegionLocked(MemoryRegion& region);
    void RefreshAllLocked();

    VirtualBus* bus_;
    DeviceKind kind_;
    QString name_;
    std::unique_ptr<FirmwareEmulator> firmware_;
    std::vector<Appearance> appearances_;
    bool poweredOn_ = true;
    int unplugAfter_ = 0;
    int dropAnswers_ = 0;
    int lateAnswers_ = 0;
    std::chrono::microseconds lateDelay_{0};
    int shortAnswers_ = 0;
    size_t shortLength_ = 64;
    int unsolicited_ = 0;
    std::vector<uint16_t> usagesBefore_, usagesAfter_;
    bool stopsReading_ = false;
    int outputReports_ = 0;
    uint64_t lostInBuffers_ = 0;
    std::chrono::microseconds delay_{0};
    std::chrono::microseconds writeDuration_{0};
    TimePoint answersReadyFrom_{};  // when the firmware finishes the last command
    std::chrono::microseconds interval_{0};
    std::chrono::microseconds inputPace_{1000};
    QString storage_;
    std::map<QString, FileStamp> stamps_;  // what this device last read or wrote
};

}  // namespace sim
