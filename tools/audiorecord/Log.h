// Diagnostic lines on stderr, prefixed with the program's name. Debug lines
// appear only with NUVARO_DEBUG set (as in the main program); errors always.
#pragma once

namespace audiorecord {

bool DebugEnabled();
void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ErrorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace audiorecord
