/*
 * Finds the firmware tool in the instance's Update folder and starts programs directly with
 * posix_spawn, without a shell. ChildProcess holds the child's pid and, when the kernel offers
 * one, a pidfd. WaitFor waits on that descriptor or polls waitpid, and records the exit code once
 * the child is reaped. A child still running when its ChildProcess goes away is reaped by a
 * detached thread, which lets StartFirmwareUpgradeProgram start the tool without waiting.
 */
#include "update/FirmwareTool.h"

#include "platform/Folders.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace update {
namespace {

// Reaps a child that is still running when its owner goes.
void ReapInBackground(pid_t pid) {
    // The detached thread holds only the pid and retries waitpid on EINTR, so the child does not
    // linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

QString FirmwareToolFolder() {
    return platform::InstanceFolder() + QStringLiteral("Update/");
}

QString FirmwareToolPath() {
    return FirmwareToolFolder() + QString::fromLatin1(kFirmwareToolName);
}

bool FirmwareToolAvailable(QString* problem) {
    const QString path = FirmwareToolPath();
    const QFileInfo info(path);
    // A missing path or a folder fails here, and a file without execute permission fails below;
    // each writes a message naming the path when `problem` is non-null.
    if (!info.exists() || !info.isFile()) {
        if (problem)
            *problem = QStringLiteral("firmware update tool not found: %1").arg(path);
        return false;
    }
    if (!info.isExecutable()) {
        if (problem)
            *problem = QStringLiteral("firmware update tool is not executable: %1").arg(path);
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !finished_)
        ReapInBackground(pid_);
    if (pidFd_ >= 0)
        ::close(pidFd_);
}

bool ChildProcess::Start(const QString& program, const QStringList& arguments,
                         const QString& workingFolder, QString* error) {
    // One ChildProcess starts at most one program; a second Start fails and leaves the first child
    // alone.
    if (pid_ > 0) {
        if (error)
            *error = QStringLiteral("already started");
        return false;
    }
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // argv[0] is the program path. argv points into `encoded`, which is not resized afterwards, so
    // the pointers stay valid through posix_spawn.
    std::vector<QByteArray> encoded{programPath};
    for (const QString& a : arguments)
        encoded.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below.
    const int rc =
        ::posix_spawn(&pid, programPath.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("cannot start %1: %2")
                         .arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return false;
    }
    pid_ = pid;
    // pidfd_open may return -1, in which case WaitFor falls back to polling waitpid.
    pidFd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    return true;
}

bool ChildProcess::WaitFor(std::chrono::milliseconds timeout) {
    if (finished_ || pid_ <= 0)
        return finished_;
    if (pidFd_ >= 0) {
        pollfd p{pidFd_, POLLIN, 0};
        // The pidfd becomes readable once the child ends. A poll error falls through to the
        // non-blocking waitpid below, which then decides.
        const int n = ::poll(&p, 1, int(timeout.count()));
        if (n == 0)
            return false;
    } else {
        // No process descriptor (old kernel): check in short steps.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                finished_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return true;
            }
            if (std::chrono::steady_clock::now() >= end)
                return false;
            // The child is checked at least once even with a zero timeout, and then every 20 ms
            // until the deadline.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int status = 0;
    pid_t r = -1;
    // A result other than the child's pid means it has not been collected yet.
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r != pid_)
        return false;
    finished_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool StartFirmwareUpgradeProgram(QString* error) {
    QString problem;
    if (!FirmwareToolAvailable(&problem)) {
        if (error)
            *error = problem;
        return false;
    }
    ChildProcess child;  // not waited for: reaped in the background
    return child.Start(FirmwareToolPath(), {QString::fromLatin1(kUpgradeArgument)},
                       FirmwareToolFolder(), error);
}

}  // namespace update
