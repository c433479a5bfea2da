// zr7ctl record: captures keys and mouse buttons as a macro recording would.
#pragma once

#include <QStringList>

// zr7ctl record [--backend NAME] [--input-dir DIR] [--seconds N]
int CommandRecord(const QStringList& args);
