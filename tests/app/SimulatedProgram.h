// The program as ./scripts/run starts it on a machine with no device (the
// virtual devices of "auto" stand in), and zr7ctl's view of those devices'
// memory beside it.
#pragma once

#include "app/Application.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace simprogram {

// The start-up of `nuvaro-zr7 --simulate=auto` under a lock and D-Bus name
// of the test's own (`name`), from no user files.
inline app::Application::Config Config(const QString& name) {
    app::Application::Config config;
    config.options.simulate = true;
    config.options.simulateModels = QStringLiteral("auto");
    config.instanceKey = QStringLiteral("nuvaro-zr7-") + name;
    config.serviceName = QStringLiteral("org.nuvaro.Zr7.") + name;
    config.watchPower = false;
    QDir(platform::GetUserDataRoot()).removeRecursively();
    return config;
}

// What `zr7ctl --simulate dump MODEL` prints beside the running program.
inline QString Dump(const QString& model) {
    QProcess zr7ctl;
    // The test program keeps its data where QStandardPaths' test mode puts
    // it; zr7ctl is shown the same folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"),
               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    zr7ctl.setProcessEnvironment(env);
    zr7ctl.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zr7ctl"),
                 {QStringLiteral("--simulate"), QStringLiteral("dump"), model});
    zr7ctl.waitForFinished(5000);
    return QString::fromUtf8(zr7ctl.readAllStandardOutput());
}

}  // namespace simprogram
