// One run of the page reader program (trelvanic-page-reader): started with a
// socket as its standard input and output, optionally a file as descriptor
// 3, and ended by the program that started it, at once when asked. POSIX
// only: on Windows pages are read in the program itself.
#pragma once

#include <string_view>

inline constexpr std::string_view PageReaderName = "trelvanic-page-reader";

#ifndef _WIN32

#include "reader_stop.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class TPageReaderProcess {
public:
    // Starts the program; `file` (or -1) becomes its descriptor 3. Nothing
    // but the socket and that file is passed on. Throws Exception with the
    // reason alone ("cannot start the barcode reader ...").
    TPageReaderProcess(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments, int file, TReaderStop* stop);
    // Kills the reader if it still runs, and waits for it.
    ~TPageReaderProcess();
    TPageReaderProcess(const TPageReaderProcess&) = delete;
    TPageReaderProcess& operator=(const TPageReaderProcess&) = delete;

    int Socket() const { return FSocket; }
    void Kill();
    // Waits for the reader's end; the status as waitpid gives it.
    int Wait();

private:
    int FSocket = -1;
    pid_t FChild = 0;
    std::optional<int> FStatus;
    TReaderStop* FStop;
};

// How a reader that gave no whole answer ended, for messages: "the barcode
// reader failed on it (signal 11, Segmentation fault)".
std::string HowTheReaderEnded(int status);

#endif
