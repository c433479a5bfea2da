#include "update/DownloadWorker.h"

namespace update {

DownloadWorker::DownloadWorker(ReportCallback report, const QString& caFile,
                               const HttpLimits& limits)
    : report_(std::move(report)), caFile_(caFile), limits_(limits) {
    thread_.Start([this](const platform::StopEvent& stop) { Run(stop); });
}

DownloadWorker::~DownloadWorker() {
    Stop(std::chrono::milliseconds(1000));
}

void DownloadWorker::Enqueue(const std::vector<DownloadJob>& jobs) {
    {
        std::lock_guard lock(mutex_);
        queue_.insert(queue_.end(), jobs.begin(), jobs.end());
    }
    wake_.notify_all();
}

bool DownloadWorker::Stop(std::chrono::milliseconds timeout) {
    thread_.RequestStop();
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }
    wake_.notify_all();
    return thread_.WaitFor(timeout);
}

void DownloadWorker::Run(const platform::StopEvent& stop) {
    HttpClient client;
    client.SetCaFile(caFile_);
    client.SetStopEvent(&stop);
    client.SetLimits(limits_);
    while (true) {
        DownloadJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop.IsSet() || !queue_.empty(); });
            if (stop.IsSet())
                return;
            job = queue_.front();
            queue_.pop_front();
        }
        client.DownloadFile(job.url, job.destination, job.size, job.sha256,
                            [&](const DownloadReport& r) {
                                if (report_)
                                    report_(job.index, r);
                            });
    }
}

}  // namespace update
