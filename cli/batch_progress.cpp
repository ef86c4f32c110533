/*
 * Draws the batch's progress on standard error only when it is a terminal and quiet was not asked;
 * Update rewrites the line in place with a carriage return, and Finish ends a drawn line with a
 * newline.
 */
#include "batch_progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

TBatchProgressLine::TBatchProgressLine(bool quiet) : FShown(!quiet && isatty(fileno(stderr)) != 0) {}

void TBatchProgressLine::Update(size_t done, size_t total) {
    if (!FShown) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most every 100 ms, but the update with done equal to total always draws, so the
    // final count shows.
    if (done < total && now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    const double seconds = std::chrono::duration<double>(now - FStart).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
    std::fprintf(stderr, "\r%zu of %zu rows, %.0f rows/s, %.0f s left   ", done, total, rate, left);
    std::fflush(stderr);
    FDrawn = true;
}

void TBatchProgressLine::Finish() {
    if (FDrawn) std::fputc('\n', stderr);
    FDrawn = false;
}
