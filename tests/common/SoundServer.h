// A private sound server for tests that need a real one (music capture, the
// headset's mixer and equaliser): its own runtime folder and socket, a null
// sink as the default output, nothing shared with a desktop's own server.
// PipeWire with its pulse server is used where pipewire-pulse is installed
// (with a WirePlumber that looks at no hardware), else PulseAudio
// ("pulseaudio -n -F FILE", which also runs as root, as in CI). Child
// processes reach it through Environment(), the test's own process after
// ExportEnvironment(); sinks are handled and tones played through libpulse.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

namespace testsupport {

class PrivateSoundServer {
public:
    static constexpr const char* kSinkName = "nuvaro_test_sink";
    static constexpr int kSampleRate = 48000;

    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server, adds the null sink kSinkName and makes it the
    // default output. False with Error() set when no server could start.
    bool Start();
    // Stops the server (the runtime folder stays, so Start() again gives
    // the same address: a server restart as clients see it).
    void Stop();
    bool Running() const;

    // "PipeWire (pipewire-pulse)" or "PulseAudio"; empty before Start().
    QString Which() const { return which_; }
    bool IsPipeWire() const { return which_.startsWith(QLatin1String("PipeWire")); }
    QString Error() const { return error_; }
    QString RuntimeDir() const { return runtime_.path(); }
    // "unix:<runtime>/pulse/native"
    QString ServerAddress() const;
    // The calling process's environment pointed at this server, for children.
    QProcessEnvironment Environment() const;
    // Points this process (and what it starts later) at the server.
    void ExportEnvironment() const;

    // A null sink; `properties` are more "key=value" sink properties
    // (space-separated), e.g. a card number the sink stands for.
    bool AddNullSink(const QString& name, const QString& properties = {});
    // A virtual microphone (a null source).
    bool AddVirtualSource(const QString& name);
    // Removes a sink added with AddNullSink, as an unplugged device goes.
    bool RemoveSink(const QString& name);
    bool SetDefaultSink(const QString& name);
    QString DefaultSink() const;
    bool SetDefaultSource(const QString& name);
    // Plays interleaved 16-bit stereo at 48 kHz into `sink` and waits until
    // it has been played. Blocks the calling thread; call it from a worker
    // when the Qt event loop must keep running.
    bool Play(const QString& sink, const std::vector<int16_t>& stereo) const;

private:
    bool StartPipeWire();
    bool StartPulseAudio();
    // A private session bus for the server's programs when the test has none.
    bool StartSessionBusIfNone();
    bool StartProcess(const QString& program, const QStringList& args,
                      const QProcessEnvironment& extra = {});
    bool WaitUntilReachable(int timeoutMs);
    void StopProcesses();
    // The end of a server program's output, for error messages.
    QString LogTail(const QString& program) const;

    QTemporaryDir runtime_;
    QString which_;
    QString error_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QProcessEnvironment serverEnv_;  // extra environment of the server's programs
};

// A tone of `hz` at `amplitude` (0..1 of full scale) switched on and off
// every `gateMs`, `cycles` times (on, off, on, off, ...), stereo.
std::vector<int16_t> GatedTone(double hz, double amplitude, int gateMs, int cycles);

}  // namespace testsupport
