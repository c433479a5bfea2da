/*
 * Runs one opening of the update page: the row list and overall status under one mutex, and the
 * check, download and install workers whose callbacks move each row through its statuses. Control
 * goes from StartCheck to OnCheckRow and OnCheckDone, then from StartDownloads to OnDownload,
 * which queues finished packages so that one install question is asked at a time. It continues
 * through AnswerInstall to the install worker and OnInstall. Each method changes state with the
 * lock held, collects the indexes and overall value to report, and calls the listener only after
 * unlocking, so a listener may call back into the session. Once shutDown_ is set, arriving reports
 * are dropped.
 */
#include "update/UpdateSession.h"

#include "update/UpdateFiles.h"
#include "update/UpdateRequest.h"
#include "update/UpdateStatus.h"

#include <QDate>

namespace update {
namespace {

// The second-round wait given to each worker in Shutdown.
constexpr auto kStopTimeout = std::chrono::milliseconds(1000);

}  // namespace

UpdateSession::Options UpdateSession::DefaultOptions() {
    Options options;
    // serviceProblem is filled only when no usable address is found; StartCheck then shows it on
    // every row.
    options.serviceUrl = UpdateServiceUrl(&options.serviceProblem);
    options.caFile = UpdateCaFile();
    options.downloadFolder = UpdateDataFolder();
    options.timeFile = UpdateTimeFilePath();
    return options;
}

UpdateSession::UpdateSession(std::vector<UpdateCandidate> candidates, Listener listener,
                             Options options)
    : listener_(std::move(listener)),
      options_(std::move(options)),
      candidates_(std::move(candidates)) {
    // Read once here; afterwards only a successful write in OnCheckDone changes it.
    lastCheckDate_ = ReadLastCheckDate(options_.timeFile);
    // The workers take the CA file, limits and package opener from options_, so they are made
    // after it. Their lambdas capture this, and once Shutdown has run, shutDown_ makes the session
    // ignore their reports.
    check_ = std::make_unique<CheckWorker>();
    download_ = std::make_unique<DownloadWorker>(
        [this](int index, const DownloadReport& r) { OnDownload(index, r); }, options_.caFile,
        options_.limits);
    install_ = std::make_unique<InstallWorker>([this](const InstallReport& r) { OnInstall(r); },
                                               options_.openPackage);
}

UpdateSession::~UpdateSession() {
    Shutdown();
}

void UpdateSession::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        // Set first, under the lock, so any report that arrives while the workers wind down is
        // ignored.
        shutDown_ = true;
    }
    // All three are asked at once so that their waits overlap.
    if (check_)
        check_->Stop(std::chrono::milliseconds(0));
    if (download_)
        download_->Stop(std::chrono::milliseconds(0));
    if (install_)
        install_->Stop(std::chrono::milliseconds(0));
    if (check_)
        check_->Stop(kStopTimeout);
    if (download_)
        download_->Stop(kStopTimeout);
    if (install_)
        install_->Stop(kStopTimeout);
}

void UpdateSession::StartCheck() {
    std::vector<int> changed;
    int overall = 0;
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        // A new check never replaces rows that are still being worked on.
        if (shutDown_ || check_->IsRunning() || AnyStatusBlocksClose(StatusesLocked()))
            return;
        // Rows are rebuilt from candidates_, so selection, progress and error texts from the
        // previous round are lost.
        rows_.clear();
        questions_.clear();
        openQuestion_ = -1;
        for (const UpdateCandidate& c : candidates_) {
            UpdateRow row;
            row.candidate = c;
            row.answer = EmptyAnswer(c);
            // A new row takes the check box state of the invalid status until its answer arrives.
            row.checkEnabled = LookOfStatus(kStatusInvalid).checkEnabled;
            rows_.push_back(row);
        }
        if (options_.serviceUrl.isEmpty()) {
            // Nothing is sent without a service: every row stays unanswered.
            for (UpdateRow& row : rows_) {
                // Rows become current rather than staying invalid, and the overall status is "no
                // information", so each row shows the reason in its error text.
                SetStatusLocked(row, kStatusCurrent);
                row.errorText = options_.serviceProblem;
            }
            overall_ = kOverallNoInfo;
        } else {
            overall_ = kOverallChecking;
            start = true;
        }
        overall = overall_;
        // Every row is reported because all of them were replaced.
        for (size_t i = 0; i < rows_.size(); ++i)
            changed.push_back(int(i));
    }
    for (int i : changed)
        NotifyRow(i);
    NotifyOverall(overall);
    // The worker starts after the lock is released and the listeners have run, with the same
    // candidates_ the rows were built from, so report indexes match row positions.
    if (start)
        check_->Start(
            options_.serviceUrl, options_.caFile, candidates_,
            [this](const CheckRowReport& r) { OnCheckRow(r); },
            [this](const CheckSummary& s) { OnCheckDone(s); }, options_.limits);
}

void UpdateSession::OnCheckRow(const CheckRowReport& report) {
    {
        std::lock_guard lock(mutex_);
        // A report index outside the current rows is ignored.
        if (shutDown_ || report.index < 0 || report.index >= int(rows_.size()))
            return;
        UpdateRow& row = rows_[report.index];
        row.answer = report.answer;
        // The name is reset to the table's short name, whatever the service sent.
        row.answer.name = row.candidate.row.shortName;
        row.checkEnabled = LookOfStatus(row.answer.status).checkEnabled;
        // When the service answered, its own problem text is kept; otherwise the transport's error
        // text is.
        row.errorText = report.answered ? report.answer.problem : report.errorText;
    }
    NotifyRow(report.index);
}

void UpdateSession::OnCheckDone(const CheckSummary& summary) {
    // A cancelled check leaves the rows and the overall status as the row reports left them.
    if (summary.cancelled)
        return;
    std::vector<int> changed;
    int overall = 0;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_)
            return;
        bool anyOffered = false;
        for (size_t i = 0; i < rows_.size(); ++i) {
            UpdateRow& row = rows_[i];
            // Rows with an offer or a failure are preselected and their boxes enabled; invalid and
            // current rows stay as they are.
            if (row.Status() == kStatusInvalid || row.Status() == kStatusCurrent)
                continue;
            row.selected = true;
            row.checkEnabled = true;
            anyOffered = true;
            changed.push_back(int(i));
        }
        // The date is stored only when at least one request got an answer, and lastCheckDate_
        // changes only if the file write succeeded.
        if (summary.answered > 0) {
            const QDate today = QDate::currentDate();
            if (WriteLastCheckDate(today, options_.timeFile))
                lastCheckDate_ = CheckDateText(today);
        }
        // With nothing offered, 4 requests and 4 failures give "no information", while 4 requests
        // and 1 failure give "latest".
        overall_ = OverallAfterCheck(anyOffered, summary.requests, summary.failures);
        overall = overall_;
    }
    for (int i : changed)
        NotifyRow(i);
    NotifyOverall(overall);
}

int UpdateSession::RowCount() const {
    std::lock_guard lock(mutex_);
    return int(rows_.size());
}

UpdateRow UpdateSession::Row(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(rows_.size()))
        return {};
    return rows_[index];
}

int UpdateSession::Overall() const {
    std::lock_guard lock(mutex_);
    return overall_;
}

QString UpdateSession::LastCheckDate() const {
    std::lock_guard lock(mutex_);
    return lastCheckDate_;
}

void UpdateSession::SetSelected(int index, bool selected) {
    {
        std::lock_guard lock(mutex_);
        // A disabled box, an index out of range or an unchanged value does nothing and sends no
        // notification.
        if (index < 0 || index >= int(rows_.size()) || !rows_[index].checkEnabled ||
            rows_[index].selected == selected)
            return;
        rows_[index].selected = selected;
    }
    NotifyRow(index);
}

bool UpdateSession::AnySelected() const {
    std::lock_guard lock(mutex_);
    for (const UpdateRow& row : rows_)
        if (row.selected)
            return true;
    return false;
}

bool UpdateSession::StartDownloads() {
    std::vector<DownloadJob> jobs;
    std::vector<int> changed;
    int overall = 0;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_)
            return false;
        for (size_t i = 0; i < rows_.size(); ++i) {
            UpdateRow& row = rows_[i];
            const int s = row.Status();
            // Only offered rows (newer or newer-alt) and failed rows are looked at; a failed row
            // can be tried again.
            if (s != kStatusNewer && s != kStatusNewerAlt && s != kStatusFailed)
                continue;
            if (!row.selected) {
                // Unselected offered rows lose their check box for this round, while unselected
                // failed rows keep theirs.
                if (s != kStatusFailed) {
                    row.checkEnabled = false;
                    changed.push_back(int(i));
                }
                continue;
            }
            changed.push_back(int(i));
            // Without a private folder each selected row fails at once and no job is queued for
            // it.
            if (options_.downloadFolder.isEmpty()) {
                SetStatusLocked(row, kStatusFailed);
                row.errorText = QStringLiteral("no private folder for downloads");
                continue;
            }
            row.packagePath =
                PackagePath(options_.downloadFolder, row.candidate, row.answer.IsProgramPackage());
            row.percent = 0;
            row.errorText.clear();
            // These are cleared because a failed row that is retried still carries the values of
            // its previous attempt.
            row.handedToInstaller = false;
            SetStatusLocked(row, kStatusWaiting);
            // The job carries the row index, which the worker hands back to OnDownload.
            jobs.push_back({int(i), row.answer.downloadUrl, row.packagePath, row.answer.size,
                            row.answer.sha256});
        }
        // Any waiting row makes the recomputed overall status busy.
        overall = RecomputeOverallLocked();
    }
    for (int i : changed)
        NotifyRow(i);
    NotifyOverall(overall);
    // Also false when every selected row failed for lack of a folder, although those rows were
    // still reported.
    if (jobs.empty())
        return false;
    download_->Enqueue(jobs);
    return true;
}

void UpdateSession::OnDownload(int index, const DownloadReport& report) {
    int overall = -1;
    int question = -1;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_ || index < 0 || index >= int(rows_.size()))
            return;
        UpdateRow& row = rows_[index];
        if (!report.finished) {
            SetStatusLocked(row, kStatusDownloading);
            // For example, 1500 of 6000 bytes gives 25; an unknown total of 0 shows 0.
            row.percent = report.total > 0 ? int(report.done * 100 / report.total) : 0;
            // The overall status is sent only when it first turns busy, so progress reports do not
            // repeat it.
            if (overall_ != kOverallBusy)
                overall = overall_ = kOverallBusy;
        } else if (report.ok) {
            row.percent = 100;
            SetStatusLocked(row, kStatusDownloaded);
            // Finished packages queue in order; a question is asked only when none is open.
            questions_.push_back(index);
            question = NextQuestionLocked();
            overall = RecomputeOverallLocked();
        } else {
            SetStatusLocked(row, kStatusFailed);
            row.errorText = report.errorText;
            overall = RecomputeOverallLocked();
        }
    }
    NotifyRow(index);
    if (overall >= 0)
        NotifyOverall(overall);
    if (question >= 0)
        NotifyQuestion(question);
}

int UpdateSession::NextQuestionLocked() {
    // Only one question is open at a time; the next is taken when AnswerInstall closes the current
    // one.
    if (openQuestion_ >= 0 || questions_.empty())
        return -1;
    openQuestion_ = questions_.front();
    questions_.pop_front();
    return openQuestion_;
}

void UpdateSession::AnswerInstall(int index, bool yes) {
    InstallJob job;
    bool start = false;
    int question = -1;
    int overall = -1;
    {
        std::lock_guard lock(mutex_);
        // An answer for any row but the open question is ignored, for example a second answer to
        // the same question.
        if (shutDown_ || index != openQuestion_ || index < 0 || index >= int(rows_.size()))
            return;
        openQuestion_ = -1;
        UpdateRow& row = rows_[index];
        if (row.Status() != kStatusDownloaded)
            return;
        if (yes) {
            job = {index, row.answer.IsProgramPackage(), row.packagePath, row.answer.size,
                   row.answer.sha256};
            start = true;
        } else {
            // A refusal marks the row failed, which re-enables its box so it can be downloaded
            // again.
            SetStatusLocked(row, kStatusFailed);
            row.errorText = QStringLiteral("not installed");
            overall = RecomputeOverallLocked();
        }
        question = NextQuestionLocked();
    }
    if (start)
        install_->Enqueue(job);
    else
        NotifyRow(index);
    if (overall >= 0)
        NotifyOverall(overall);
    if (question >= 0)
        NotifyQuestion(question);
}

void UpdateSession::OnInstallResult(int result, long long progress) {
    // Passed straight to the install worker, whose reports come back through OnInstall.
    install_->OnInstallResult(result, progress);
}

void UpdateSession::OnInstall(const InstallReport& report) {
    int overall = -1;
    bool finished = false;
    {
        std::lock_guard lock(mutex_);
        if (shutDown_ || report.cancelled || report.index < 0 || report.index >= int(rows_.size()))
            return;
        UpdateRow& row = rows_[report.index];
        switch (report.phase) {
            case InstallReport::Started:
                row.percent = 0;
                SetStatusLocked(row, kStatusInstalling);
                // Starting an install always makes the overall status busy.
                overall = overall_ = kOverallBusy;
                break;
            case InstallReport::Progress:
                row.percent = report.percent;
                break;
            case InstallReport::Finished:
                finished = true;
                // Deselected whatever the result; a failed row's box is enabled again by its
                // status.
                row.selected = false;
                if (report.result == kInstallOk) {
                    row.handedToInstaller = report.handedToInstaller;
                    // A package handed to the installer is not installed yet.
                    if (!report.handedToInstaller) {
                        // Only an install that finished here moves the new version text into the
                        // old one.
                        row.answer.oldVersionText = row.answer.newVersionText;
                        row.answer.newVersionText.clear();
                    }
                    SetStatusLocked(row, kStatusCurrent);
                    row.errorText.clear();
                } else {
                    SetStatusLocked(row, kStatusFailed);
                    row.errorText = report.errorText;
                }
                overall = RecomputeOverallLocked();
                break;
        }
    }
    NotifyRow(report.index);
    if (overall >= 0)
        NotifyOverall(overall);
    // installFinished receives every finished report, failures included.
    if (finished && listener_.installFinished)
        listener_.installFinished(report);
}

bool UpdateSession::CanClose() const {
    std::lock_guard lock(mutex_);
    return !AnyStatusBlocksClose(StatusesLocked());
}

std::vector<int> UpdateSession::StatusesLocked() const {
    std::vector<int> statuses;
    for (const UpdateRow& row : rows_)
        statuses.push_back(row.Status());
    return statuses;
}

int UpdateSession::RecomputeOverallLocked() {
    overall_ = OverallAfterActivity(StatusesLocked());
    return overall_;
}

void UpdateSession::SetStatusLocked(UpdateRow& row, int status) {
    // Setting the same status again leaves checkEnabled alone, so a box that StartDownloads
    // disabled stays disabled; a real change resets it from the status look.
    if (row.answer.status == status)
        return;
    row.answer.status = status;
    row.checkEnabled = LookOfStatus(status).checkEnabled;
}

void UpdateSession::NotifyRow(int index) {
    // Each listener member may be empty, and an empty one is skipped.
    if (listener_.rowChanged)
        listener_.rowChanged(index);
}

void UpdateSession::NotifyOverall(int overall) {
    if (listener_.overallChanged)
        listener_.overallChanged(overall);
}

void UpdateSession::NotifyQuestion(int index) {
    if (listener_.askInstall)
        listener_.askInstall(index);
}

}  // namespace update
