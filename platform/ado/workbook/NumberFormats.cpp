/*
 * Sorts number formats into plain numbers, dates and durations, by built-in id or by format code,
 * and the resulting kind selects the conversion in formattedDateText.
 */
#include "NumberFormats.h"

#include "SheetTable.h"

namespace ado::workbook {

NumberFormatKind builtInFormatKind(int id)
{
    // 46 lies between the date formats 45 and 47 but is a duration.
    if (id == 46)
        return NumberFormatKind::Elapsed;
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || id == 45 || id == 47 || (id >= 50 && id <= 58))
        return NumberFormatKind::Date;
    return NumberFormatKind::Number;
}

NumberFormatKind formatCodeKind(std::string_view code)
{
    // Only remembered, not returned at once, because a later bracketed duration outranks it: d
    // [h]:mm gives Elapsed.
    bool date = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == std::string_view::npos)
                return NumberFormatKind::Number;
            // The loop's own ++i then steps past the closing quote.
            i = close;
        } else if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == std::string_view::npos)
                return NumberFormatKind::Number;
            const std::string_view inside = code.substr(i + 1, close - i - 1);
            // Every letter must be an hour, minute or second code: [mm] passes, [Red] fails at its
            // R, and empty brackets do not count.
            bool elapsed = !inside.empty();
            for (char k : inside)
                elapsed = elapsed && (k == 'h' || k == 'H' || k == 'm' || k == 'M' || k == 's' || k == 'S');
            if (elapsed)
                return NumberFormatKind::Elapsed;
            i = close;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the following character too, so \d is not taken for a day.
            ++i;
        } else {
            switch (c) {
            case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
            case 'h': case 'H': case 's': case 'S':
                date = true;
                break;
            default:
                break;
            }
        }
    }
    return date ? NumberFormatKind::Date : NumberFormatKind::Number;
}

std::string formattedDateText(double value, NumberFormatKind kind, bool system1904)
{
    switch (kind) {
    case NumberFormatKind::Date: return serialToIsoDate(value, system1904);
    case NumberFormatKind::Elapsed: return durationToIsoDate(value);
    case NumberFormatKind::Number: break;
    }
    return {};
}

} // namespace ado::workbook
