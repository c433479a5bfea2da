/*
 * Keeps a stack of installed libraries and a system library made on first use, all behind one
 * process-wide mutex.
 */
#include "audio/LibraryRegistry.h"

#include <algorithm>

namespace audio {

LibraryRegistry& LibraryRegistry::Instance() {
    static LibraryRegistry registry;
    return registry;
}

std::shared_ptr<HeadsetAudioLibrary> LibraryRegistry::Current() {
    std::lock_guard lock(mutex_);
    // The newest installation wins; removing it falls back to the one installed before, then to
    // the system library.
    if (!installed_.empty())
        return installed_.back();
    if (!system_)
        system_ = std::make_shared<SystemAudioLibrary>(config_);
    return system_;
}

void LibraryRegistry::Install(std::shared_ptr<HeadsetAudioLibrary> library) {
    if (!library)
        return;
    std::lock_guard lock(mutex_);
    installed_.push_back(std::move(library));
}

void LibraryRegistry::Remove(const std::shared_ptr<HeadsetAudioLibrary>& library) {
    std::lock_guard lock(mutex_);
    // Erases every occurrence of the pointer, so a library installed twice leaves in one call; an
    // absent one changes nothing.
    installed_.erase(std::remove(installed_.begin(), installed_.end(), library), installed_.end());
}

void LibraryRegistry::SetSystemConfig(const SystemAudioConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

void LibraryRegistry::ResetSystemLibrary() {
    std::shared_ptr<HeadsetAudioLibrary> old;
    {
        std::lock_guard lock(mutex_);
        // The old library is released when `old` goes out of scope after the lock is dropped, so
        // its destructor never runs inside the mutex.
        old.swap(system_);
    }
}

}  // namespace audio
