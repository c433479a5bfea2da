/*
 * Connects the capture helper's launcher to the keyboard page and the style store. Records from
 * the helper enter OnCopyData, just as copy data from the bus does. Peak records go straight to
 * the first keyboard page, and level frames go through the level step, which turns them into band
 * means. Start loads the styles before anything else, and the style colour is resent after each
 * change to the styles.
 */
#include "app/MusicLight.h"

#include "app/WorkerTable.h"
#include "audio_light/AudioRecordLock.h"
#include "devices/DeviceContract.h"
#include "platform/Debug.h"
#include "platform/Folders.h"

#include <QTimer>
#include <algorithm>
#include <span>

namespace app {

using audiorecord::Command;

namespace {

// A view over the payload's bytes without a copy; it is valid only while the payload lives.
std::span<const uint8_t> Bytes(const QByteArray& payload) {
    return {reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size())};
}

}  // namespace

MusicLight::MusicLight(Hooks hooks)
    : hooks_(std::move(hooks)), launcher_(std::make_unique<audiolight::AudioRecordLauncher>()) {
    // The launcher calls this for each record the helper sends, so helper records and bus copy
    // data share one path.
    launcher_->SetRecordHandler([this](uint32_t kind, const QByteArray& payload) {
        // The helper's records take the same way as copy data from the bus.
        OnCopyData(kind, payload);
    });
    launcher_->SetFailureHandler([this] {
        // Not inside the process object's signal: the message box runs its
        // own loop.
        QTimer::singleShot(0, launcher_.get(), [this] {
            if (hooks_.showOpenFailed)
                hooks_.showOpenFailed();
        });
    });
}

MusicLight::~MusicLight() {
    // Asks the helper to leave even when the window never called Shutdown itself.
    Shutdown();
}

void MusicLight::Start(WorkerTable& workers, int slot, bool launch) {
    // Loaded even without a launch, so Styles, Greet and the style window always have data.
    store_.Load(platform::GetUserDataRoot(), platform::GetDefaultDataFolder());
    if (!launch)
        return;
    launcher_->RequestLaunch();
    // The watchdog gets the link and lock path by value, so the worker thread never touches this
    // object.
    workers.Start(slot, [link = launcher_->Link(),
                         lock = audiorecord::DefaultLockPath()](const platform::StopEvent& stop) {
        audiolight::AudioRecordLauncher::RunWatchdog(stop, link, lock);
    });
}

void MusicLight::Greet() {
    launcher_->Greet();
    // The greeting goes first, then the colour of the current style, so the helper knows the
    // colour from the start.
    launcher_->SendStyleColour(store_.Info().CurrentColour());
}

bool MusicLight::OnCopyData(uint32_t kind, const QByteArray& payload) {
    // A peak record goes to the page whole. A record that ReadPeaks cannot read is logged and
    // refused.
    if (kind == audiorecord::kKindPeaks) {
        const auto peaks = audiolight::MusicLevelStep::ReadPeaks(Bytes(payload));
        if (!peaks) {
            platform::DebugLineF("peak record of %lld bytes refused",
                                 static_cast<long long>(payload.size()));
            return false;
        }
        if (devices::IDeviceContract* page =
                hooks_.firstKeyboardPage ? hooks_.firstKeyboardPage() : nullptr)
            page->SetAudioPeaks(peaks->data(), int(peaks->size()));
        return true;
    }
    if (kind != audiorecord::kKindLevelFrame)
        return false;
    // A frame shorter than kLevelFrameBytes is logged and refused before the level step reads it.
    if (payload.size() < qsizetype(audiorecord::kLevelFrameBytes)) {
        platform::DebugLineF("level frame of %lld bytes refused",
                             static_cast<long long>(payload.size()));
        return false;
    }
    // The frame counts only while a keyboard is attached; its differences
    // are taken in any case, so the first delivery compares neighbours.
    const bool keyboard = hooks_.keyboardAttached && hooks_.keyboardAttached();
    // Without a keyboard, the frame still updates the level step's differences, but its count
    // starts over and nothing is delivered.
    if (!keyboard) {
        levels_.OnLevelFrame(Bytes(payload));
        levels_.RestartCount();
        return true;
    }
    const auto means = levels_.OnLevelFrame(Bytes(payload));
    // When the level step gives no means for this frame, the frame is still accepted.
    if (!means)
        return true;
    if (devices::IDeviceContract* page =
            hooks_.firstKeyboardPage ? hooks_.firstKeyboardPage() : nullptr) {
        page->SetAudioSpectrum(means->data(), int(means->size()));
        // Only frames that actually reached a page are counted.
        ++deliveries_;
    }
    return true;
}

void MusicLight::Shutdown() {
    if (launcher_ && !launcher_->ShutDown())
        launcher_->Shutdown();
}

bool MusicLight::ApplyStyles(const audiolight::AudioLightInfo& info) {
    if (!store_.Save(info))
        return false;
    launcher_->SendStyleColour(store_.Info().CurrentColour());
    return true;
}

void MusicLight::ResetStyles() {
    store_.ResetFromDefault();
    launcher_->SendStyleColour(store_.Info().CurrentColour());
}

void MusicLight::SendExternalColour(int component, int value) {
    static constexpr Command kCommands[] = {Command::ExternalRed, Command::ExternalGreen,
                                            Command::ExternalBlue};
    // Component 0, 1 and 2 pick red, green and blue. Any other component is ignored, and the value
    // is clamped, so 300 is sent as 255.
    if (component < 0 || component > 2)
        return;
    launcher_->SendControl(kCommands[component], std::clamp(value, 0, 255));
}

}  // namespace app
