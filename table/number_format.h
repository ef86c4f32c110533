// How a workbook shows a number: the cell's number format, reduced to what
// a document's field needs. A date becomes yyyymmdd, as the window's date
// fields hold it; other numbers are written out as the sheet shows them,
// never in exponent form, with the width of a zero-padded format ("0000"
// shows 1 as 0001).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TNumberFormat {
    enum class TKind { General, Date, Digits };
    TKind Kind = TKind::General;
    // Digits: at least this many digits before the point, and between the
    // fewest and the most after it.
    size_t IntegerDigits = 1;
    size_t FewestDecimals = 0;
    size_t MostDecimals = 0;
};

// A built-in format by its id (those of Chinese spreadsheets included),
// General for an id that is none.
TNumberFormat BuiltInNumberFormat(size_t id);

// A format code ("0000", "yyyy/m/d", "0.00_ ") by its first section.
TNumberFormat NumberFormatOfCode(std::string_view code);

struct TNumberText {
    std::string Text;
    // Why the number cannot be taken ("holds the number ... whose digits ..."),
    // said after the cell's name; empty when it can.
    std::string Problem;
};

// The text of a number cell's stored value (as the part writes it: "46367",
// "2.0261213E+19"). A value that is no number stays as written. The date
// system of 1904 counts days from 1904-01-01, the other from 1900 with its
// leap day that never was.
TNumberText NumberCellText(std::string_view stored, const TNumberFormat& format, bool date1904);
