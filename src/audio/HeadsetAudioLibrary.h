// The headset's audio library: the calls the headset device makes to read
// and set microphone, monitoring, equaliser and effect properties, and the
// notices it receives when something changes elsewhere.
//
// Every call is made on the UI thread. Results are 0 for success, else an
// AudioResult. Notices are posted to the UI thread and never delivered from
// inside a call.
#pragma once

#include "audio/AudioTypes.h"
#include "audio/Properties.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

class QObject;

namespace audio {

inline constexpr int kPropertyRead = 0;
inline constexpr int kPropertyWrite = 1;

using ChangeCallback = std::function<void(const AudioChange&)>;

class HeadsetAudioLibrary {
public:
    HeadsetAudioLibrary();
    virtual ~HeadsetAudioLibrary();
    HeadsetAudioLibrary(const HeadsetAudioLibrary&) = delete;
    HeadsetAudioLibrary& operator=(const HeadsetAudioLibrary&) = delete;

    // Starts the library (watches, sound-server connection). Calling it again
    // after success does nothing and returns 0.
    virtual int ConfLibInit() = 0;
    // Stops it: the equaliser hands the default output back, watches end.
    virtual int ConfLibUnInit() = 0;
    // Takes a snapshot of the endpoints present now.
    virtual int CreateDeviceList() = 0;
    // Number of endpoints of a list (kPlaybackList, kCaptureList) in the
    // snapshot.
    virtual int GetDeviceCount(int list, int* count) = 0;
    // The record of endpoint `index` of a list in the snapshot.
    virtual int GetDeviceById(int list, int index, EndpointRecord* record) = 0;
    // Reads (`access` kPropertyRead) a property into `a`, or writes `a` to it
    // (kPropertyWrite). `b` is the optional second value (the channel of a
    // level, the surround sub-record); it is accepted and not needed here.
    virtual int PropertyControl(const EndpointRecord& endpoint, const QString& name,
                                PropertyValue* a, const PropertyValue* b, int access) = 0;
    // Why each of the seven features can or cannot act now.
    virtual std::array<FeatureSupport, kFeatureCount> GetFeatureSupport() = 0;

    // The function that receives notices (one; an empty one removes it).
    void RegisterCallbackFunction(ChangeCallback callback);

protected:
    // Queues a notice for the callback on the UI thread; safe from any thread.
    void PostChange(const AudioChange& change);
    // The object notices are queued on (lives on the UI thread).
    QObject* NoticeContext() const { return context_.get(); }

private:
    std::unique_ptr<QObject> context_;
    std::shared_ptr<ChangeCallback> callback_;
};

// "GetSupportFeature" from the feature table: seven flags.
std::vector<int32_t> FeatureFlags(const std::array<FeatureSupport, kFeatureCount>& support);

}  // namespace audio
