// The headset's audio library on this system: the USB sound card through
// the ALSA mixer (microphone and side-tone levels and mute), the equaliser
// through PipeWire, and the effects this system cannot apply kept as set.
#pragma once

#include "audio/AlsaMixer.h"
#include "audio/CardLocator.h"
#include "audio/CardWatch.h"
#include "audio/HeadsetAudioLibrary.h"
#include "audio/KeptProperties.h"
#include "audio/PipeWireEqualiser.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <optional>

namespace audio {

struct SystemAudioConfig {
    QString procAsound = QStringLiteral("/proc/asound");
    QString devSnd = QStringLiteral("/dev/snd");
    QString usbId = QLatin1String(kHeadsetUsbId);
    // The ALSA control device of the card; empty: "hw:N" of the card found.
    QString mixerDevice;
    // Use PipeWire for the equaliser when it runs (else the bands are kept).
    bool equaliser = true;
};

class SystemAudioLibrary : public QObject, public HeadsetAudioLibrary {
public:
    explicit SystemAudioLibrary(SystemAudioConfig config = {});
    ~SystemAudioLibrary() override;

    int ConfLibInit() override;
    int ConfLibUnInit() override;
    int CreateDeviceList() override;
    int GetDeviceCount(int list, int* count) override;
    int GetDeviceById(int list, int index, EndpointRecord* record) override;
    int PropertyControl(const EndpointRecord& endpoint, const QString& name, PropertyValue* a,
                        const PropertyValue* b, int access) override;
    std::array<FeatureSupport, kFeatureCount> GetFeatureSupport() override;

    // Looks for the card now (the watch does it by itself).
    void RescanCard();
    // The card in use, -1 when none.
    int CardIndex() const { return card_ ? card_->index : -1; }
    PipeWireEqualiser& Equaliser() { return equaliser_; }

private:
    std::vector<EndpointRecord> EndpointsOf(const CardInfo& card, int list) const;
    bool EndpointPresent(const EndpointRecord& endpoint) const;
    EndpointRecord CaptureRecord() const;
    bool OpenMixer();
    int MixerCall(const PropertyInfo& info, bool write, PropertyValue* a);
    int EqualiserCall(const PropertyInfo& info, bool write, PropertyValue* a);
    std::optional<PropertyValue> ReadMixerValue(const QString& name) const;
    void RefreshMixerCache(bool notify);

    SystemAudioConfig config_;
    bool initialised_ = false;
    std::optional<CardInfo> card_;
    std::vector<EndpointRecord> snapshot_[2];
    AlsaMixer mixer_;
    CardWatch watch_;
    QTimer mixerRetry_;
    int mixerRetries_ = 0;
    PipeWireEqualiser equaliser_;
    KeptProperties kept_;
    std::map<QString, PropertyValue> mixerCache_;
    QMetaObject::Connection quitConnection_;
};

}  // namespace audio
