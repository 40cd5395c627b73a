/*
 * Reads dates, times and numbers from text in the en-US manner and writes dates by a format
 * pattern. Text goes through parseDateTime, which tries a time, then a date, then both split at a
 * blank; the small parsers answer nullopt for what they do not take, and only cDate turns that
 * into an error. Output goes through formatDate, which walks the pattern once from left to right.
 * The two sides share the name tables and the zero date that marks a value as a time alone.
 */
#include "Locale.h"

#include "ErrorInfo.h"
#include "Text.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace core {

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// A time without a date is stored on this day, and generalDate leaves the day out again when it
// meets it.
const QDate kZeroDate(1899, 12, 30);

// One or two digits fall in 1930 to 2029: "29" gives 2029 and "30" gives 1930. Longer text is
// taken as it stands, so "024" is year 24, which makeDate refuses.
int windowedYear(const QString& digits)
{
    const int y = digits.toInt();
    if (digits.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Every parsed date ends here, so days such as 30 February are refused in one place.
std::optional<QDate> makeDate(int y, int m, int d)
{
    if (y < 100 || y > 9999 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// 1..12 for a month name or a prefix of at least three letters of one.
int monthOfName(const QString& word)
{
    if (word.size() < 3)
        return 0;
    // Three letters already tell all twelve names apart, so the first match is the only one.
    for (int i = 0; i < 12; ++i)
        if (QString::fromLatin1(kMonthNames[i]).startsWith(word, Qt::CaseInsensitive))
            return i + 1;
    return 0;
}

std::optional<QDate> parseNumericDate(const QString& s)
{
    // The \2 asks for the same separator again: "3/5/2024" passes, "3/5-2024" does not.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,4})(?:\\2(\\d{1,4}))?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
    // Two numbers make a date only with "/": "10-12" or "12.5" is more often
    // a code, a range or a number than a day of this year.
    if (c.isEmpty() && m.captured(2) != QLatin1String("/"))
        return std::nullopt;
    // Three or four digits in front can only be a year: "2024-3-5" is read as year, month, day,
    // while "3/5/24" is month, day, year and gives 5 March 2024.
    const bool yearFirst = a.size() >= 3;
    if (!c.isEmpty()) {
        if (yearFirst)
            return b.size() <= 2 && c.size() <= 2 ? makeDate(a.toInt(), b.toInt(), c.toInt()) : std::nullopt;
        if (b.size() > 2)
            return std::nullopt;
        return makeDate(windowedYear(c), a.toInt(), b.toInt());
    }
    // From here on there are two numbers with "/". A year beside a month gives the first of that
    // month, so "2024/3" and "3/2024" are both 1 March 2024.
    if (yearFirst)
        return b.size() <= 2 ? makeDate(a.toInt(), b.toInt(), 1) : std::nullopt;
    if (b.size() >= 3)
        return makeDate(b.toInt(), a.toInt(), 1);
    // Month and day of the current year, so "2/29" is a date only while that is a leap year.
    return makeDate(QDate::currentDate().year(), a.toInt(), b.toInt());
}

std::optional<QDate> parseNamedDate(const QString& s)
{
    static const QRegularExpression sep(QStringLiteral("[ ,/.-]+"));
    const QStringList parts = s.split(sep, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int month = 0;
    int monthAt = -1;
    QStringList numbers;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        bool isNumber = !p.isEmpty();
        // QChar::isDigit also accepts the digits of other scripts, hence the limit to ASCII.
        for (QChar c : p)
            isNumber = isNumber && c.isDigit() && c.unicode() < 128;
        if (isNumber) {
            if (p.size() > 4)
                return std::nullopt;
            // Numbers are kept as text because their length later decides between day and year.
            numbers << p;
        } else if (monthAt < 0 && (month = monthOfName(p)) != 0) {
            monthAt = i;
        } else {
            return std::nullopt;
        }
    }
    if (monthAt < 0)
        return std::nullopt;
    if (numbers.size() == 2) {
        // "Mar 5 2024" and "5 Mar 2024": the day comes before the year.
        if (monthAt == 2 || numbers.at(0).size() > 2)
            return std::nullopt;
        return makeDate(windowedYear(numbers.at(1)), month, numbers.at(0).toInt());
    }
    // One part of at least two was the month, so a number is there.
    const QString& n = numbers.at(0);
    // "Mar 2024" is the first of that month; "2024 Mar" is refused.
    if (n.size() >= 3)
        return monthAt == 0 ? makeDate(n.toInt(), month, 1) : std::nullopt;
    return makeDate(QDate::currentDate().year(), month, n.toInt());
}

std::optional<QDate> parseDatePart(const QString& s)
{
    if (auto d = parseNumericDate(s))
        return d;
    return parseNamedDate(s);
}

std::optional<QTime> parseTimePart(const QString& s)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})(?::(\\d{1,2})(?::(\\d{1,2}))?)? *([AaPp][Mm]?)?$"));
    const QRegularExpressionMatch m = re.match(s);
    // A bare number is no time: it takes minutes or an AM/PM mark, so "10" fails while "10:00" and
    // "10 AM" pass.
    if (!m.hasMatch() || (!m.hasCaptured(2) && !m.hasCaptured(4)))
        return std::nullopt;
    int h = m.captured(1).toInt();
    const int min = m.hasCaptured(2) ? m.captured(2).toInt() : 0;
    const int sec = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (m.hasCaptured(4)) {
        if (h > 12)
            return std::nullopt;
        const bool pm = m.captured(4).at(0).toLower() == u'p';
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 3 PM gives 15.
        h = (h % 12) + (pm ? 12 : 0);
    }
    if (h > 23 || min > 59 || sec > 59)
        return std::nullopt;
    return QTime(h, min, sec);
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString s = trim(text);
    if (s.isEmpty())
        return std::nullopt;
    // The results are in UTC, which has no daylight saving, so no clock time is skipped or
    // shifted.
    if (auto t = parseTimePart(s))
        return QDateTime(kZeroDate, *t, Qt::UTC);
    if (auto d = parseDatePart(s))
        return QDateTime(*d, QTime(0, 0), Qt::UTC);
    // A date, blanks, a time: try each blank as the boundary.
    for (qsizetype i = s.indexOf(u' '); i > 0; i = s.indexOf(u' ', i + 1)) {
        // In "Mar 5 2024 3:07 PM" the first two blanks leave no valid time to their right; the
        // third gives "3:07 PM" and "Mar 5 2024".
        const auto t = parseTimePart(trim(s.mid(i + 1)));
        if (!t)
            continue;
        if (auto d = parseDatePart(trim(s.left(i))))
            return QDateTime(*d, *t, Qt::UTC);
    }
    return std::nullopt;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Pattern letters count in either case; the letter passed in must be lower case.
int runLength(const QString& p, qsizetype at, QChar letter)
{
    int n = 0;
    while (at + n < p.size() && p.at(at + n).toLower() == letter)
        ++n;
    return n;
}

// The en-US short date (m/d/yyyy) and long time (h:mm:ss AM/PM).
QString shortDate(const QDate& d)
{
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString longDate(const QDate& d)
{
    return QStringLiteral("%1, %2 %3, %4")
        .arg(QString::fromLatin1(kDayNames[d.dayOfWeek() - 1]), QString::fromLatin1(kMonthNames[d.month() - 1]))
        .arg(d.day())
        .arg(d.year());
}

QString longTime(const QTime& t)
{
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h12)
        .arg(twoDigits(t.minute()), twoDigits(t.second()), t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString generalDate(const QDateTime& v)
{
    const QDate d = v.date();
    const QTime t = v.time();
    // The zero date is tested first, so midnight on it still gives text, "12:00:00 AM".
    if (d == kZeroDate)
        return longTime(t);
    if (t == QTime(0, 0))
        return shortDate(d);
    return shortDate(d) + u' ' + longTime(t);
}

// Weekday 1..7 with Sunday as the first day of the week.
int weekdayFromSunday(const QDate& d)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday becomes 1, Monday 2 and Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

// Week of the year 1..54: weeks start on Sunday and the first week is the
// one that holds 1 January.
int weekOfYear(const QDate& d)
{
    const int firstWeekday = weekdayFromSunday(QDate(d.year(), 1, 1)) - 1;   // 0 for a Sunday
    // 2024 began on a Monday, so firstWeekday is 1: 6 January gives (5 + 1) / 7 + 1 = 1, and
    // Sunday the 7th gives (6 + 1) / 7 + 1 = 2.
    return (d.dayOfYear() - 1 + firstWeekday) / 7 + 1;
}

} // namespace

// Uses the same parser as cDate, so a text that passes here is one that cDate converts.
bool isDate(const QString& text)
{
    return parseDateTime(text).has_value();
}

// Checks the form only, not the size: "5.", ".5" and "1e3" pass; "1,000" and empty text do not.
bool isNumeric(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    return re.match(trim(text)).hasMatch();
}

QDateTime cDate(const QString& text)
{
    if (auto v = parseDateTime(text))
        return *v;
    throw RuntimeError(err::TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("CDate"));
}

// The value must hold a valid date, since its month and weekday numbers, counted from 1, index the
// name tables.
QString formatDate(const QDateTime& value, const QString& pattern)
{
    if (pattern.isEmpty())
        return generalDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    // Searched for up front because the mark mostly follows the hour it changes: at 15:04 "h:nn
    // am/pm" gives "3:04 pm".
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
        || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);

    QString out;
    bool afterHour = false;   // the last token written was h or hh
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const QChar lc = c.toLower();
        const QStringView rest = QStringView(pattern).mid(i);
        // The marks come before the single letters; otherwise the "a" would be copied and the "m"
        // read as a month.
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
            // Cut from the pattern itself, so the output keeps its letter case; "ampm" below gives
            // capitals whatever its case.
            out += t.hour() < 12 ? rest.mid(0, 2) : rest.mid(3, 2);
            i += 5;
            afterHour = false;
            continue;
        }
        if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 4;
            afterHour = false;
            continue;
        }
        if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
            out += t.hour() < 12 ? rest.mid(0, 1) : rest.mid(2, 1);
            i += 3;
            afterHour = false;
            continue;
        }
        // The next character is written as it is. A backslash at the end writes nothing, and the
        // step of two ends the loop.
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype close = pattern.indexOf(u'"', i + 1);
            // A quote that is never closed runs to the end of the pattern.
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == u'd') {
            // A longer run is split: seven letters give the long date and then the day number.
            const int n = qMin(runLength(pattern, i, u'd'), 6);
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += twoDigits(d.day());
            else if (n == 3)
                out += QString::fromLatin1(kDayNames[d.dayOfWeek() - 1]).left(3);
            else if (n == 4)
                out += QString::fromLatin1(kDayNames[d.dayOfWeek() - 1]);
            else if (n == 5)
                out += shortDate(d);
            else
                out += longDate(d);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'w') {
            const int n = qMin(runLength(pattern, i, u'w'), 2);
            out += QString::number(n == 1 ? weekdayFromSunday(d) : weekOfYear(d));
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'q') {
            out += QString::number((d.month() - 1) / 3 + 1);
            i += 1;
            afterHour = false;
            continue;
        }
        if (lc == u'c') {
            out += generalDate(value);
            i += 1;
            afterHour = false;
            continue;
        }
        // A shorter run of "t" is no token and is copied letter by letter at the end of the loop.
        if (lc == u't' && runLength(pattern, i, u't') >= 5) {
            out += longTime(t);
            i += 5;
            afterHour = false;
            continue;
        }
        if (lc == u'm') {
            const int n = qMin(runLength(pattern, i, u'm'), 4);
            // Minutes only right after an hour: "hh:mm" has them, while "mm" elsewhere is the
            // month. Three or more letters name the month even after an hour.
            if (n <= 2 && afterHour)
                out += n == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            else if (n == 1)
                out += QString::number(d.month());
            else if (n == 2)
                out += twoDigits(d.month());
            else if (n == 3)
                out += QString::fromLatin1(kMonthNames[d.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonthNames[d.month() - 1]);
            i += n;
            afterHour = false;
            continue;
        }
        if (lc == u'y') {
            const int n = runLength(pattern, i, u'y');
            // Takes four letters, two or one, and the rest of the run is read anew: on 5 March
            // 2024 "yyy" gives "24" and then day of the year "65".
            if (n >= 4) {
                out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
                i += 4;
            } else if (n >= 2) {
                out += twoDigits(d.year() % 100);
                i += 2;
            } else {
                out += QString::number(d.dayOfYear());
                i += 1;
            }
            afterHour = false;
            continue;
        }
        if (lc == u'h' || lc == u'n' || lc == u's') {
            const int n = qMin(runLength(pattern, i, lc), 2);
            int number = lc == u'n' ? t.minute() : lc == u's' ? t.second() : t.hour();
            if (lc == u'h' && twelveHour)
                number = number % 12 == 0 ? 12 : number % 12;
            out += n == 1 ? QString::number(number) : twoDigits(number);
            i += n;
            // Only an hour sets the flag; minutes and seconds clear it.
            afterHour = lc == u'h';
            continue;
        }
        // "/" and ":" are the locale's separators, which are themselves in en-US.
        out += c;
        // The flag is left alone here, so the ":" in "h:mm" does not part the minutes from their
        // hour.
        ++i;
    }
    return out;
}

} // namespace core
