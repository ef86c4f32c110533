// A workbook's text as the user typed it. Spreadsheets write characters that
// XML cannot hold as "_xHHHH_" (a carriage return as "_x000D_", a literal
// "_x" as "_x005F_x"); those are decoded, and every line break becomes "\n".
#pragma once

#include <string>
#include <string_view>

std::string WorkbookText(std::string_view stored);
