/*
 * Runs queued download jobs on one thread that lives as long as the worker. Enqueue feeds the
 * queue and Run pops jobs in order, downloading each with one HttpClient and forwarding every
 * report tagged with the job's row index. Stop raises the stop event and closes the queue so that
 * Run's Pop loop can end.
 */
#include "update/DownloadWorker.h"

namespace update {

DownloadWorker::DownloadWorker(ReportCallback report, const QString& caFile,
                               const HttpLimits& limits)
    : report_(std::move(report)), caFile_(caFile), limits_(limits) {
    // thread_ is declared last, so every member the thread reads is built before it starts.
    thread_.Start([this](const platform::StopEvent& stop) { Run(stop); });
}

DownloadWorker::~DownloadWorker() {
    Stop(std::chrono::milliseconds(1000));
}

void DownloadWorker::Enqueue(const std::vector<DownloadJob>& jobs) {
    queue_.Push(jobs);
}

bool DownloadWorker::Stop(std::chrono::milliseconds timeout) {
    thread_.RequestStop();
    queue_.Close();
    return thread_.WaitFor(timeout);
}

void DownloadWorker::Run(const platform::StopEvent& stop) {
    HttpClient client;
    client.SetCaFile(caFile_);
    client.SetStopEvent(&stop);
    client.SetLimits(limits_);
    DownloadJob job;
    while (queue_.Pop(stop, &job)) {
        client.DownloadFile(job.url, job.destination, job.size, job.sha256,
                            [&](const DownloadReport& r) {
                                if (report_)
                                    report_(job.index, r);
                            });
    }
}

}  // namespace update
