// A symbol that declares its character set by ECI, as other senders'
// software may write it (UTF-8 above all), holds the record in that set; the
// record is code page 936 text, so declared Chinese and Unicode sets are
// converted to it before the record is parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TEciContent {
    std::string Record;                // code page 936 where the sets allow
    std::vector<int> Ecis;             // the designators, in the symbol's order
    std::vector<std::string> Problems; // parts kept as they came, and why
};

// `content` as the ECI protocol writes it (zxing-cpp's bytesECI): an
// optional symbology identifier ("]L1"), "\NNNNNN" (six digits) before each
// part in a declared set, a backslash doubled. Bytes before any designator
// are taken as they are, as the window's records, which declare none.
TEciContent ContentOfEciProtocol(std::string_view content);

// "UTF-8" for 26 and so on; "ECI n" for a set without a name here.
std::string EciName(int eci);
