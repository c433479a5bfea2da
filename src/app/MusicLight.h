// The main window's music light: the capture helper (launched at the
// window's start, watched from worker slot 1, greeted at timer 1011 and
// after each relaunch, told to leave at the window's end), its level frames
// turned into band means for the first keyboard page, and the music styles
// of "AudioFile.json" with their window.
#pragma once

#include "audio_light/AudioLightInfo.h"
#include "audio_light/AudioRecordLauncher.h"
#include "audio_light/MusicLevelStep.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace devices {
class IDeviceContract;
}

namespace app {

class WorkerTable;

class MusicLight {
public:
    struct Hooks {
        // An identity row of a keyboard (type 1 or 9) is attached.
        std::function<bool()> keyboardAttached;
        // The first page of the keyboard page list; null when none.
        std::function<devices::IDeviceContract*()> firstKeyboardPage;
        // The helper cannot be started (called at most once per run, never
        // inside the helper's own signals).
        std::function<void()> showOpenFailed;
    };

    explicit MusicLight(Hooks hooks);
    ~MusicLight();

    // Reads the styles; with `launch`, starts the helper and its watchdog
    // in `workers`' slot `slot`.
    void Start(WorkerTable& workers, int slot, bool launch);
    // Timer 1011: greeting (0, 3, 1) and the current style's colour.
    void Greet();
    // A kind 1 or 2 record that WM_COPYDATA accepted. False when its
    // payload is refused (too short).
    bool OnCopyData(uint32_t kind, const QByteArray& payload);
    // The window's end: 2, 4, 5, then up to 1 s before the helper is ended.
    void Shutdown();

    const audiolight::AudioLightInfo& Styles() const { return store_.Info(); }
    const audiolight::AudioLightStore& Store() const { return store_; }
    // The style window's OK: stored and written, then the colour sent.
    // False (nothing changed, nothing sent) when the file cannot be written.
    bool ApplyStyles(const audiolight::AudioLightInfo& info);
    // "device_reset_btn": the styles from the default file, colour sent.
    void ResetStyles();
    // "R_light_slider" ... : commands 6, 7, 8 with 0..255.
    void SendExternalColour(int component, int value);

    audiolight::AudioRecordLauncher& Launcher() { return *launcher_; }
    int Deliveries() const { return deliveries_; }

private:
    Hooks hooks_;
    audiolight::AudioLightStore store_;
    audiolight::MusicLevelStep levels_;
    std::unique_ptr<audiolight::AudioRecordLauncher> launcher_;
    int deliveries_ = 0;
};

}  // namespace app
