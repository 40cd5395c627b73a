#pragma once

#include <QDateTime>
#include <QString>

// The runtime's locale rules, fixed on the en-US rules whatever the machine's
// locale is, so that a criterion reads and writes the same everywhere:
//
// Dates (isDate, cDate). Blanks around the text are ignored. Accepted:
// - numeric dates, month first: m/d/y, m/d (this year), m/y with a year of
//   three or four digits (day 1), and y/m/d and y/m when the first number has
//   three or four digits; in the forms of three numbers "-" or "." may stand
//   for "/", one separator kind per date;
// - dates with a month name (full, or three or more of its first letters,
//   any letter case): "March 5, 2024", "5 Mar 2024", "Mar-5-2024", "Mar 2024",
//   "Mar 5" (this year);
// - a time alone, or after a date and a blank: h:mm, h:mm:ss, optionally
//   followed by AM/PM (or A/P, any case, with or without a blank), or h AM/PM;
//   without AM/PM the hour runs 0..23, with it 1..12 (0 is taken as 12 AM).
// A year of one or two digits means 2000..2029 for 0..29 and 1930..1999 for
// 30..99. Every date must exist in the calendar (no 2/30). A time alone is
// on the runtime's zero date, 12/30/1899.
//
// Numbers (isNumeric): an optional sign, digits with an optional decimal
// point and an optional exponent (E or e, optional sign, digits); at least
// one digit. No group separators, currency signs or parentheses: a text that
// counts as numeric is written into a statement as it stands, where "1,234"
// or "$5" would not be a number.
namespace core {

bool isDate(const QString& text);
bool isNumeric(const QString& text);

// The date and time a text stands for (isDate's rules), as a UTC date time
// so that no daylight-saving gap can make it invalid. Raises RuntimeError 13
// (type mismatch) for a text that is not a date.
QDateTime cDate(const QString& text);

// The runtime's Format of a date by a pattern, with these tokens (letters in
// any case): d, dd (day), ddd, dddd (weekday name), ddddd (short date,
// m/d/yyyy), dddddd (long date, "Tuesday, March 5, 2024"), w (weekday, 1 for
// Sunday), ww (week of the year: weeks start on Sunday, the first holds
// 1 January), m, mm (month; minutes when they follow h or hh, literal
// characters in between not counting), mmm, mmmm (month name), q (quarter),
// y (day of the year), yy, yyyy (year), h, hh (hour; 1..12 when the pattern
// holds am/pm, a/p or ampm), n, nn (minutes), s, ss (seconds), ttttt (long
// time, h:mm:ss AM/PM), c (the general date below), am/pm, AM/PM, a/p, A/P
// (written in the letter case the pattern gives them), ampm (AM or PM), "/"
// and ":" (the en-US date and time separators, "/" and ":"), \x (x as it
// stands) and "text" (text as it stands). Every other character is copied.
// Names are English. An empty pattern gives the general date: m/d/yyyy,
// h:mm:ss AM/PM or both, leaving out the part that is zero.
QString formatDate(const QDateTime& value, const QString& pattern);

} // namespace core
