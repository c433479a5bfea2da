// The download worker: downloads queued packages one after the other on its
// own thread, each into the private update folder, verified by size and
// SHA-256. Every job ends with exactly one final report; the callback runs
// on the worker thread and never touches a control.
#pragma once

#include "platform/WorkerThread.h"
#include "update/HttpClient.h"
#include "update/JobQueue.h"

#include <QString>
#include <chrono>
#include <functional>
#include <vector>

namespace update {

struct DownloadJob {
    int index = 0;  // the row the job belongs to
    QString url;
    QString destination;
    qint64 size = 0;
    QString sha256;
};

class DownloadWorker {
public:
    using ReportCallback = std::function<void(int index, const DownloadReport&)>;

    // Starts the thread; it waits for jobs.
    DownloadWorker(ReportCallback report, const QString& caFile, const HttpLimits& limits = {});
    ~DownloadWorker();
    DownloadWorker(const DownloadWorker&) = delete;
    DownloadWorker& operator=(const DownloadWorker&) = delete;

    // Queues jobs; they run in order.
    void Enqueue(const std::vector<DownloadJob>& jobs);
    // Cancels the running download (its final report says so), drops the
    // queue and waits up to `timeout` for the thread.
    bool Stop(std::chrono::milliseconds timeout);

private:
    void Run(const platform::StopEvent& stop);

    ReportCallback report_;
    QString caFile_;
    HttpLimits limits_;
    JobQueue<DownloadJob> queue_;
    platform::WorkerThread thread_;
};

}  // namespace update
