/*
 * Holds a document as one flat list of items: characters, pictures that index into FImages, and
 * paragraph marks. The constructor places a paragraph mark, and that final mark stays at the end.
 * Ranges, clamping and insertions work on positions in that list. FSelection is such a position,
 * and inserting in front of it pushes it along. Paragraphs() regroups the items into paragraphs of
 * runs: characters of equal boldness share a run, and each picture is a run of its own.
 */
#include "document_model.h"

#include <algorithm>
#include <utility>

TDocumentModel::TDocumentModel() {
    // This final mark keeps size - 1 a valid position, which Clamp and Paste rely on.
    FItems.push_back({ikParagraphMark});
}

int TDocumentModel::ParagraphCount() const {
    return static_cast<int>(std::count_if(FItems.begin(), FItems.end(), [](const TItem& item) {
        return item.Kind == ikParagraphMark;
    }));
}

// The range includes the paragraph's mark: for items a b ¶ c ¶, index 1 gives {3, 5}; an index
// past the last gives the empty range {5, 5}.
TTextRange TDocumentModel::ParagraphRange(int index) const {
    int start = 0;
    for (int position = 0; position < static_cast<int>(FItems.size()); ++position) {
        if (FItems[static_cast<size_t>(position)].Kind != ikParagraphMark) continue;
        if (index == 0) return {start, position + 1};
        --index;
        start = position + 1;
    }
    return {start, start};
}

TTextRange TDocumentModel::Clamp(TTextRange range) const {
    // A range taken before other edits may point past the end; it must never
    // reach outside the document nor start behind its final paragraph mark.
    const int size = static_cast<int>(FItems.size());
    // Start is at most size - 1, so text is always inserted in front of the final mark: for 5
    // items, {7, 9} becomes {4, 5}.
    range.Start = std::clamp(range.Start, 0, size - 1);
    range.End = std::clamp(range.End, range.Start, size);
    return range;
}

void TDocumentModel::InsertItems(int position, const std::vector<TItem>& items) {
    FItems.insert(FItems.begin() + position, items.begin(), items.end());
    // Text put in at the insertion point leaves it where it is; text in front
    // of it pushes it along with the content behind.
    if (FSelection > position) FSelection += static_cast<int>(items.size());
}

// A CR LF pair makes a single mark, and a lone CR or LF makes one each, so "a\r\nb" becomes three
// items; End grows by that count to cover the new text.
void TDocumentModel::InsertBefore(TTextRange& range, std::u16string_view text) {
    range = Clamp(range);
    std::vector<TItem> items;
    items.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            items.push_back({ikParagraphMark});
        } else {
            items.push_back({ikChar, c});
        }
    }
    InsertItems(range.Start, items);
    range.End += static_cast<int>(items.size());
}

void TDocumentModel::Paste(TDocumentPicture picture) {
    FImages.push_back(std::move(picture));
    const int index = static_cast<int>(FImages.size()) - 1;
    // The selection is clamped to before the final mark, like Clamp does for ranges.
    int position = std::clamp(FSelection, 0, static_cast<int>(FItems.size()) - 1);
    std::vector<TItem> items;
    // The picture gets a paragraph of its own: a mark goes before it when text precedes it, and
    // after it unless a mark already follows; the selection then lands just behind what was
    // inserted.
    if (position > 0 && FItems[static_cast<size_t>(position) - 1].Kind != ikParagraphMark)
        items.push_back({ikParagraphMark});
    items.push_back({ikPicture, 0, index});
    if (FItems[static_cast<size_t>(position)].Kind != ikParagraphMark)
        items.push_back({ikParagraphMark});
    FItems.insert(FItems.begin() + position, items.begin(), items.end());
    FSelection = position + static_cast<int>(items.size());
}

void TDocumentModel::SetBold(TTextRange range, bool bold) {
    range = Clamp(range);
    for (int position = range.Start; position < range.End; ++position)
        FItems[static_cast<size_t>(position)].Bold = bold;
}

std::vector<TDocumentModel::TParagraph> TDocumentModel::Paragraphs() const {
    // Begins with one open paragraph, and each mark opens the next, so the final mark leaves an
    // empty paragraph that is then dropped.
    std::vector<TParagraph> paragraphs(1);
    for (const TItem& item : FItems) {
        TParagraph& paragraph = paragraphs.back();
        switch (item.Kind) {
        case ikParagraphMark:
            paragraphs.emplace_back();
            break;
        case ikPicture:
            paragraph.push_back({{}, item.Picture, item.Bold});
            break;
        case ikChar:
            // A new run starts when the paragraph is empty, when its last run is a picture, or
            // when the boldness changes.
            if (paragraph.empty() || paragraph.back().Picture >= 0 ||
                paragraph.back().Bold != item.Bold)
                paragraph.push_back({{}, -1, item.Bold});
            paragraph.back().Text.push_back(item.Char);
            break;
        }
    }
    paragraphs.pop_back(); // the document always ends with a mark
    return paragraphs;
}
