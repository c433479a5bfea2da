// Starts the audio capture helper as a child, talks to it over its stdin
// and stdout, and relaunches it when the watchdog asks. Everything here runs
// on the UI thread; the watchdog thread only calls RequestLaunch through a
// queued call. Writes never block: a helper that stops reading loses
// records (with a debug line), never the UI.
#pragma once

#include "audio_light/AudioRecordProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QTimer;

namespace platform {
class StopEvent;
}

namespace audiolight {

// What the watchdog thread holds of the launcher: the launcher clears it
// when it goes, so a late request from the thread reaches nothing.
class LaunchLink {
public:
    explicit LaunchLink(QObject* target) : target_(target) {}
    // Queues RequestLaunch on the target's thread; false once it has gone.
    bool Request();
    void Clear();

private:
    std::mutex mutex_;
    QObject* target_;
};

class AudioRecordLauncher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHelperName = "nuvaro-zr7-audiorecord";
    static constexpr const char* kHelperVariable = "NUVARO_AUDIORECORD";
    // Records waiting in the pipe beyond this are dropped, not queued.
    static constexpr qint64 kMaxPendingBytes = 64 * 1024;
    // An exit within this time of the start counts as a quick exit.
    static constexpr int kQuickExitMs = 3000;
    static constexpr int kQuickExitsBeforeBackoff = 3;
    static constexpr int kFirstBackoffMs = 2000;
    static constexpr int kMaxBackoffMs = 60000;
    // How long the helper gets to leave after command 5.
    static constexpr int kExitGraceMs = 1000;

    using RecordHandler = std::function<void(uint32_t kind, const QByteArray& payload)>;
    using FailureHandler = std::function<void()>;

    explicit AudioRecordLauncher(QObject* parent = nullptr);
    ~AudioRecordLauncher() override;

    // $NUVARO_AUDIORECORD when set, else the helper beside the executable
    // (build tree) or in ../libexec/nuvaro-zr7 (installed).
    static QString HelperProgram();

    void SetRecordHandler(RecordHandler handler) { onRecord_ = std::move(handler); }
    // Called once per run, the first time the helper cannot be started.
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    // Starts the helper unless it is starting or running, or the pause after
    // repeated quick exits has not passed. Returns true when a start began.
    Q_INVOKABLE bool RequestLaunch();
    // Greeting, reset, start sending (0, 3, 1).
    void Greet();
    void SendStyleColour(const audiorecord::StyleColour& colour);
    void SendControl(audiorecord::Command command, int32_t value = 0);
    // Stop sending, release, exit (2, 4, 5); then up to kExitGraceMs for the
    // helper to leave before it is terminated. No relaunch afterwards.
    void Shutdown();

    bool Running() const;
    qint64 ProcessId() const;
    int Launches() const { return launches_; }
    int DroppedRecords() const { return dropped_; }
    // The pause before the next launch is allowed (0 when none).
    int CurrentBackoffMs() const { return backoffMs_; }
    bool ShutDown() const { return shutDown_; }

    std::shared_ptr<LaunchLink> Link() const { return link_; }
    // The watchdog body for worker slot 1: every second (waiting on `stop`,
    // so it ends as soon as that is set) it tests the helper's lock and,
    // when nobody holds it, asks the launcher to launch.
    static void RunWatchdog(const platform::StopEvent& stop, std::shared_ptr<LaunchLink> link,
                            const std::string& lockPath);
    static constexpr int kWatchdogPeriodMs = 1000;

private:
    void Write(const std::vector<uint8_t>& record);
    void ReadOutput();
    void OnStarted();
    void OnFinished();
    void OnError(QProcess::ProcessError error);
    void DropProcess();

    std::shared_ptr<LaunchLink> link_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<audiorecord::RecordReader> reader_;
    RecordHandler onRecord_;
    FailureHandler onFailure_;
    QElapsedTimer startedAt_;
    QElapsedTimer sinceLastExit_;
    int quickExits_ = 0;
    int backoffMs_ = 0;
    int launches_ = 0;
    int dropped_ = 0;
    bool greetOnStart_ = false;
    bool haveColour_ = false;
    audiorecord::StyleColour colour_;
    bool failureShown_ = false;
    bool shutDown_ = false;
};

}  // namespace audiolight
