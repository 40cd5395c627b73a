#pragma once

#include <string>
#include <string_view>

// Which numbers of a workbook are dates: the cell's number format decides,
// as in the spreadsheet itself.
namespace ado::workbook {

enum class NumberFormatKind { Number, Date, Elapsed };

// The built-in formats, by number: the date and time formats, the East Asian
// ones among them, and [h]:mm:ss, a duration.
NumberFormatKind builtInFormatKind(int id);

// A workbook's own format code: a date or time when a day, month, year,
// hour or second code stands outside quoted text, brackets ([Red], [$-409])
// and escaped or fill characters; a duration when it counts hours, minutes
// or seconds in brackets ([h]:mm).
NumberFormatKind formatCodeKind(std::string_view code);

// The ISO text of a number shown by a date or duration format, or "" when
// it is no date: dates by the workbook's date system, durations as the time
// of day on 1899-12-30 plus the days, as the platform keeps times.
std::string formattedDateText(double value, NumberFormatKind kind, bool system1904);

} // namespace ado::workbook
