// zr7ctl's update commands: ask the update service from a terminal and
// download a package with its checks.
#pragma once

#include <QString>
#include <QStringList>

namespace zr7ctl {

// Runs `command` when it is an update command ("update-check",
// "update-download") and stores its exit code; false for any other command.
bool RunUpdateCommand(const QString& command, const QStringList& arguments, int* exitCode);

// The usage lines of the update commands.
extern const char kUpdateUsage[];

}  // namespace zr7ctl
