#pragma once

#include <string>

namespace ado::workbook {

// The text "YYYY-MM-DD HH:MM:SS" of a DateTime value as an Access database
// file stores it: the days since 1899-12-30, the time of day as the
// fraction, which on a day before that counts forward from midnight as well
// (-1.25 is 1899-12-29 06:00:00). Rounded to the second. "" outside the
// years 100 to 9999, which the format does not hold.
std::string accessDateText(double stored);

} // namespace ado::workbook
