// Where the clerk wants the symbol in their own document, and whether the
// stamped document replaces it: chosen once, remembered between runs.
#pragma once

#include "stamp_placement.h"

struct TStampChoice {
    TStampPosition Position;      // by default in the top margin at the left
    bool ReplaceOriginal = false; // otherwise a new file beside it
};

// The choice last saved, or the defaults.
TStampChoice LoadStampChoice();
void SaveStampChoice(const TStampChoice& choice);
