// One table of texts converted to and from code page 936 through the
// document core's converter, written one line a case. The same table is
// compiled into a Windows program (the code-page functions, run under Wine)
// and a Linux one (iconv); their outputs must be identical.
#pragma once

#include <string>

// Every case of the table, one line each: the bytes produced (hex) or the
// refusal (its type, its facts and its message).
std::string GbkCaseLines();
