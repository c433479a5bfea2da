/*
 * Formats diagnostic lines and writes them to stderr, checking the debug switch only once per
 * process.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace audiorecord {
namespace {

void WriteLine(const char* format, va_list args) {
    char text[512];
    // Text longer than the buffer is cut to 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "nuvaro-zr7-audiorecord: %s\n", text);
}

}  // namespace

bool DebugEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("NUVARO_DEBUG");
        // An unset variable, an empty one or "0" disables debug lines, and any other value enables
        // them.
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
}

void DebugLine(const char* format, ...) {
    if (!DebugEnabled())
        return;
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

void ErrorLine(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(format, args);
    va_end(args);
}

}  // namespace audiorecord
