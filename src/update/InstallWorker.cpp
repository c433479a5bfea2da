/*
 * Runs confirmed install jobs one at a time on its own worker thread, first checking each
 * package's size and SHA-256 again. A program package goes to the open-package callback and is not
 * waited for. A firmware package starts the firmware tool as a child process. The worker thread
 * then waits in poll on an eventfd and the tool's exit descriptor, while other threads feed
 * results in through OnInstallResult. mutex_ guards running_, reportedResult_ and
 * pendingProgress_, and Wake interrupts the wait. Stop must request the stop before waking, so the
 * woken thread sees it.
 */
#include "update/InstallWorker.h"

#include "update/FirmwareTool.h"
#include "update/HttpClient.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <QFileInfo>
#include <algorithm>

namespace update {
namespace {

// How often a wait without events looks at the stop event anyway.
constexpr int kWaitSliceMs = 250;
// How long a result may trail the tool's end.
constexpr int kResultGraceMs = 500;

}  // namespace

InstallWorker::InstallWorker(ReportCallback report, OpenPackage openPackage)
    : report_(std::move(report)), openPackage_(std::move(openPackage)) {
    // An empty callback is replaced by a no-op so report_ can be called everywhere without a
    // check.
    if (!report_)
        report_ = [](const InstallReport&) {};
    // Created before the thread starts because Run polls it. If creation fails, wakeFd_ stays -1,
    // Wake does nothing, and waits end only by their time slices.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_.Start([this](const platform::StopEvent& stop) { Run(stop); });
}

InstallWorker::~InstallWorker() {
    // The short Stop ends waiting; the long thread_.Stop then makes sure Run has returned before
    // wakeFd_ is closed and the members are destroyed.
    Stop(std::chrono::milliseconds(1000));
    thread_.Stop(std::chrono::hours(1));  // joined before the members go
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void InstallWorker::Wake() {
    if (wakeFd_ >= 0) {
        // Adds 1 to the eventfd counter. The descriptor is non-blocking, so a write never stalls
        // the caller, and the reader drains whatever total has built up.
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void InstallWorker::Enqueue(const InstallJob& job) {
    queue_.Push(job);
}

void InstallWorker::OnInstallResult(int result, long long progress) {
    {
        std::lock_guard lock(mutex_);
        // Results outside a running firmware install, or after its final result, are dropped. Only
        // progress accumulates, so a second final result cannot replace the first.
        if (!running_ || reportedResult_ != 0)
            return;
        // Progress is clamped before it is queued: 150 becomes 100 and -5 becomes 0. Unknown codes
        // return without waking the worker.
        if (result == kInstallProgress)
            pendingProgress_.push_back(int(std::clamp<long long>(progress, 0, 100)));
        else if (result == kInstallOk || result == kInstallFailed || result == kInstallAborted)
            reportedResult_ = result;
        else
            return;
    }
    // Woken after the lock is released, so the worker can take the mutex at once.
    Wake();
}

bool InstallWorker::InstallRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool InstallWorker::Stop(std::chrono::milliseconds timeout) {
    // Order matters: the stop is set first, then Close drops the waiting jobs and releases Pop,
    // and Wake breaks a firmware wait. The return value tells whether the thread ended within
    // `timeout`.
    thread_.RequestStop();
    queue_.Close();
    Wake();
    return thread_.WaitFor(timeout);
}

void InstallWorker::Run(const platform::StopEvent& stop) {
    InstallJob job;
    // Pop returns false once the stop event is set, which ends the loop.
    while (queue_.Pop(stop, &job)) {
        InstallReport finished;
        finished.index = job.index;
        finished.phase = InstallReport::Finished;
        finished.result = kInstallAborted;
        // The package may have changed since it was downloaded.
        if (!VerifyFile(job.packagePath, job.size, job.sha256, &stop)) {
            // Verification can also fail because the stop interrupted the hashing, so cancelled
            // records which case it was.
            finished.cancelled = stop.IsSet();
            finished.errorText =
                QStringLiteral("the package does not match its size and SHA-256 any more");
            report_(finished);
            continue;
        }
        if (job.program) {
            InstallReport started;
            started.index = job.index;
            report_(started);
            // The job counts as ok as soon as the installer opened. No outcome of the installation
            // itself is awaited.
            if (openPackage_ && openPackage_(job.packagePath)) {
                finished.result = kInstallOk;
                finished.handedToInstaller = true;
            } else {
                finished.errorText = QStringLiteral("the package installer could not be opened");
            }
            report_(finished);
            continue;
        }
        RunFirmware(job, stop);
    }
}

void InstallWorker::RunFirmware(const InstallJob& job, const platform::StopEvent& stop) {
    InstallReport finished;
    finished.index = job.index;
    finished.phase = InstallReport::Finished;
    finished.result = kInstallAborted;
    QString problem;
    // A missing tool is reported as finished without any Started report.
    if (!FirmwareToolAvailable(&problem)) {
        finished.toolMissing = true;
        finished.errorText = problem;
        report_(finished);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set before the Started report and before the tool starts, so results the tool sends
        // immediately are accepted. Leftovers of an earlier job are cleared here.
        running_ = true;
        runningIndex_ = job.index;
        reportedResult_ = 0;
        pendingProgress_.clear();
    }
    InstallReport started;
    started.index = job.index;
    report_(started);

    ChildProcess tool;
    if (!tool.Start(FirmwareToolPath(), {QFileInfo(job.packagePath).absoluteFilePath()},
                    FirmwareToolFolder(), &problem)) {
        {
            std::lock_guard lock(mutex_);
            // Reset so later OnInstallResult calls for this job are ignored.
            running_ = false;
        }
        finished.errorText = problem;
        report_(finished);
        return;
    }

    bool finalSent = false;
    bool graceUsed = false;
    while (true) {
        // Reports that arrived meanwhile, in order.
        std::deque<int> progress;
        int result = 0;
        {
            std::lock_guard lock(mutex_);
            // The swap takes all queued progress at once. Reports run outside the lock, so the
            // callback never holds mutex_.
            progress.swap(pendingProgress_);
            result = reportedResult_;
        }
        if (!finalSent) {
            for (int percent : progress) {
                InstallReport r;
                r.index = job.index;
                r.phase = InstallReport::Progress;
                r.percent = percent;
                report_(r);
            }
            // The final report is sent as soon as the tool names a result. The loop still runs
            // until the tool ends or a stop comes.
            if (result != 0) {
                finished.result = result;
                if (result != kInstallOk)
                    finished.errorText =
                        QStringLiteral("the firmware update tool reported %1")
                            .arg(result == kInstallFailed ? "a failure" : "an abort");
                report_(finished);
                finalSent = true;
            }
        }
        // Checked after reporting, so reports that were already queued are delivered before
        // stopping.
        if (stop.IsSet())
            break;
        if (tool.Finished()) {
            // A result the tool sent just before it ended may still be on
            // its way: give it a moment before the exit status decides.
            if (finalSent || graceUsed)
                break;
            // The grace wait happens once and watches only the wake descriptor for up to 500 ms.
            // The next pass then picks up a result that came late.
            graceUsed = true;
            pollfd wake{wakeFd_, POLLIN, 0};
            ::poll(&wake, 1, kResultGraceMs);
            std::uint64_t drained = 0;
            [[maybe_unused]] ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
            continue;
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {tool.ExitDescriptor(), POLLIN, 0}};
        // With no exit descriptor, only the eventfd is polled, and the tool's end is noticed
        // within one 250 ms slice.
        const int count = tool.ExitDescriptor() >= 0 ? 2 : 1;
        ::poll(fds, nfds_t(count), kWaitSliceMs);
        std::uint64_t drained = 0;
        [[maybe_unused]] ssize_t n = ::read(wakeFd_, &drained, sizeof drained);
        // A zero-length wait so this pass never blocks; the next pass's Finished check acts on it.
        tool.WaitFor(std::chrono::milliseconds(0));
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared so results that come after this point are ignored.
        running_ = false;
        runningIndex_ = -1;
    }
    if (finalSent)
        return;
    // Reached only without a result from the tool. For example, exit status 2 gives "ended with
    // status 2" while result stays kInstallAborted.
    if (!tool.Finished()) {
        // Stopped while the tool runs: it is left to finish on its own.
        finished.cancelled = true;
        finished.errorText = QStringLiteral("stopped waiting for the firmware update tool");
    } else if (tool.ExitCode() == 0) {
        finished.result = kInstallOk;
    } else {
        finished.errorText =
            QStringLiteral("the firmware update tool ended with status %1").arg(tool.ExitCode());
    }
    report_(finished);
}

}  // namespace update
