#include "UpdateCommands.h"

#include "hid/CommandChannel.h"
#include "hid/Commands.h"
#include "hid/DeviceIdentity.h"
#include "hid/HidInterface.h"
#include "platform/StopEvent.h"
#include "update/CheckWorker.h"
#include "update/HttpClient.h"
#include "update/InstalledVersion.h"
#include "update/UpdateModel.h"
#include "update/UpdateRequest.h"

#include <pthread.h>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

namespace zr7ctl {

const char kUpdateUsage[] =
    "  update-check [--service URL] [--ca FILE]\n"
    "                         ask the update service about the attached devices\n"
    "                         and the program (default: the configured service)\n"
    "  update-download URL --sha256 HEX --size N --out FILE [--ca FILE]\n"
    "                         download a package, verified by size and SHA-256\n";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitUpdateFailed = 3;

int UsageError(const QString& message) {
    std::fprintf(stderr, "zr7ctl: %s\n%s", message.toLocal8Bit().constData(), kUpdateUsage);
    return kExitUsage;
}

// Turns SIGINT and SIGTERM into a stop request, so a transfer ends cleanly
// and leaves no part file behind.
class InterruptStop {
public:
    InterruptStop() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        watcher_ = std::thread([this] {
            int received = 0;
            sigwait(&signals_, &received);
            if (!closing_)
                stop_.Set();
        });
    }
    ~InterruptStop() {
        // Wakes the watcher with a signal only it waits for now.
        closing_ = true;
        pthread_kill(watcher_.native_handle(), SIGTERM);
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
        if (stop_.IsSet())
            std::fprintf(stderr, "zr7ctl: interrupted\n");
    }
    const platform::StopEvent* Event() const { return &stop_; }
    bool Interrupted() const { return stop_.IsSet(); }

private:
    sigset_t signals_{};
    sigset_t previous_{};
    platform::StopEvent stop_;
    std::atomic<bool> closing_{false};
    std::thread watcher_;
};

// Options of the form "--name VALUE"; everything else is positional.
bool SplitOptions(QStringList arguments, const QStringList& names, QMap<QString, QString>* options,
                  QStringList* positional, QString* error) {
    while (!arguments.isEmpty()) {
        const QString a = arguments.takeFirst();
        if (!a.startsWith(QLatin1String("--"))) {
            positional->append(a);
            continue;
        }
        if (!names.contains(a)) {
            *error = QStringLiteral("unknown option '%1'").arg(a);
            return false;
        }
        if (arguments.isEmpty()) {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        (*options)[a] = arguments.takeFirst();
    }
    return true;
}

// True when the device behind a receiver answers the link query.
bool ReceiverLinkUp(const QString& path) {
    hid::CommandChannel channel;
    if (!channel.ReceiverInterface().Open(path, true, true, true, false))
        return false;
    channel.SetConnectionType(hid::kConnectionWireless);
    channel.SetOpened(true);
    return hid::QueryLink(channel);
}

// The device list entries the main window would have for the supported
// devices attached now (real, or virtual with --simulate): one per command
// interface of a model with firmware updates; a cable wins over a receiver.
std::vector<update::UpdateDeviceEntry> AttachedDeviceEntries() {
    std::vector<update::UpdateDeviceEntry> wired, wireless;
    hid::IdentityList list;
    hid::HidInterface probe;
    if (!probe.EnumerateInterfaces())
        return {};
    for (QString path = probe.NextPath(); !path.isNull(); path = probe.NextPath()) {
        hid::DeviceIdentity candidate = hid::CandidateFromPath(path);
        if (!list.IsWantedCandidate(candidate) || !probe.Open(path, true, false, true, false))
            continue;
        candidate.UsagePage = probe.Caps().UsagePage;
        candidate.Usage = probe.Caps().Usage;
        const uint16_t version = probe.Attributes().versionNumber;
        probe.Close();
        int index = -1;
        if (!list.ClaimRow(candidate, &index) || candidate.InterfaceRole != hid::kRoleCommand)
            continue;
        update::UpdateDeviceEntry entry;
        entry.hasDevice = true;
        entry.channelOpened = true;
        entry.connected = true;
        switch (candidate.DeviceType) {
            case hid::kMouseReceiver:
                entry.wireless = true;
                [[fallthrough]];
            case hid::kMouseWired:
                entry.modelRow = 0;
                break;
            case hid::kKeyboardReceiver:
                entry.wireless = true;
                [[fallthrough]];
            case hid::kKeyboardWired:
                entry.modelRow = 1;
                break;
            case hid::kMousepad:
                entry.modelRow = 2;
                break;
            default:
                continue;  // the headset has no firmware candidate
        }
        entry.entryIndex = entry.modelRow;
        if (entry.wireless) {
            entry.receiverVersion = version;
            entry.connected = ReceiverLinkUp(path);
            wireless.push_back(entry);
        } else {
            entry.wiredVersion = version;
            wired.push_back(entry);
        }
    }
    probe.FreePathList();
    wireless.insert(wireless.end(), wired.begin(), wired.end());
    return wireless;
}

QString LocalVersionText(const update::UpdateCandidate& c) {
    return c.IsProgram() ? QString::number(c.localVersion)
                         : QStringLiteral("0x%1").arg(c.localVersion, 4, 16, QLatin1Char('0'));
}

int UpdateCheck(const QStringList& arguments) {
    QMap<QString, QString> options;
    QStringList positional;
    QString error;
    if (!SplitOptions(arguments, {"--service", "--ca"}, &options, &positional, &error))
        return UsageError(error);
    if (!positional.isEmpty())
        return UsageError(QStringLiteral("update-check takes no arguments"));
    QString service = options.value("--service");
    if (service.isEmpty()) {
        service = update::UpdateServiceUrl(&error);
        if (service.isEmpty())
            return UsageError(error + QStringLiteral(" (use --service URL)"));
    } else if (!update::IsValidServiceUrl(service, &error)) {
        return UsageError(error);
    }
    const QString ca = options.contains("--ca") ? options.value("--ca") : update::UpdateCaFile();
    if (!ca.isEmpty() && !QFileInfo(ca).isReadable())
        return UsageError(QStringLiteral("cannot read the CA file '%1'").arg(ca));

    auto kept = update::InitialUpdateCandidates();
    update::BuildUpdateCandidates(kept, AttachedDeviceEntries(), update::GetInstalledVersion());
    const std::vector<update::UpdateCandidate> candidates = update::OfferedCandidates(kept);

    InterruptStop interrupt;
    update::HttpClient client;
    client.SetCaFile(ca);
    client.SetStopEvent(interrupt.Event());
    bool allAnswered = true;
    for (size_t i = 0; i < candidates.size() && !interrupt.Interrupted(); ++i) {
        const update::UpdateCandidate& c = candidates[i];
        const update::CheckRowReport r = update::CheckCandidate(client, service, c, int(i));
        QString line = QStringLiteral("%1 key=%2 local=%3 status=%4 new=%5")
                           .arg(c.row.shortName, update::BuildAppKey(c), LocalVersionText(c))
                           .arg(r.answer.status)
                           .arg(r.answer.newVersionText);
        if (!r.answered) {
            allAnswered = false;
            line += QStringLiteral(" error=") + r.errorText;
        }
        std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    return allAnswered && !interrupt.Interrupted() ? kExitOk : kExitUpdateFailed;
}

int UpdateDownload(const QStringList& arguments) {
    QMap<QString, QString> options;
    QStringList positional;
    QString error;
    if (!SplitOptions(arguments, {"--sha256", "--size", "--out", "--ca"}, &options, &positional,
                      &error))
        return UsageError(error);
    if (positional.size() != 1)
        return UsageError(QStringLiteral("update-download needs one URL"));
    const QString url = positional.front();
    const QString sha = options.value("--sha256");
    const QString out = options.value("--out");
    bool sizeOk = false;
    const qint64 size = options.value("--size").toLongLong(&sizeOk);
    if (!update::IsHttpsUrl(url))
        return UsageError(QStringLiteral("'%1' is not an https address").arg(url));
    if (!update::IsSha256Hex(sha))
        return UsageError(QStringLiteral("--sha256 needs 64 hexadecimal digits"));
    if (!sizeOk || size <= 0 || size > update::HttpLimits().maxDownloadBytes)
        return UsageError(QStringLiteral("--size needs a byte count from 1 to %1")
                              .arg(update::HttpLimits().maxDownloadBytes));
    if (out.isEmpty())
        return UsageError(QStringLiteral("--out FILE is needed"));
    const QString ca = options.contains("--ca") ? options.value("--ca") : update::UpdateCaFile();

    InterruptStop interrupt;
    update::HttpClient client;
    client.SetCaFile(ca);
    client.SetStopEvent(interrupt.Event());
    if (!client.DownloadFile(url, out, size, sha, {})) {
        std::fprintf(stderr, "zr7ctl: download failed: %s\n",
                     client.HttpLastErrorText().toLocal8Bit().constData());
        return kExitUpdateFailed;
    }
    std::printf("%s: %lld bytes, SHA-256 verified\n", out.toLocal8Bit().constData(),
                static_cast<long long>(size));
    return kExitOk;
}

}  // namespace

bool RunUpdateCommand(const QString& command, const QStringList& arguments, int* exitCode) {
    if (command == QLatin1String("update-check"))
        *exitCode = UpdateCheck(arguments);
    else if (command == QLatin1String("update-download"))
        *exitCode = UpdateDownload(arguments);
    else
        return false;
    return true;
}

}  // namespace zr7ctl
