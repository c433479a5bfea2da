// The virtual headset's sound card: an audio library that holds every
// headset property in memory (within the ranges a real card has), exists
// while the virtual headset's cable is plugged, and has test controls:
// failure injection, changes "made elsewhere", a write log and a state file
// in the simulation folder.
#pragma once

#include "audio/HeadsetAudioLibrary.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class VirtualBus;

class VirtualSoundCard : public QObject, public audio::HeadsetAudioLibrary {
public:
    // `present` tells whether the card exists now (the cable is plugged);
    // without one the card is always present.
    explicit VirtualSoundCard(std::function<bool()> present = {});
    ~VirtualSoundCard() override;

    int ConfLibInit() override;
    int ConfLibUnInit() override;
    int CreateDeviceList() override;
    int GetDeviceCount(int list, int* count) override;
    int GetDeviceById(int list, int index, audio::EndpointRecord* record) override;
    int PropertyControl(const audio::EndpointRecord& endpoint, const QString& name,
                        audio::PropertyValue* a, const audio::PropertyValue* b,
                        int access) override;
    std::array<audio::FeatureSupport, audio::kFeatureCount> GetFeatureSupport() override;

    // --- test controls (any thread) ---------------------------------------

    // The next call (read or write) of this property fails and changes nothing.
    void FailNextCall(const QString& property);
    // ConfLibInit fails while set.
    void SetInitFails(bool fails);
    // The card lists no endpoints while set.
    void SetNoEndpoints(bool none);
    // Makes a feature's controls missing (no side-tone, no mute switch, no
    // equaliser): their properties then fail as on such a card.
    void SetFeatureAvailable(int feature, bool available);
    // A change made on the headset or another mixer: stored, logged as not
    // ours, kept in the state file and announced to the callback. False for
    // an unknown property or a value out of range.
    bool ChangeElsewhere(const QString& property, const audio::PropertyValue& value);
    // Checks presence now and announces a change (also done every 100 ms
    // while initialised).
    void CheckPresence();

    struct LogEntry {
        QString property;
        audio::PropertyValue value;
        int result = 0;  // what the write returned
    };
    std::vector<LogEntry> WriteLog() const;
    void ClearWriteLog();
    // The value held now (0 for properties never set and without a default).
    audio::PropertyValue Value(const QString& property) const;
    // One line per property, "Name = value", in catalogue order, after a line
    // on presence and endpoints.
    QString DumpState() const;

    // Keeps the state in `folder`/headset-soundcard.json (loaded now when
    // present, written after every change). False when the folder cannot be
    // created.
    bool SetStorageFolder(const QString& folder);

private:
    bool PresentLocked() const;
    bool FeatureMissingFor(const audio::PropertyInfo& info) const;
    int ReadLocked(const audio::PropertyInfo& info, audio::PropertyValue* a) const;
    void SaveLocked() const;

    mutable std::mutex mutex_;
    std::function<bool()> present_;
    bool initialised_ = false;
    bool initFails_ = false;
    bool noEndpoints_ = false;
    bool lastPresent_ = false;
    bool available_[audio::kFeatureCount] = {true, true, true, true, true, true, true};
    std::map<QString, int> failNext_;
    std::map<QString, audio::PropertyValue> values_;
    std::vector<audio::EndpointRecord> snapshot_[2];
    std::vector<LogEntry> log_;
    QString stateFile_;
    QTimer presenceTimer_;
};

// The sound card of a bus's virtual headset, kept beside the bus: created by
// AttachSoundCard (with its state in the bus's storage folder) or by
// InstallSoundCard, installed as the program's audio library while the bus
// is installed.
void AttachSoundCard(const std::shared_ptr<VirtualBus>& bus, const QString& storageFolder);
void InstallSoundCard(const std::shared_ptr<VirtualBus>& bus);
void UninstallSoundCard(const std::shared_ptr<VirtualBus>& bus);
// Null when the bus has none.
std::shared_ptr<VirtualSoundCard> SoundCardOf(const std::shared_ptr<VirtualBus>& bus);

}  // namespace sim
