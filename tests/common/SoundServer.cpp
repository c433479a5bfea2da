/*
 * Runs a private PipeWire or PulseAudio server for tests and drives it over libpulse. Start()
 * prepares the runtime folder and tries PipeWire first: a private session bus if needed, then
 * pipewire, wireplumber with a trimmed configuration, and pipewire-pulse. It falls back to
 * PulseAudio and gathers each failure reason into Error(). Every child is a QProcess in
 * processes_, started with Environment() plus serverEnv_ and logging to <runtime>/<program>.log,
 * which LogTail reads back. Sink, source and default changes each open a short-lived blocking
 * PulseClient to ServerAddress(); StopProcesses ends the children newest first.
 */
#include "SoundServer.h"

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sys/prctl.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <csignal>
#include <numbers>

namespace testsupport {
namespace {

// A blocking libpulse client on its own pa_mainloop, for set-up steps.
class PulseClient {
public:
    // Blocks for up to 3 s until the context is ready or has failed. A failed connect returns at
    // once, and Ready() then reports false. PA_CONTEXT_NOAUTOSPAWN keeps libpulse from starting a
    // server of its own.
    explicit PulseClient(const QString& server) : loop_(pa_mainloop_new()) {
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "nuvaro test fixture");
        const QByteArray address = server.toUtf8();
        if (pa_context_connect(context_, address.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        RunUntil(
            [this] {
                return pa_context_get_state(context_) == PA_CONTEXT_READY ||
                       !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
            },
            3000);
    }
    // Runs even when the connect failed. The context is disconnected and released before the loop
    // whose API it uses is freed.
    ~PulseClient() {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    bool Ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }
    pa_context* Context() const { return context_; }

    // Runs the loop until the operation ends; false on a time-out.
    bool Wait(pa_operation* operation, int timeoutMs = 3000) {
        // A null operation means the request could not be sent, which counts as failure. Any
        // callback that ran has already filled its output before the operation is released.
        if (!operation)
            return false;
        const bool done = RunUntil(
            [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
            timeoutMs);
        pa_operation_unref(operation);
        return done;
    }

    // Each turn waits at most 50 ms (prepare takes microseconds), so the deadline is checked at
    // least that often. Any loop error ends the wait as a failure.
    template <typename Done>
    bool RunUntil(Done done, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            if (pa_mainloop_prepare(loop_, 50 * 1000) < 0 || pa_mainloop_poll(loop_) < 0 ||
                pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        return true;
    }

    // The default sink's or source's name.
    QString Default(bool sink) {
        // The server-info callback fills Query. A failed or timed-out query, or a server with no
        // default, leaves the name empty.
        struct Query {
            bool sink;
            QString name;
        } query{sink, {}};
        Wait(pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* data) {
                auto* q = static_cast<Query*>(data);
                const char* name =
                    info ? (q->sink ? info->default_sink_name : info->default_source_name)
                         : nullptr;
                if (name)
                    q->name = QString::fromUtf8(name);
            },
            &query));
        return query.name;
    }

private:
    pa_mainloop* loop_;
    pa_context* context_;
};

// Sends the change without looking at its result. It then asks for the reported default every 50
// ms for up to 2 s and returns true only once the server names the wanted device.
bool SetDefault(const QString& server, const QString& name, bool sink) {
    PulseClient client(server);
    if (!client.Ready())
        return false;
    const QByteArray device = name.toUtf8();
    client.Wait(
        sink ? pa_context_set_default_sink(client.Context(), device.constData(), nullptr, nullptr)
             : pa_context_set_default_source(client.Context(), device.constData(), nullptr,
                                             nullptr));
    // The change may land a little later (PipeWire's session manager).
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        if (client.Default(sink) == name)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// An empty result means the program is not on PATH; Start and StartPipeWire treat that as not
// installed.
QString FindExecutable(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// The WirePlumber configuration folder with everything it ships, minus
// what would reach real hardware: ALSA, cameras and Bluetooth.
bool WritePrivateWirePlumberConfig(const QString& target, QString* error) {
    // Uses the first of the XDG_DATA_DIRS entries, then /usr/local/share and /usr/share, that
    // holds wireplumber/wireplumber.conf.
    QString source;
    QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    dataDirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    for (const QString& dir : dataDirs) {
        if (QFileInfo::exists(dir + QStringLiteral("/wireplumber/wireplumber.conf"))) {
            source = dir + QStringLiteral("/wireplumber");
            break;
        }
    }
    if (source.isEmpty()) {
        *error = QStringLiteral("WirePlumber's configuration was not found");
        return false;
    }
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Keeps the path relative to source: <source>/scripts/a.lua is copied to
        // <target>/scripts/a.lua.
        const QString copy = target + file.mid(source.size());
        QDir().mkpath(QFileInfo(copy).path());
        // QFile::copy does not overwrite, so an existing target file fails here. StartPipeWire
        // calls this only when the copied wireplumber.conf is absent.
        if (!QFile::copy(file, copy)) {
            *error = QStringLiteral("cannot copy ") + file;
            return false;
        }
    }
    QFile conf(target + QStringLiteral("/wireplumber.conf"));
    if (!conf.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the copied wireplumber.conf");
        return false;
    }
    QByteArray kept;
    // Drops every line that names bluetooth.lua and writes the rest back into the same copied
    // file.
    for (const QByteArray& line : conf.readAll().split('\n'))
        if (!line.contains("bluetooth.lua"))
            kept += line + '\n';
    conf.close();
    // This extra fragment in main.lua.d turns off the ALSA, V4L2 and libcamera monitors.
    QFile fragment(target + QStringLiteral("/main.lua.d/51-nuvaro-private-test-server.lua"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(kept) != kept.size() ||
        !fragment.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the private WirePlumber configuration");
        return false;
    }
    fragment.write(
        "alsa_monitor.enabled = false\n"
        "v4l2_monitor.enabled = false\n"
        "libcamera_monitor.enabled = false\n");
    return true;
}

}  // namespace

// QTemporaryDir fills in the XXXXXX. If it cannot create the folder, Start() reports that.
PrivateSoundServer::PrivateSoundServer()
    : runtime_(QDir::tempPath() + QStringLiteral("/nuvaro-sound-XXXXXX")) {}

PrivateSoundServer::~PrivateSoundServer() {
    Stop();
}

QString PrivateSoundServer::ServerAddress() const {
    return QStringLiteral("unix:") + RuntimeDir() + QStringLiteral("/pulse/native");
}

// Every XDG, PipeWire and PulseAudio location points into the runtime folder. Variables that could
// select another sink, source, remote or cookie are removed, so a child reaches only this server.
QProcessEnvironment PrivateSoundServer::Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString dir = RuntimeDir();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir + QStringLiteral("/state"));
    env.insert(QStringLiteral("PIPEWIRE_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_SERVER"), ServerAddress());
    for (const char* name : {"PULSE_SINK", "PULSE_SOURCE", "PIPEWIRE_REMOTE", "PULSE_COOKIE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// The six names set and the four removed must match those in Environment().
void PrivateSoundServer::ExportEnvironment() const {
    const QProcessEnvironment env = Environment();
    for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                             "PIPEWIRE_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER"})
        qputenv(name, env.value(QString::fromLatin1(name)).toLocal8Bit());
    for (const char* name : {"PULSE_SINK", "PULSE_SOURCE", "PIPEWIRE_REMOTE", "PULSE_COOKIE"})
        qunsetenv(name);
}

// With no children this is false. Under PipeWire a single ended child, such as wireplumber or the
// bus, makes the whole server count as not running.
bool PrivateSoundServer::Running() const {
    if (processes_.empty())
        return false;
    for (const auto& process : processes_)
        if (process->state() != QProcess::Running)
            return false;
    return true;
}

bool PrivateSoundServer::Start() {
    // Stopping first means a second Start() replaces the old children instead of adding to them.
    Stop();
    error_.clear();
    if (!runtime_.isValid()) {
        error_ = QStringLiteral("cannot create a runtime folder");
        return false;
    }
    // The folders named in Environment() must exist before any child starts.
    QDir(RuntimeDir()).mkpath(QStringLiteral("config"));
    QDir(RuntimeDir()).mkpath(QStringLiteral("state"));
    QDir(RuntimeDir()).mkpath(QStringLiteral("pulse"));

    // Each failed attempt appends its reason, so a total failure gives an Error() such as
    // "PipeWire: ...; PulseAudio: ...".
    QString reasons;
    // NUVARO_TEST_SOUND_SERVER=pulseaudio tries PulseAudio alone.
    const bool pulseOnly = qEnvironmentVariable("NUVARO_TEST_SOUND_SERVER") == u"pulseaudio";
    if (pulseOnly) {
        reasons += QStringLiteral("PipeWire not tried (NUVARO_TEST_SOUND_SERVER); ");
    } else if (!FindExecutable("pipewire-pulse").isEmpty()) {
        if (StartPipeWire())
            return true;
        reasons += QStringLiteral("PipeWire: ") + error_ + QStringLiteral("; ");
        // Ends the half-started PipeWire children and any private bus before PulseAudio takes the
        // same socket path.
        StopProcesses();
    } else {
        reasons += QStringLiteral("pipewire-pulse is not installed; ");
    }
    if (!FindExecutable("pulseaudio").isEmpty()) {
        if (StartPulseAudio())
            return true;
        reasons += QStringLiteral("PulseAudio: ") + error_;
        StopProcesses();
    } else {
        reasons += QStringLiteral("pulseaudio is not installed");
    }
    // which_ was set by the last attempt. Clearing it leaves Which() empty and IsPipeWire() false
    // after a failure.
    which_.clear();
    error_ = reasons;
    return false;
}

bool PrivateSoundServer::StartProcess(const QString& program, const QStringList& args,
                                      const QProcessEnvironment& extra) {
    // The child's environment is built from Environment(), then serverEnv_, then extra, with later
    // entries winning. Only processes that started are kept in processes_.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = Environment();
    env.insert(serverEnv_);
    env.insert(extra);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies takes its sound server with it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process->setStandardOutputFile(RuntimeDir() + QStringLiteral("/") +
                                   QFileInfo(program).fileName() + QStringLiteral(".log"));
    process->start(program, args);
    if (!process->waitForStarted(3000)) {
        error_ = program + QStringLiteral(" did not start: ") + process->errorString();
        return false;
    }
    processes_.push_back(std::move(process));
    return true;
}

// The order is session bus, pipewire, then wireplumber and pipewire-pulse. After pipewire starts,
// up to 5 s is spent waiting for its pipewire-0 socket, and the code goes on even if the socket
// has not appeared. The pulse socket is then polled before the null sink is added and made
// default.
bool PrivateSoundServer::StartPipeWire() {
    which_ = QStringLiteral("PipeWire (pipewire-pulse)");
    const QString pipewire = FindExecutable("pipewire");
    const QString wireplumber = FindExecutable("wireplumber");
    if (pipewire.isEmpty() || wireplumber.isEmpty()) {
        error_ = QStringLiteral("pipewire or wireplumber is not installed");
        return false;
    }
    const QString wpConfig = RuntimeDir() + QStringLiteral("/wireplumber");
    // The configuration is written once per runtime folder, so a restart after Stop() reuses it
    // and does not copy over existing files.
    if (!QFileInfo::exists(wpConfig + QStringLiteral("/wireplumber.conf")) &&
        !WritePrivateWirePlumberConfig(wpConfig, &error_))
        return false;
    QProcessEnvironment wpEnv;
    wpEnv.insert(QStringLiteral("WIREPLUMBER_CONFIG_DIR"), wpConfig);
    // The bus must exist before pipewire and wireplumber start, because StartProcess passes its
    // address through serverEnv_.
    if (!StartSessionBusIfNone())
        return false;
    const bool started = StartProcess(pipewire, {});
    if (started) {
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(RuntimeDir() + QStringLiteral("/pipewire-0")) &&
               timer.elapsed() < 5000)
            QThread::msleep(20);
    }
    if (!started || !StartProcess(wireplumber, {}, wpEnv) ||
        !StartProcess(FindExecutable("pipewire-pulse"), {}))
        return false;
    if (!WaitUntilReachable(10000))
        return false;
    if (!AddNullSink(QString::fromLatin1(kSinkName))) {
        error_ = QStringLiteral("cannot add the null sink");
        return false;
    }
    // The default output is WirePlumber's to set; it may take a moment.
    QElapsedTimer timer;
    timer.start();
    // SetDefaultSink already polls for 2 s. This loop repeats the whole request every 100 ms until
    // 10 s have passed.
    while (!SetDefaultSink(QString::fromLatin1(kSinkName))) {
        if (timer.elapsed() > 10000) {
            error_ = QStringLiteral("the null sink did not become the default output");
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

bool PrivateSoundServer::StartSessionBusIfNone() {
    // WirePlumber needs a session bus; without one (a plain ctest run, CI)
    // the server gets a private one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !serverEnv_.isEmpty())
        return true;
    const QString daemon = FindExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
        error_ = QStringLiteral("no session bus and no dbus-daemon to start one");
        return false;
    }
    // The bus socket lives in the runtime folder and is awaited for up to 5 s. Its address goes
    // into serverEnv_ even if the socket has not appeared, and a non-empty serverEnv_ stops a
    // second bus from starting.
    const QString socket = RuntimeDir() + QStringLiteral("/bus");
    if (!StartProcess(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--address=unix:path=") + socket}))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(socket) && timer.elapsed() < 5000)
        QThread::msleep(20);
    serverEnv_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                      QStringLiteral("unix:path=") + socket);
    return true;
}

bool PrivateSoundServer::StartPulseAudio() {
    which_ = QStringLiteral("PulseAudio");
    const QString script = RuntimeDir() + QStringLiteral("/nuvaro-test.pa");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write ") + script;
        return false;
    }
    // The script listens on <runtime>/pulse/native without authentication, loads the null sink
    // kSinkName and makes it the default.
    file.write(QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 "
                              "socket=%1/pulse/native\n"
                              "load-module module-null-sink sink_name=%2\n"
                              "set-default-sink %2\n")
                   .arg(RuntimeDir(), QString::fromLatin1(kSinkName))
                   .toUtf8());
    file.close();
    // -n skips the default script, so only these commands run. The daemon stays in the foreground
    // under QProcess, never exits when idle and writes no pid file.
    const QStringList args = {QStringLiteral("-n"),
                              QStringLiteral("-F"),
                              script,
                              QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-target=stderr")};
    return StartProcess(FindExecutable("pulseaudio"), args) && WaitUntilReachable(10000);
}

// Every 100 ms it first checks that no child has ended, reporting the first one that has along
// with its log tail. It then tries a fresh connection, and each attempt can itself block for up to
// 3 s.
bool PrivateSoundServer::WaitUntilReachable(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const auto& process : processes_) {
            // waitForFinished(0) notices an end without an event loop.
            if (process->state() != QProcess::Running || process->waitForFinished(0)) {
                error_ = process->program() + QStringLiteral(" ended at start: ") +
                         LogTail(process->program());
                return false;
            }
        }
        if (PulseClient(ServerAddress()).Ready())
            return true;
        QThread::msleep(100);
    }
    // On a time-out the log quoted is the last child's, which is the pulse server in both set-ups.
    error_ = QStringLiteral("the server did not answer at ") + ServerAddress() +
             QStringLiteral(": ") + LogTail(processes_.back()->program());
    return false;
}

// Returns at most the last 400 bytes of the trimmed log, with newlines shown as " | ", so the tail
// fits on one error line.
QString PrivateSoundServer::LogTail(const QString& program) const {
    QFile log(RuntimeDir() + QStringLiteral("/") + QFileInfo(program).fileName() +
              QStringLiteral(".log"));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray text = log.readAll().trimmed();
    return QString::fromUtf8(text.right(400)).replace(u'\n', QStringLiteral(" | "));
}

// Clearing serverEnv_ lets the next start open a new private bus, since the old one is stopped
// here along with the rest.
void PrivateSoundServer::StopProcesses() {
    serverEnv_ = {};
    // Reverse order: the pulse server before the daemon it talks to.
    while (!processes_.empty()) {
        QProcess& process = *processes_.back();
        if (process.state() != QProcess::NotRunning) {
            // Sends SIGTERM and allows 3 s to exit, then SIGKILL and another 3 s; the QProcess is
            // destroyed either way.
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
        processes_.pop_back();
    }
}

void PrivateSoundServer::Stop() {
    StopProcesses();
}

namespace {

// The callback stores the new module's index. If PA_INVALID_INDEX is left in place, the connect
// failed, the load was refused or the wait timed out.
bool LoadModule(const QString& server, const char* module, const QString& args) {
    PulseClient client(server);
    if (!client.Ready())
        return false;
    const QByteArray text = args.toUtf8();
    uint32_t index = PA_INVALID_INDEX;
    client.Wait(pa_context_load_module(
        client.Context(), module, text.constData(),
        [](pa_context*, uint32_t idx, void* out) { *static_cast<uint32_t*>(out) = idx; }, &index));
    return index != PA_INVALID_INDEX;
}

}  // namespace

// The properties go in as one quoted argument: AddNullSink("a", "x=1") passes sink_name=a
// sink_properties="device.description=a x=1".
bool PrivateSoundServer::AddNullSink(const QString& name, const QString& properties) {
    QString sinkProperties = QStringLiteral("device.description=") + name;
    if (!properties.isEmpty())
        sinkProperties += QLatin1Char(' ') + properties;
    return LoadModule(
        ServerAddress(), "module-null-sink",
        QStringLiteral("sink_name=%1 sink_properties=\"%2\"").arg(name, sinkProperties));
}

bool PrivateSoundServer::AddVirtualSource(const QString& name) {
    // PipeWire's pulse server makes any media class with its null sink;
    // PulseAudio has a module of its own.
    if (IsPipeWire())
        return LoadModule(
            ServerAddress(), "module-null-sink",
            QStringLiteral("sink_name=%1 media.class=Audio/Source/Virtual").arg(name));
    return LoadModule(ServerAddress(), "module-null-source",
                      QStringLiteral("source_name=%1").arg(name));
}

// Looks up the sink's owner module by name and unloads that module. An unknown name returns false
// before any unload is attempted.
bool PrivateSoundServer::RemoveSink(const QString& name) {
    PulseClient client(ServerAddress());
    if (!client.Ready())
        return false;
    const QByteArray sink = name.toUtf8();
    uint32_t module = PA_INVALID_INDEX;
    client.Wait(pa_context_get_sink_info_by_name(
        client.Context(), sink.constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* out) {
            // The list callback runs once with the sink (eol 0) and once more to mark the end;
            // only the first call carries info.
            if (eol == 0 && info)
                *static_cast<uint32_t*>(out) = info->owner_module;
        },
        &module));
    if (module == PA_INVALID_INDEX)
        return false;
    int ok = 0;
    client.Wait(pa_context_unload_module(
        client.Context(), module,
        [](pa_context*, int success, void* out) { *static_cast<int*>(out) = success; }, &ok));
    return ok != 0;
}

bool PrivateSoundServer::SetDefaultSink(const QString& name) {
    return SetDefault(ServerAddress(), name, /*sink=*/true);
}

// Returns empty when the server cannot be reached.
QString PrivateSoundServer::DefaultSink() const {
    PulseClient client(ServerAddress());
    return client.Ready() ? client.Default(/*sink=*/true) : QString();
}

bool PrivateSoundServer::SetDefaultSource(const QString& name) {
    return SetDefault(ServerAddress(), name, /*sink=*/false);
}

// Opens a simple S16LE stereo playback stream at kSampleRate on the sink. Drain makes the call
// return only after playback. As an example, 96000 samples are 48000 frames: 1 s, or 192000 bytes.
bool PrivateSoundServer::Play(const QString& sink, const std::vector<int16_t>& stereo) const {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kSampleRate, 2};
    const QByteArray server = ServerAddress().toUtf8();
    const QByteArray device = sink.toUtf8();
    int error = 0;
    pa_simple* simple =
        pa_simple_new(server.constData(), "nuvaro test", PA_STREAM_PLAYBACK, device.constData(),
                      "test tone", &spec, nullptr, nullptr, &error);
    if (!simple)
        return false;
    const bool ok =
        pa_simple_write(simple, stereo.data(), stereo.size() * sizeof(int16_t), &error) == 0 &&
        pa_simple_drain(simple, &error) == 0;
    pa_simple_free(simple);
    return ok;
}

// Each cycle is gate frames of tone followed by gate frames of silence. With gateMs 100, gate is
// 4800, and 3 cycles give 2*4800*2*3 = 57600 samples. n counts frames across cycles, so the sine
// keeps its phase from one gate to the next. An amplitude of 0.5 peaks at lround(16383.5) = 16384.
std::vector<int16_t> GatedTone(double hz, double amplitude, int gateMs, int cycles) {
    const int gate = PrivateSoundServer::kSampleRate * gateMs / 1000;
    std::vector<int16_t> out;
    out.reserve(size_t(2 * gate * 2 * cycles));
    for (int c = 0; c < cycles; ++c) {
        for (int i = 0; i < 2 * gate; ++i) {
            const int n = c * 2 * gate + i;
            const double v = i < gate ? amplitude * std::sin(2 * std::numbers::pi * hz * n /
                                                             PrivateSoundServer::kSampleRate)
                                      : 0.0;
            const auto sample = int16_t(std::lround(v * 32767));
            out.push_back(sample);
            out.push_back(sample);
        }
    }
    return out;
}

}  // namespace testsupport
