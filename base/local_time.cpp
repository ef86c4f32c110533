/*
 * Converts a time_t to local calendar time through the thread-safe platform call, and formats it.
 */
#include "local_time.h"

std::tm LocalTime(std::time_t time) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    return local;
}

std::string FormatLocalTime(std::time_t time, const char* format) {
    const std::tm local = LocalTime(time);
    char text[64];
    // strftime returns 0 when the result would not fit in 64 bytes, which gives an empty string.
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}
