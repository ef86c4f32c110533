/*
 * Formats a time as local time with strftime; output longer than 63 characters comes back empty.
 */
#include "local_time.h"

std::string FormatLocalTime(std::time_t time, const char* format) {
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char text[64];
    const size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}
