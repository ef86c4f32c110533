// Writes a test program's lines to standard output as they are: on Windows
// the C runtime would otherwise turn every "\n" into "\r\n".
#pragma once

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

inline int PrintLines(const std::string& lines) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const bool written = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
