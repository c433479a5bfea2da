// The capture helper's liveness lock: a file named "NUVARO ZR7AudioRecord"
// in the user's runtime folder, locked (open-file-description write lock)
// for as long as a helper runs. The kernel drops the lock when the helper
// ends in any way, so a probe never sees a stale lock. Probing only tests
// for the lock and never takes it, so a probe cannot make a starting helper
// believe another one runs. No Qt: the helper and the main program share it.
#pragma once

#include <string>

namespace audiorecord {

inline constexpr const char* kLockFileName = "NUVARO ZR7AudioRecord";

// $XDG_RUNTIME_DIR when it names a folder, else <temp>/runtime-<user>
// (created with mode 0700), the folder Qt uses in the same case.
std::string RuntimeFolder();
std::string DefaultLockPath();

// True while some process holds the lock at `path`.
bool IsLockHeld(const std::string& path);

class LivenessLock {
public:
    LivenessLock() = default;
    ~LivenessLock();
    LivenessLock(const LivenessLock&) = delete;
    LivenessLock& operator=(const LivenessLock&) = delete;

    // Takes the lock at `path`; false when another holder has it or the
    // file cannot be opened (errorText() says which).
    bool TryAcquire(const std::string& path);
    void Release();
    bool Held() const { return fd_ >= 0; }
    const std::string& errorText() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace audiorecord
