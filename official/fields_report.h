// What was read from a document's layout, for programs (JSON with the
// fields' names as `scan` gives them) and for people (the window's labels).
#pragma once

#include "layout_reading.h"

#include <string>
#include <string_view>

// {"file", "fields": {"BarcodeNumber": null, "IssuingUnit": {"value",
// "certainty", "reason", "sources": [{"paragraph", "text"}]}, ...},
// "not_read": ["SecrecyPeriod", ...], "why_not_read": {"SecrecyPeriod": "..."}};
// UTF-8, every one of the fourteen fields present, null where not proposed.
std::string FieldsReportJson(std::string_view file, const TLayoutReading& reading);

// The file, then one line a field read from a layout: label, value, certainty,
// paragraph; then the fields not read with why.
std::string FieldsReportText(std::string_view file, const TLayoutReading& reading);
