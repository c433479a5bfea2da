// The audio library the headset uses: the system's (sound card, PipeWire),
// or one installed in its place, such as the virtual card of the simulation.
#pragma once

#include "audio/HeadsetAudioLibrary.h"
#include "audio/SystemAudioLibrary.h"

#include <memory>
#include <mutex>
#include <vector>

namespace audio {

class LibraryRegistry {
public:
    static LibraryRegistry& Instance();

    // The last installed library, else the system library (created on first
    // use, on the UI thread).
    std::shared_ptr<HeadsetAudioLibrary> Current();
    void Install(std::shared_ptr<HeadsetAudioLibrary> library);
    void Remove(const std::shared_ptr<HeadsetAudioLibrary>& library);
    // Where the system library looks; takes effect when it is next created.
    void SetSystemConfig(const SystemAudioConfig& config);
    // Drops the system library (tests, shutdown); the next Current() makes
    // a new one.
    void ResetSystemLibrary();

private:
    LibraryRegistry() = default;

    std::mutex mutex_;
    std::vector<std::shared_ptr<HeadsetAudioLibrary>> installed_;
    std::shared_ptr<HeadsetAudioLibrary> system_;
    SystemAudioConfig config_;
};

}  // namespace audio
