// The check worker: asks the update service about each candidate in turn on
// its own thread and reports every answer, then one summary. It never
// touches a control; the callbacks run on the worker thread.
#pragma once

#include "platform/WorkerThread.h"
#include "update/HttpClient.h"
#include "update/UpdateAnswer.h"
#include "update/UpdateModel.h"

#include <QString>
#include <chrono>
#include <functional>
#include <vector>

namespace update {

// The outcome of one candidate's request.
struct CheckRowReport {
    int index = 0;
    UpdateAnswer answer;  // status 7 with empty new version when not answered
    bool answered = false;
    int error = kHttpOk;
    QString errorText;
};

struct CheckSummary {
    int requests = 0;
    int answered = 0;
    int failures = 0;
    bool cancelled = false;
};

// Sends one candidate's request with `client` and reads the answer.
CheckRowReport CheckCandidate(HttpClient& client, const QString& serviceUrl,
                              const UpdateCandidate& candidate, int index);

class CheckWorker {
public:
    using RowCallback = std::function<void(const CheckRowReport&)>;
    using DoneCallback = std::function<void(const CheckSummary&)>;

    CheckWorker() = default;
    ~CheckWorker() { Stop(std::chrono::milliseconds(1000)); }

    // Starts a check; false when one is still running. `done` is called
    // once at the end, also when the check was cancelled.
    bool Start(const QString& serviceUrl, const QString& caFile,
               std::vector<UpdateCandidate> candidates, RowCallback row, DoneCallback done,
               const HttpLimits& limits = {});
    // Cancels the running request and waits up to `timeout` for the thread.
    bool Stop(std::chrono::milliseconds timeout);
    bool IsRunning() const { return thread_.IsRunning(); }

private:
    platform::WorkerThread thread_;
};

}  // namespace update
