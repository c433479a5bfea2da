// A stand-in for a desktop's system tray on the session bus: owns
// org.kde.StatusNotifierWatcher, prints "item SERVICE PATH" for every tray
// icon that registers, and, asked on stdin with "activate", clicks the last
// one (its Activate method, as a left click on the icon does).
// Usage: nuvaro-fake-tray-host
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

public:
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return items_; }

    void ActivateLast() {
        if (items_.isEmpty()) {
            std::printf("no item\n");
            std::fflush(stdout);
            return;
        }
        const QStringList parts = items_.last().split(QLatin1Char(' '));
        QDBusMessage call = QDBusMessage::createMethodCall(
            parts[0], parts[1], QStringLiteral("org.kde.StatusNotifierItem"),
            QStringLiteral("Activate"));
        call << 10 << 10;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
        std::printf("activated %s\n", qPrintable(items_.last()));
        std::fflush(stdout);
    }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        // Either a bus name (the path is the default one) or an object path
        // on the caller's connection.
        QString service = serviceOrPath;
        QString path = QStringLiteral("/StatusNotifierItem");
        if (serviceOrPath.startsWith(QLatin1Char('/'))) {
            service = message().service();
            path = serviceOrPath;
        }
        items_ << service + QLatin1Char(' ') + path;
        std::printf("item %s %s\n", qPrintable(service), qPrintable(path));
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllContents) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "nuvaro-fake-tray-host: cannot own the watcher name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        if (QByteArray(line).startsWith("activate"))
            watcher.ActivateLast();
    });
    return app.exec();
}

#include "FakeTrayHost.moc"
