// The next barcode number a sending office issues: the last one issued with
// its trailing digits counted on, the width kept ("2026-0007" → "2026-0008",
// "A-099" → "A-100", "A-999" → "A-1000"; a number without digits gets "1").
#pragma once

#include <string>
#include <string_view>

std::string FollowingBarcodeNumber(std::string_view last);
