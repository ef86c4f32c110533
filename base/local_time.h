// The local time as text (strftime's format): the dates of the fields and
// the time stamp in a document's file name.
#pragma once

#include <ctime>
#include <string>

std::tm LocalTime(std::time_t time);

std::string FormatLocalTime(std::time_t time, const char* format);
