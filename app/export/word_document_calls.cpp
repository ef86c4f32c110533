/*
 * Shows Word, adds a document, inserts the usage note, pastes at the selection, inserts the
 * information text, sets the first paragraph (which then starts with that text) in bold, and
 * releases the document and Word.
 */
#include "word_document_calls.h"

#include <utility>

namespace {

// Looked up again at each use, since every insertion at the start changes which text the first
// paragraph holds.
TAutoObject FirstParagraphRange(TAutoObject& document) {
    return document.Get("Paragraphs").Call("Item", {int32_t{1}}).Get("Range");
}

} // namespace

void AddExportDocument(TAutoObject word, TWordApplication& wordApplication,
                       std::u16string_view usageNote,
                       const std::function<std::u16string()>& informationText) {
    word.Get("Application").Put("Visible", true);
    TAutoObject document = word.Get("Documents").Get("Add");
    FirstParagraphRange(document).Call("InsertBefore", {std::u16string(usageNote)});
    // Word's selection is the new document's insertion point, at its start.
    word.Get("Selection").Call("Paste");
    const std::u16string information = informationText();
    FirstParagraphRange(document).Call("InsertBefore", {information});
    FirstParagraphRange(document).Get("Font").Put("bold", true);

    wordApplication.Disconnect();
    document.Release();
    word.Release();
}
