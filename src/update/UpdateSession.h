// One opening of the update page, without its window: the rows of the
// update list and the overall status, the check, download and install
// workers, and every status change between them. The settings window shows
// what the session holds and forwards the user's actions; it never needs a
// worker of its own.
//
// Listener callbacks may run on any thread (mostly the workers'), never
// while the session's lock is held. A window posts them to its own thread
// and reads the row there with Row(). After Shutdown() returns no callback
// runs any more.
#pragma once

#include "update/CheckWorker.h"
#include "update/DownloadWorker.h"
#include "update/HttpClient.h"
#include "update/InstallWorker.h"
#include "update/UpdateAnswer.h"
#include "update/UpdateModel.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace update {

// One row of the update list.
struct UpdateRow {
    UpdateCandidate candidate;
    UpdateAnswer answer;  // answer.status is the row's status
    bool selected = false;
    bool checkEnabled = false;
    int percent = 0;
    bool handedToInstaller = false;  // a program package opened in the package installer
    QString packagePath;
    QString errorText;  // why the request, download or install failed

    int Status() const { return answer.status; }
};

class UpdateSession {
public:
    struct Listener {
        std::function<void(int index)> rowChanged;
        std::function<void(int overall)> overallChanged;
        // A package was downloaded: ask the user (name and version) and call
        // AnswerInstall. At most one question is open at a time.
        std::function<void(int index)> askInstall;
        // An install ended (ok or not); a failure is shown to the user
        // (report.toolMissing: there is no firmware update tool).
        std::function<void(const InstallReport& report)> installFinished;
    };

    struct Options {
        // The service's base address; when empty, `serviceProblem` says why
        // and nothing is sent.
        QString serviceUrl;
        QString serviceProblem;
        QString caFile;
        QString downloadFolder;  // the private update folder
        QString timeFile;        // "updatetime.config"
        HttpLimits limits;
        InstallWorker::OpenPackage openPackage;
    };
    // Options from the settings, the environment and the user's folders.
    static Options DefaultOptions();

    UpdateSession(std::vector<UpdateCandidate> candidates, Listener listener, Options options);
    ~UpdateSession();
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    // Adds one row per candidate and starts the check (or, without a
    // service, marks every row unanswered and sets overall status 2).
    // Ignored while a check runs or a row is being downloaded or installed.
    void StartCheck();

    int RowCount() const;
    UpdateRow Row(int index) const;
    int Overall() const;
    // The date of the last check that got an answer; empty when none.
    QString LastCheckDate() const;

    // The user's choice of a row ("check_name_select"); ignored on rows
    // whose check box is disabled.
    void SetSelected(int index, bool selected);
    bool AnySelected() const;

    // "update_OK_btn": queues every selected row that can be downloaded
    // (status 1, 2 or 8), disables the check boxes of the unselected ones.
    // False when nothing was queued.
    bool StartDownloads();
    // The user's answer to askInstall: yes starts the package once, no marks
    // the row failed.
    void AnswerInstall(int index, bool yes);
    // An install result from the firmware update tool (wParam, lParam).
    void OnInstallResult(int result, long long progress);

    // False while a row is queued, downloading, waiting for an answer or
    // installing.
    bool CanClose() const;
    // Cancels every transfer and stops the workers (a running firmware tool
    // is left to finish). Returns within about a second.
    void Shutdown();

private:
    void OnCheckRow(const CheckRowReport& report);
    void OnCheckDone(const CheckSummary& summary);
    void OnDownload(int index, const DownloadReport& report);
    void OnInstall(const InstallReport& report);
    // With the lock held: the next question to ask, or -1.
    int NextQuestionLocked();
    int RecomputeOverallLocked();
    std::vector<int> StatusesLocked() const;
    void SetStatusLocked(UpdateRow& row, int status);
    void NotifyRow(int index);
    void NotifyOverall(int overall);
    void NotifyQuestion(int index);

    Listener listener_;
    Options options_;
    std::vector<UpdateCandidate> candidates_;

    mutable std::mutex mutex_;
    std::vector<UpdateRow> rows_;
    int overall_ = 0;
    QString lastCheckDate_;
    std::deque<int> questions_;  // rows waiting for the user's answer
    int openQuestion_ = -1;
    bool shutDown_ = false;

    std::unique_ptr<CheckWorker> check_;
    std::unique_ptr<DownloadWorker> download_;
    std::unique_ptr<InstallWorker> install_;
};

}  // namespace update
