// The program's own version, taken from the project version at build time.
#pragma once

#include <QString>

namespace update {

// The version as compared with the update service's answers: the digits of
// the four-component version text ("1.0.0.3" -> 1003).
int GetInstalledVersion();
// The four-component version text ("1.0.0.3").
QString InstalledVersionText();

}  // namespace update
