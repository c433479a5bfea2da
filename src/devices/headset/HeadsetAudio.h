// The headset's side of its audio library: starting it, the playback and
// capture endpoints in use, and property reads and writes by name, each on
// the endpoint whose direction carries it. Reads are checked here, so what
// the device gets is either a value in range or nothing.
//
// UI thread only. Notices of the library reach the callback given to Start.
#pragma once

#include "audio/EndpointSelection.h"
#include "audio/HeadsetAudioLibrary.h"
#include "devices/headset/HeadsetAudioValues.h"
#include "devices/headset/HeadsetPanels.h"

#include <memory>
#include <optional>

namespace devices::headset {

// What the headset holds, as far as it could be read.
struct AudioReadings {
    std::optional<bool> micMuted;
    std::optional<int> micLevel;
    std::optional<double> micDecibels;
    std::optional<bool> monitorMuted;
    std::optional<int> monitorLevel;
    std::optional<double> monitorDecibels;
    std::array<std::optional<int32_t>, kBandCount> bands{};
    std::optional<bool> voiceOn;
    std::optional<int> voice;  // 1..4
};

class HeadsetAudio {
public:
    // ConfLibInit of `library` and the callback for its notices; 0, or the
    // failing result (the library is then not used). A library already
    // started is kept (0).
    int Start(std::shared_ptr<audio::HeadsetAudioLibrary> library, audio::ChangeCallback onChange);
    bool IsStarted() const { return started_; }
    // Removes the callback; the library is left running for others.
    void Detach();

    // Looks the endpoints up again; true when they differ from before.
    bool SelectEndpoints();
    bool HasPlayback() const { return endpoints_.hasPlayback; }
    bool HasCapture() const { return endpoints_.hasCapture; }
    bool HasEndpoints() const { return HasPlayback() || HasCapture(); }
    // True when `endpoint` is the capture (or playback) endpoint in use.
    bool IsCapture(const audio::EndpointRecord& endpoint) const;
    bool IsPlayback(const audio::EndpointRecord& endpoint) const;

    // A property on the endpoint of its direction; kAudioNotInitialised
    // before Start, kAudioNoEndpoint without that endpoint, else the
    // library's result.
    int Read(const char* name, audio::PropertyValue* value);
    int Write(const char* name, const audio::PropertyValue& value,
              const std::optional<audio::PropertyValue>& second = std::nullopt);

    // Microphone (monitoring = false) or monitoring (true) level 0..100 and
    // mute; nothing when the read failed or the value is out of range.
    std::optional<int> ReadLevel(bool monitoring);
    std::optional<bool> ReadMuted(bool monitoring);
    std::optional<double> ReadDecibels(bool monitoring);
    int WriteLevel(bool monitoring, int level);
    int WriteMuted(bool monitoring, bool muted);
    // Everything the page shows, in the order the library is asked: the
    // microphone, the monitoring path (only when its maximum reads), the
    // bands, the voice changer.
    AudioReadings ReadAll();

    // Which controls can act, and why not (all off with `initFailed`).
    AudioAvailability Availability() const;

    const audio::SelectedEndpoints& Endpoints() const { return endpoints_; }
    audio::HeadsetAudioLibrary* Library() const { return library_.get(); }

private:
    // The endpoint that carries property `name`; kAudioOk or why none.
    int EndpointFor(const char* name, audio::EndpointRecord* endpoint) const;

    std::shared_ptr<audio::HeadsetAudioLibrary> library_;
    bool started_ = false;
    audio::SelectedEndpoints endpoints_;
};

// The panel lines and enabled parts for the library's feature table; with
// `initFailed` nothing can act and every line says the audio did not start.
AudioAvailability AvailabilityOf(const std::array<audio::FeatureSupport, audio::kFeatureCount>& f,
                                 bool initFailed);

}  // namespace devices::headset
