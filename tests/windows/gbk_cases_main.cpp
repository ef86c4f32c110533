// Prints the table of code page 936 conversions (gbk_cases.cpp): built for
// Windows and run under Wine, and built here over iconv.
#include "gbk_cases.h"
#include "print_lines.h"

int main() {
    return PrintLines(GbkCaseLines());
}
