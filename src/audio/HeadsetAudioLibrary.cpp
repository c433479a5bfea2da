/*
 * Implements the shared part of every headset audio library. A context object lives on the
 * application's thread and notices are queued onto it, and a shared holder keeps the one
 * registered callback. Feature support is turned into plain flags. Each notice reaches the
 * callback only later, through that thread's event loop.
 */
#include "audio/HeadsetAudioLibrary.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace audio {

HeadsetAudioLibrary::HeadsetAudioLibrary()
    : context_(std::make_unique<QObject>()), callback_(std::make_shared<ChangeCallback>()) {
    if (QCoreApplication* app = QCoreApplication::instance())
        context_->moveToThread(app->thread());
}

HeadsetAudioLibrary::~HeadsetAudioLibrary() = default;

void HeadsetAudioLibrary::RegisterCallbackFunction(ChangeCallback callback) {
    // Notices already queued see the new function; a removed one drops them.
    *callback_ = std::move(callback);
}

void HeadsetAudioLibrary::PostChange(const AudioChange& change) {
    // The queued lambda holds only a weak reference, so it does not keep the callback holder
    // alive; once the holder is gone the notice is dropped.
    std::weak_ptr<ChangeCallback> target = callback_;
    QMetaObject::invokeMethod(
        context_.get(),
        [target, change] {
            if (auto callback = target.lock(); callback && *callback)
                (*callback)(change);
        },
        Qt::QueuedConnection);
}

std::vector<int32_t> FeatureFlags(const std::array<FeatureSupport, kFeatureCount>& support) {
    std::vector<int32_t> flags;
    for (const FeatureSupport& s : support)
        flags.push_back(s.available ? 1 : 0);
    return flags;
}

}  // namespace audio
