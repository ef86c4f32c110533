// The progress of a batch on a terminal: rows done, the rate and the time
// left, redrawn in place on standard error at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>

class TBatchProgressLine {
public:
    // Shows nothing when standard error is not a terminal or when quiet.
    explicit TBatchProgressLine(bool quiet);
    void Update(size_t done, size_t total);
    // Ends the line, if one was drawn.
    void Finish();

private:
    bool FShown;
    bool FDrawn = false;
    std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point FLast{};
};
