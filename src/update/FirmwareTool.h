// The firmware update tool kept in the instance folder's "Update" folder:
// started with a package path and waited for by the install worker, or
// started with "On the upgrade" when a device reports old firmware.
#pragma once

#include <sys/types.h>
#include <QString>
#include <QStringList>
#include <chrono>

namespace update {

// The tool's file name inside the "Update" folder.
inline constexpr char kFirmwareToolName[] = "nuvaro-zr7-fwupdate";
// The argument of a start without a package.
inline constexpr char kUpgradeArgument[] = "On the upgrade";

// The instance folder's "Update/" and the tool in it.
QString FirmwareToolFolder();
QString FirmwareToolPath();
// True when the tool exists and may be executed; otherwise `problem` (may
// be null) says what is wrong.
bool FirmwareToolAvailable(QString* problem = nullptr);

// A started child program that can be waited for without blocking the
// caller for ever. The destructor never kills it: a running program is
// left to finish and is reaped in the background.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` with `arguments` in `workingFolder`; false with
    // `error` set when it cannot be started.
    bool Start(const QString& program, const QStringList& arguments, const QString& workingFolder,
               QString* error);
    // Waits up to `timeout` for the program to end; true once it has.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool Finished() const { return finished_; }
    // The exit code; -1 when it ended by a signal.
    int ExitCode() const { return exitCode_; }
    pid_t Pid() const { return pid_; }
    // A descriptor that becomes readable when the program ends (-1 when the
    // kernel offers none); for waiting on it together with other events.
    int ExitDescriptor() const { return pidFd_; }

private:
    pid_t pid_ = -1;
    int pidFd_ = -1;
    bool finished_ = false;
    int exitCode_ = -1;
};

// Starts the tool with "On the upgrade" in its folder and does not wait.
// False with `error` set when there is no tool or it cannot be started.
bool StartFirmwareUpgradeProgram(QString* error);

}  // namespace update
