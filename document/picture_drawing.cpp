/*
 * Writes the DrawingML of one picture through TXmlWriter, either inline in the run or anchored to
 * the page, under the prefixes the caller has bound. Both forms share the docPr, the frame locks
 * and the a:graphic body. The blip in that body embeds the picture through the relationship Id the
 * caller supplies, and the width and height appear in both wp:extent and a:ext. Each Start is
 * matched by an End, so when the function returns, the writer's open element is the run again.
 */
#include "picture_drawing.h"

#include "ooxml_names.h"
#include "xml_writer.h"

namespace {

// wp:positionH or wp:positionV: an offset from the page's edge.
void WritePosition(TXmlWriter& xml, const TDrawingPrefixes& p, std::string_view axis,
                   int64_t offset) {
    // The offset is written as decimal EMU, counted from the page edge whatever paragraph holds
    // the drawing.
    xml.Start(QualifiedName(p.Wp, axis), {{"relativeFrom", "page"}});
    xml.Start(QualifiedName(p.Wp, "posOffset"));
    xml.Text(std::to_string(offset));
    xml.End();
    xml.End();
}

} // namespace

void WritePictureDrawing(TXmlWriter& xml, const TPictureDrawing& picture,
                         const TDrawingPrefixes& p) {
    const std::string cx = std::to_string(picture.Width);
    const std::string cy = std::to_string(picture.Height);
    const std::string id = std::to_string(picture.Id);
    const auto wp = [&](std::string_view local) { return QualifiedName(p.Wp, local); };
    const auto a = [&](std::string_view local) { return QualifiedName(p.A, local); };
    const auto pic = [&](std::string_view local) { return QualifiedName(p.Pic, local); };

    xml.Start(QualifiedName(p.W, "drawing"));
    if (picture.Anchor) {
        // In front of the text, wrapping none of it, placed on the page even
        // from a table cell.
        xml.Start(wp("anchor"), {{"distT", "0"},
                                 {"distB", "0"},
                                 {"distL", "0"},
                                 {"distR", "0"},
                                 {"simplePos", "0"},
                                 {"relativeHeight", "251659264"},
                                 {"behindDoc", "0"},
                                 {"locked", "0"},
                                 {"layoutInCell", "0"},
                                 {"allowOverlap", "1"}});
        // The children follow the order the schema fixes: simplePos, the two positions, extent,
        // effectExtent and the wrap element, all before docPr. simplePos=0 tells readers to use
        // positionH and positionV instead of wp:simplePos.
        xml.Empty(wp("simplePos"), {{"x", "0"}, {"y", "0"}});
        WritePosition(xml, p, "positionH", picture.Anchor->X);
        WritePosition(xml, p, "positionV", picture.Anchor->Y);
        xml.Empty(wp("extent"), {{"cx", cx}, {"cy", cy}});
        xml.Empty(wp("effectExtent"), {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}});
        xml.Empty(wp("wrapNone"));
    } else {
        xml.Start(wp("inline"), {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
        xml.Empty(wp("extent"), {{"cx", cx}, {"cy", cy}});
    }
    if (picture.Description.empty()) {
        xml.Empty(wp("docPr"), {{"id", id}, {"name", picture.Name}});
    } else {
        xml.Empty(wp("docPr"),
                  {{"id", id}, {"name", picture.Name}, {"descr", picture.Description}});
    }
    xml.Start(wp("cNvGraphicFramePr"));
    // noChangeAspect asks the editor to keep width and height in proportion when the picture is
    // resized.
    xml.Empty(a("graphicFrameLocks"), {{"noChangeAspect", "1"}});
    xml.End();
    xml.Start(a("graphic"));
    xml.Start(a("graphicData"), {{"uri", ooxml::PictureNs}});
    xml.Start(pic("pic"));
    xml.Start(pic("nvPicPr"));
    // The non-visual id is 0 and the name is the picture part's file name; the docPr id above is
    // the one that must be unique.
    xml.Empty(pic("cNvPr"), {{"id", "0"}, {"name", picture.FileName}});
    xml.Empty(pic("cNvPicPr"));
    xml.End(); // nvPicPr
    xml.Start(pic("blipFill"));
    xml.Empty(a("blip"), {{QualifiedName(p.R, "embed"), picture.Relationship}});
    // stretch with fillRect scales the picture to fill the frame set by a:ext.
    xml.Start(a("stretch"));
    xml.Empty(a("fillRect"));
    xml.End(); // stretch
    xml.End(); // blipFill
    xml.Start(pic("spPr"));
    xml.Start(a("xfrm"));
    xml.Empty(a("off"), {{"x", "0"}, {"y", "0"}});
    xml.Empty(a("ext"), {{"cx", cx}, {"cy", cy}});
    xml.End(); // xfrm
    xml.Start(a("prstGeom"), {{"prst", "rect"}});
    xml.Empty(a("avLst"));
    xml.End(); // prstGeom
    xml.End(); // spPr
    xml.End(); // pic
    xml.End(); // graphicData
    xml.End(); // graphic
    xml.End(); // inline or anchor
    xml.End(); // drawing
}
