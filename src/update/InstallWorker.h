// The install worker: starts one downloaded package per confirmed job on its
// own thread. Each package's size and SHA-256 are checked again first. A
// program package is handed to a callback that opens it in the desktop's
// package installer; a firmware package is given to the firmware update
// tool, which is waited for. The tool may report progress and its result
// (fed in with OnInstallResult); without a result its exit status decides.
// Reports run on the worker thread and never touch a control.
#pragma once

#include "platform/WorkerThread.h"
#include "update/JobQueue.h"

#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace update {

struct InstallJob {
    int index = 0;
    bool program = false;  // a program package (".deb") rather than firmware
    QString packagePath;
    qint64 size = 0;
    QString sha256;
};

// Install results as the tool reports them.
enum InstallResult : int {
    kInstallOk = 1,
    kInstallFailed = 2,
    kInstallAborted = 3,
    kInstallProgress = 4,
};

struct InstallReport {
    enum Phase { Started, Progress, Finished };
    int index = 0;
    Phase phase = Started;
    int percent = 0;                 // Progress: 0..100
    int result = 0;                  // Finished: kInstallOk, kInstallFailed or kInstallAborted
    bool handedToInstaller = false;  // Finished ok: a program package was opened
    bool toolMissing = false;        // Finished: there is no firmware tool
    bool cancelled = false;          // Finished: the worker was stopped
    QString errorText;
};

class InstallWorker {
public:
    using ReportCallback = std::function<void(const InstallReport&)>;
    // Opens a program package with the desktop's handler; true when opened.
    // Called on the worker's thread.
    using OpenPackage = std::function<bool(const QString& packagePath)>;

    InstallWorker(ReportCallback report, OpenPackage openPackage);
    ~InstallWorker();
    InstallWorker(const InstallWorker&) = delete;
    InstallWorker& operator=(const InstallWorker&) = delete;

    // Queues one start (one per confirmation).
    void Enqueue(const InstallJob& job);
    // A result reported by the running tool. Ignored while no firmware
    // install runs and after its final result; progress is clamped to 0..100.
    void OnInstallResult(int result, long long progress);
    // True while a firmware tool runs for a job.
    bool InstallRunning() const;
    // Stops waiting (a running tool is left to finish) and waits up to
    // `timeout` for the thread.
    bool Stop(std::chrono::milliseconds timeout);

private:
    void Run(const platform::StopEvent& stop);
    void RunFirmware(const InstallJob& job, const platform::StopEvent& stop);
    void Wake();

    ReportCallback report_;
    OpenPackage openPackage_;
    JobQueue<InstallJob> queue_;
    mutable std::mutex mutex_;
    // The running firmware install: its row, its reported result (0 none).
    bool running_ = false;
    int runningIndex_ = -1;
    int reportedResult_ = 0;
    std::deque<int> pendingProgress_;
    int wakeFd_ = -1;  // readable when a result arrives or a stop is asked
    platform::WorkerThread thread_;
};

}  // namespace update
