// File mode (--input FILE, "-" for stdin): raw 16-bit little-endian stereo
// PCM at 48 kHz in, one level frame and one peak record per 20 ms of input
// out on stdout, as if sending had started. No sound server, no lock.
#pragma once

#include <string>

namespace audiorecord {

// Returns the process exit code: 0 at the end of the input, 1 when the
// input cannot be read or stdout cannot be written.
int RunFileMode(const std::string& path);

}  // namespace audiorecord
