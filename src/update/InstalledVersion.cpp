/*
 * Returns the version number and text fixed at build time.
 */
#include "update/InstalledVersion.h"

namespace update {

int GetInstalledVersion() {
    return NUVARO_VERSION_NUMBER;
}

QString InstalledVersionText() {
    return QStringLiteral(NUVARO_VERSION_TEXT);
}

}  // namespace update
