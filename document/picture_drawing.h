// The DrawingML markup of a picture in a Word document's text (w:drawing):
// in line with the text, as the export's document holds its symbol, or
// anchored to the page in front of the text, as a stamp places it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class TXmlWriter;

// The prefixes the markup is written with, each bound to its namespace by
// the part's root element: WordprocessingML (empty when it is the default
// namespace), its drawings, DrawingML, pictures and relationships.
struct TDrawingPrefixes {
    std::string W = "w";
    std::string Wp = "wp";
    std::string A = "a";
    std::string Pic = "pic";
    std::string R = "r";
};

// Where an anchored picture's top left corner is, in EMU from the page's.
struct TPageOffset {
    int64_t X = 0;
    int64_t Y = 0;
};

struct TPictureDrawing {
    int64_t Width = 0; // EMU
    int64_t Height = 0;
    uint64_t Id = 1;                   // wp:docPr id, unique among the part's drawings
    std::string Name;                  // wp:docPr name
    std::string Description;           // wp:docPr descr, left out when empty
    std::string FileName;              // of the picture part
    std::string Relationship;          // the Id of the part's relationship to the picture
    std::optional<TPageOffset> Anchor; // none: in line with the text
};

// The w:drawing element, into the run `xml` has open.
void WritePictureDrawing(TXmlWriter& xml, const TPictureDrawing& picture,
                         const TDrawingPrefixes& prefixes = {});
