#include "barcode_numbers.h"

std::string FollowingBarcodeNumber(std::string_view last) {
    std::string next(last);
    size_t digits = next.size();
    while (digits > 0 && next[digits - 1] >= '0' && next[digits - 1] <= '9') --digits;
    if (digits == next.size()) return next + "1";
    // Count on from the last digit; a carry past the first widens the number.
    for (size_t at = next.size(); at-- > digits;) {
        if (next[at] != '9') {
            ++next[at];
            return next;
        }
        next[at] = '0';
    }
    next.insert(digits, 1, '1');
    return next;
}
