/*
 * Queries the update service for each candidate in order on the worker thread. CheckCandidate
 * posts one request through a shared HttpClient and turns the outcome into a row report. Start
 * runs it over the moved-in list, passes each report to `row` and then one CheckSummary to `done`,
 * while the stop event also cuts short a running request.
 */
#include "update/CheckWorker.h"

#include "update/UpdateRequest.h"

namespace update {

CheckRowReport CheckCandidate(HttpClient& client, const QString& serviceUrl,
                              const UpdateCandidate& candidate, int index) {
    CheckRowReport report;
    report.index = index;
    QByteArray body;
    const qint64 received = client.HttpRequest(QStringLiteral("POST"), UpdateQueryUrl(serviceUrl),
                                               BuildUpdateRequestBody(candidate), &body);
    // A failed request still gives a full row: the candidate's empty answer marked current, plus
    // the client's error code and text.
    if (received < 0) {
        report.answer = EmptyAnswer(candidate);
        report.answer.status = kStatusCurrent;
        report.error = client.HttpLastError();
        report.errorText = client.HttpLastErrorText();
        return report;
    }
    report.answered = true;
    report.answer = ParseUpdateAnswer(candidate, body);
    return report;
}

bool CheckWorker::Start(const QString& serviceUrl, const QString& caFile,
                        std::vector<UpdateCandidate> candidates, RowCallback row, DoneCallback done,
                        const HttpLimits& limits) {
    // The lambda keeps copies of the URL, CA file, limits and callbacks and owns the candidates,
    // so nothing of the caller's must outlive Start.
    return thread_.Start([=, candidates = std::move(candidates)](const platform::StopEvent& stop) {
        HttpClient client;
        client.SetCaFile(caFile);
        client.SetStopEvent(&stop);
        client.SetLimits(limits);
        CheckSummary summary;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (stop.IsSet())
                break;
            const CheckRowReport report = CheckCandidate(client, serviceUrl, candidates[i], int(i));
            // A request cut off by the stop ends the loop uncounted and unreported, so requests
            // always equals answered plus failures.
            if (report.error == kHttpCancelled)
                break;
            ++summary.requests;
            if (report.answered)
                ++summary.answered;
            else
                ++summary.failures;
            if (row)
                row(report);
        }
        summary.cancelled = stop.IsSet();
        if (done)
            done(summary);
    });
}

bool CheckWorker::Stop(std::chrono::milliseconds timeout) {
    return thread_.Stop(timeout);
}

}  // namespace update
