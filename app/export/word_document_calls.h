// The export's calls on Word itself, from making it visible to releasing the
// document and Word: no Qt, so that the same calls run through COM under
// Wine (tests/windows) and through the recording stand-in here.
#pragma once

#include "auto_object.h"
#include "word_wrappers.h"

#include <functional>
#include <string>
#include <string_view>

// Shows Word, adds a document, puts the usage note at its start, pastes the
// clipboard there, then puts the information text (asked for after the
// paste) above it in bold, and releases the document and Word. A failed call
// ends it there with every reference released (Exception).
void AddExportDocument(TAutoObject word, TWordApplication& wordApplication,
                       std::u16string_view usageNote,
                       const std::function<std::u16string()>& informationText);
