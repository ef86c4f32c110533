#include "output.h"

#include "cli_error.h"
#include "file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

void PrepareStandardStreams() {
#ifdef _WIN32
    // Without binary mode, Windows would turn LF into CR LF and could end input at a Ctrl-Z byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

void WriteOutput(std::string_view path, std::string_view bytes) {
    if (path.empty() || path == "-") {
        // The flush is checked too, so buffered bytes that fail to reach standard output are
        // reported here and not lost silently at exit.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            throw CliError(ExitCode::Failure, std::string("Cannot write to standard output: ") +
                                                  std::strerror(errno) + ".");
        }
        return;
    }
    WriteFileWhole(std::filesystem::path(path), bytes);
}
