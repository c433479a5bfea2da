// Starting with the desktop: the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/org.nuvaro.Zr7.desktop", which starts the
// program in the tray (--tray).
#pragma once

#include <QString>

namespace app {

inline constexpr char kAutostartFileName[] = "org.nuvaro.Zr7.desktop";

// The entry's path ($XDG_CONFIG_HOME, else ~/.config).
QString AutostartFilePath();
// The program the entry starts (this executable).
QString AutostartProgram();

// The entry's text for `program`.
QString AutostartEntry(const QString& program);
// True when the entry exists and is not hidden or disabled.
bool IsAutostartEnabled(const QString& path = AutostartFilePath());
// Writes (on) or removes (off) the entry; false when that failed.
bool SetAutostartEnabled(bool on, const QString& path = AutostartFilePath(),
                         const QString& program = AutostartProgram());

}  // namespace app
