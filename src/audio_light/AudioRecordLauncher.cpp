/*
 * Runs the capture helper as a QProcess: encoded control and colour records go to its stdin, and a
 * RecordReader turns its stdout into handler calls. RequestLaunch builds a fresh process and
 * reader and wires signals that are ignored once that process has been replaced. OnStarted greets
 * a relaunched helper and resends the last colour, and OnFinished counts quick exits into a
 * doubling backoff that gates later launches. Shutdown sends stop, release and exit, waits, then
 * kills and drops the process. RunWatchdog runs on another thread and reaches the launcher only
 * through LaunchLink, whose mutex keeps a request from racing the launcher's destruction.
 */
#include "audio_light/AudioRecordLauncher.h"

#include "audio_light/AudioRecordLock.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "platform/StopEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <algorithm>

namespace audiolight {

using audiorecord::Command;

bool LaunchLink::Request() {
    // Under the lock a request either sees the live target and queues the call, or sees null after
    // Clear; the queued call itself runs later on the target's thread.
    std::lock_guard lock(mutex_);
    if (!target_)
        return false;
    QMetaObject::invokeMethod(target_, "RequestLaunch", Qt::QueuedConnection);
    return true;
}

void LaunchLink::Clear() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
}

AudioRecordLauncher::AudioRecordLauncher(QObject* parent)
    : QObject(parent), link_(std::make_shared<LaunchLink>(this)) {}

AudioRecordLauncher::~AudioRecordLauncher() {
    // The link is cleared before Shutdown, so from here on the watchdog thread cannot queue calls
    // to an object being destroyed.
    link_->Clear();
    Shutdown();
}

QString AudioRecordLauncher::HelperProgram() {
    const QString named = qEnvironmentVariable(kHelperVariable);
    if (!named.isEmpty())
        return named;
    // Beside the program in the build tree, in libexec when installed.
    const QString found = platform::HelperExecutable(QString::fromLatin1(kHelperName));
    if (!found.isEmpty())
        return found;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kHelperName));
}

bool AudioRecordLauncher::Running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 AudioRecordLauncher::ProcessId() const {
    return process_ ? process_->processId() : 0;
}

bool AudioRecordLauncher::RequestLaunch() {
    if (shutDown_ || Running())
        return false;
    // Example: after three quick exits backoffMs_ is 2000, so a request 1500 ms after the last
    // exit is refused and one at 2100 ms goes ahead.
    if (backoffMs_ > 0 && sinceLastExit_.isValid() && sinceLastExit_.elapsed() < backoffMs_)
        return false;
    DropProcess();
    process_ = std::make_unique<QProcess>();
    reader_ = std::make_unique<audiorecord::RecordReader>(audiorecord::Direction::FromHelper);
    // Its diagnostics go where ours go.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcess* p = process_.get();
    // Each slot compares p with the current process, so a late signal from a dropped process does
    // nothing.
    connect(p, &QProcess::readyReadStandardOutput, this, [this, p] {
        if (p == process_.get())
            ReadOutput();
    });
    connect(p, &QProcess::started, this, [this, p] {
        if (p == process_.get())
            OnStarted();
    });
    connect(p, &QProcess::finished, this, [this, p] {
        if (p == process_.get())
            OnFinished();
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        if (p == process_.get())
            OnError(error);
    });
    // The first launch is greeted by the window's start; every relaunch by
    // this launcher once the helper runs.
    greetOnStart_ = launches_ > 0;
    ++launches_;
    startedAt_.start();
    process_->start(HelperProgram(), {});
    return true;
}

void AudioRecordLauncher::OnStarted() {
    platform::DebugLineF("audio capture helper started (pid %lld)",
                         static_cast<long long>(process_->processId()));
    if (greetOnStart_) {
        Greet();
        // A relaunched helper gets the last colour that was sent, so it resumes with the current
        // style.
        if (haveColour_)
            Write(audiorecord::EncodeStyleColour(colour_));
    }
}

void AudioRecordLauncher::Greet() {
    SendControl(Command::Greeting);
    SendControl(Command::ResetAnalysis);
    SendControl(Command::StartSending);
}

void AudioRecordLauncher::SendStyleColour(const audiorecord::StyleColour& colour) {
    colour_ = colour;
    haveColour_ = true;
    Write(audiorecord::EncodeStyleColour(colour));
}

void AudioRecordLauncher::SendControl(Command command, int32_t value) {
    Write(audiorecord::EncodeControl(command, value));
}

void AudioRecordLauncher::Write(const std::vector<uint8_t>& record) {
    // Nobody to tell: like a capture window that cannot be found.
    if (!Running())
        return;
    // A 16-byte control record is dropped once more than 65,520 bytes are still unwritten in the
    // QProcess, because 65,521 + 16 exceeds 65,536.
    if (process_->bytesToWrite() + qint64(record.size()) > kMaxPendingBytes) {
        ++dropped_;
        platform::DebugLineF("audio capture helper does not read; record of %zu bytes dropped",
                             record.size());
        return;
    }
    process_->write(reinterpret_cast<const char*>(record.data()), qint64(record.size()));
}

void AudioRecordLauncher::ReadOutput() {
    const QByteArray bytes = process_->readAllStandardOutput();
    reader_->Feed(bytes.constData(), size_t(bytes.size()));
    // Records parsed before a framing error are still in the queue and reach the handler before
    // the kill below.
    while (auto record = reader_->Next()) {
        const QByteArray payload(reinterpret_cast<const char*>(record->payload.data()),
                                 qsizetype(record->payload.size()));
        if (onRecord_)
            onRecord_(record->kind, payload);
        // The handler may have shut us down.
        if (!process_ || !reader_)
            return;
    }
    if (reader_->Failed()) {
        // Nothing after a broken record can be trusted: the helper goes and
        // the watchdog starts a new one.
        platform::DebugLineF("audio capture helper dropped: %s (kind %u, %u bytes)",
                             audiorecord::StreamErrorText(reader_->Error()), reader_->FailedKind(),
                             reader_->FailedLength());
        process_->kill();
    }
}

void AudioRecordLauncher::OnFinished() {
    platform::DebugLineF("audio capture helper ended (exit code %d)", process_->exitCode());
    // Example: a helper that ends 1200 ms after its start is a quick exit. One that ran longer
    // than 3000 ms resets the count and clears any backoff.
    const bool quick = startedAt_.isValid() && startedAt_.elapsed() < kQuickExitMs;
    sinceLastExit_.start();
    if (!quick) {
        quickExits_ = 0;
        backoffMs_ = 0;
        return;
    }
    // The third quick exit in a row sets 2000 ms, and each later one doubles it (4000, 8000, ...),
    // up to 60000.
    if (++quickExits_ >= kQuickExitsBeforeBackoff)
        backoffMs_ = backoffMs_ == 0 ? kFirstBackoffMs : std::min(backoffMs_ * 2, kMaxBackoffMs);
}

void AudioRecordLauncher::OnError(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart)
        return;  // a crash also ends in OnFinished
    platform::DebugLine(QStringLiteral("audio capture helper %1 cannot start: %2")
                            .arg(HelperProgram(), process_->errorString()));
    // The process object is replaced on the next launch, not inside its own
    // signal.
    OnFinished();
    // failureShown_ is never reset, so the failure handler runs at most once in this launcher's
    // life.
    if (!failureShown_) {
        failureShown_ = true;
        if (onFailure_)
            onFailure_();
    }
}

void AudioRecordLauncher::Shutdown() {
    shutDown_ = true;
    if (Running()) {
        SendControl(Command::StopSending);
        SendControl(Command::ReleaseServer);
        SendControl(Command::Exit);
        process_->closeWriteChannel();
        if (!process_->waitForFinished(kExitGraceMs)) {
            platform::DebugLine(QStringLiteral("audio capture helper did not leave; terminated"));
            process_->kill();
            process_->waitForFinished(1000);
        }
    }
    // This also runs when the helper has already ended, so a finished process object is released
    // too.
    DropProcess();
}

void AudioRecordLauncher::DropProcess() {
    if (!process_)
        return;
    // After release, process_ is null, so Running() is false and the slots' identity checks fail
    // for this process.
    QProcess* p = process_.release();
    p->disconnect(this);
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(1000);
    }
    // deleteLater, because Shutdown can be reached from the record handler while this process is
    // still inside its own readyRead signal.
    p->deleteLater();
    reader_.reset();
}

void AudioRecordLauncher::RunWatchdog(const platform::StopEvent& stop,
                                      std::shared_ptr<LaunchLink> link,
                                      const std::string& lockPath) {
    for (;;) {
        if (stop.Wait(std::chrono::milliseconds(kWatchdogPeriodMs))) {
            platform::DebugLine(QStringLiteral("AudioDaemonThreadPrc stop"));
            return;
        }
        // A free lock with the launcher gone (Request false) ends the thread. A held lock means a
        // helper runs, so nothing is asked.
        if (!audiorecord::IsLockHeld(lockPath) && !link->Request())
            return;
    }
}

}  // namespace audiolight
