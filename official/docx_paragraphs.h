// The paragraphs of a Word document (.docx) in reading order, as the layout
// reader needs them: the body's paragraphs, those in tables and those in
// text boxes (mastheads often sit in one), each with its text and what sets
// a masthead apart (alignment, the largest font size, its colour). Read from
// bytes within limits; the package and its XML come from untrusted files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TParagraphAlignment { Unstated, Left, Center, Right, Justified };

struct TDocxParagraph {
    // UTF-8; a line break inside the paragraph (w:br, w:cr) is "\n", a tab "\t".
    std::string Text;
    TParagraphAlignment Alignment = TParagraphAlignment::Unstated;
    // The largest font size of its text in half-points (w:sz), 0 when no run states one.
    int LargestHalfPoints = 0;
    // The colour of the text at that size as "RRGGBB" (upper case), or "" when unstated or "auto".
    std::string Colour;
    bool InTable = false;
    bool InTextBox = false;
};

struct TDocxLimits {
    size_t MaxFileBytes = size_t{64} << 20;
    // The main part (word/document.xml) unpacked.
    size_t MaxPartBytes = size_t{32} << 20;
    size_t MaxParagraphs = 200000;
    // The text of all paragraphs together, UTF-8.
    size_t MaxTextBytes = size_t{16} << 20;
};

// Throws TFileError ("The document is damaged: ...", unnamed) when the bytes
// are no .docx (an old .doc, .wps or an encrypted .docx, all compound files,
// get a message saying to save the document as .docx), are damaged, or pass
// a limit.
std::vector<TDocxParagraph> ReadDocxParagraphs(std::string_view bytes,
                                               const TDocxLimits& limits = {});

// Red as a masthead is printed: "FF0000", "C00000", "E60012" and the like.
bool IsRedColour(std::string_view colour);
