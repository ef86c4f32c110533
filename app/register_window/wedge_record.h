// What a handheld scanner in keyboard mode types into the register window:
// a document barcode record as Qt's text, or something else to be named
// for the clerk. A scanner types a line break inside the record (a title of
// two lines) as Enter, so the window joins what is typed until the record's
// end mark arrives.
#pragma once

#include <QString>

#include <string>

struct TWedgeRecord {
    std::string Record; // the record in code page 936; empty when Problem is set
    QString Problem;    // for the clerk, in Chinese
};

// Whether the text begins a record.
bool StartsRecord(const QString& typed);

// Whether the text begins a record whose end has not been typed yet: the
// Enter that ended it was a line break inside the record.
bool IsUnfinishedRecord(const QString& typed);

// The record the text is, or what is wrong with it. Blanks around the text
// (a scanner's suffix) are not part of it.
TWedgeRecord WedgeRecord(const QString& typed);
