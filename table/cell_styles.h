// A workbook's cell formats (the <cellXfs> of its styles part), kept only
// for the number format each gives its cells: a cell's "s" attribute is an
// index among them.
#pragma once

#include "number_format.h"

#include <cstddef>
#include <string_view>
#include <vector>

// More than a spreadsheet lets a workbook have (64,000).
inline constexpr size_t MaxCellStyles = 65536;

class TCellStyles {
public:
    // A workbook without a styles part: every cell in the General format.
    TCellStyles() = default;
    // Throws TFileError when the part is not well-formed or holds more than
    // MaxCellStyles formats or number formats.
    TCellStyles(std::string_view xml, std::string_view partName);

    // General for an index the part does not have.
    TNumberFormat Of(size_t index) const;

private:
    std::vector<TNumberFormat> FFormats;
};
