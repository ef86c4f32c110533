// A workbook's shared strings: the texts that cells of type "s" refer to by
// number. Kept as one text and the strings' ends, so that a part of many
// tiny strings costs little more than its own size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TSharedStrings {
public:
    // Throws TFileError when the part is not well-formed XML.
    TSharedStrings(std::string_view xml, std::string_view partName);

    size_t Size() const { return FEnds.size(); }
    std::string_view operator[](size_t index) const;

private:
    std::string FText;
    std::vector<size_t> FEnds;
};
