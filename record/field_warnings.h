// What in a field the record carries as it is but a receiving office cannot
// take back as it was meant: warned about before the symbol goes out, never
// changed (the record copies values byte for byte).
#pragma once

#include "document_fields.h"

#include <string>
#include <vector>

struct TFieldWarning {
    enum class EWhat {
        Caret,   // "^" separates the record's positions: read back, fields shift or are lost
        EndMark, // "^|" ends the record: the same, and it cuts the record short
        Control, // control characters, kept by the symbol, shown by the document as pictures
    };
    const TDocumentFieldInfo* Field = nullptr;
    EWhat What = EWhat::Caret;
    std::string Controls; // for Control: each control character once, in order
};

// A control character that no text shows: the C0 controls but TAB, LF and CR
// (a tab, and the line breaks of the multi-line fields), and DEL. The
// document shows each as its picture (U+2400 + c, DEL U+2421).
inline bool IsInvisibleControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

// The picture that stands for an invisible control in the document.
inline char32_t ControlPicture(unsigned char c) {
    return c == 0x7F ? U'\u2421' : U'\u2400' + c;
}

// By DocumentFieldInfos, at most one caret or end-mark warning and one
// control warning a field.
std::vector<TFieldWarning> FindFieldWarnings(const TDocumentFields& fields);

// The warning for people, in English (UTF-8), naming the field by its label
// and the character.
std::string FieldWarningText(const TFieldWarning& warning);

// FindFieldWarnings worded by FieldWarningText: for the command line and the
// batch report.
std::vector<std::string> RecordFieldWarnings(const TDocumentFields& fields);
