/*
 * Implements the runtime folder lookup and the liveness lock on open-file-description locks.
 * TryAcquire opens or creates the file and takes a whole-file write lock that lasts as long as its
 * descriptor, and Release closes that descriptor. IsLockHeld opens the file read-only and asks
 * F_OFD_GETLK whether a conflicting lock exists, without taking one.
 */
#include "audio_light/AudioRecordLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace audiorecord {
namespace {

bool IsFolder(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

struct flock WholeFileWriteLock() {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A start of 0 with a length of 0 covers the whole file, however far it grows.
    lock.l_len = 0;
    lock.l_pid = 0;  // must be 0 for open-file-description locks
    return lock;
}

}  // namespace

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtime))
        return runtime;
    const char* temp = std::getenv("TMPDIR");
    std::string folder = IsFolder(temp) ? temp : "/tmp";
    // Trailing slashes are trimmed, so "/tmp/" and "/tmp" give the same "/tmp/runtime-<user>"; a
    // lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string user;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        user = pw->pw_name;
    else
        user = std::to_string(::getuid());
    folder += "/runtime-" + user;
    ::mkdir(folder.c_str(), 0700);
    // The path is returned whether mkdir created the folder or it already existed.
    return folder;
}

std::string DefaultLockPath() {
    return RuntimeFolder() + "/" + kLockFileName;
}

bool IsLockHeld(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // When the file does not exist, no helper can be holding a lock on it.
    if (fd < 0)
        return false;
    struct flock lock = WholeFileWriteLock();
    // l_type stays F_UNLCK only when no lock conflicts with the probe's write lock; any holder's
    // lock conflicts, since a separate open always gives a separate description.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

LivenessLock::~LivenessLock() {
    Release();
}

bool LivenessLock::TryAcquire(const std::string& path) {
    // Releasing first means a repeated TryAcquire never keeps an earlier descriptor open.
    Release();
    error_.clear();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct flock lock = WholeFileWriteLock();
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        error_ = (errno == EAGAIN || errno == EACCES)
                     ? "another capture helper holds " + path
                     : "cannot lock " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The holder's process id, for people looking at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first means a shorter process id never leaves trailing digits of a longer,
    // earlier one.
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Only informative; the lock is what counts.
    }
    fd_ = fd;
    return true;
}

void LivenessLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace audiorecord
