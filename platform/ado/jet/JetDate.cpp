/*
 * Turns date and time texts and day serials into DateParts, and DateParts back into text.
 * parseDateText() cuts a text before the hour of its first colon and hands the halves to
 * parseTimePart() and parseDatePart(); a half that does not parse refuses the whole text. Refusal
 * is an empty optional, so what comes out of parsing has a real calendar date, a time within the
 * day, or both. The functions keep no state between calls.
 */
#include "JetDate_p.h"

#include <QDate>
#include <cmath>

namespace ado::jet {

namespace {

struct Part {
    enum Kind { Number, Word, Sep } kind;
    QStringView text;
};

// There is no overflow check here: callers pass at most four digits.
int digitsValue(QStringView digits)
{
    int v = 0;
    for (const QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u' ' || c == u'\t';
}

// Takes a month by a beginning of its name of three letters or more, which is enough to tell them
// apart: 'jun' is 6, 'jul' is 7, and 'junk' gives 0.
int monthFromName(QStringView w)
{
    static const char* const names[] = {"january", "february", "march", "april", "may", "june",
                                        "july", "august", "september", "october", "november",
                                        "december"};
    if (w.size() < 3)
        return 0;
    const QString lower = w.toString().toLower();
    for (int m = 0; m < 12; ++m) {
        const QLatin1StringView name(names[m]);
        if (lower.size() <= name.size() && name.startsWith(lower))
            return m + 1;
        if (m == 8 && lower == u"sept")
            return 9;
    }
    return 0;
}

// Two-digit years as the platform reads them: 00-29 this century, 30-99 the last.
int expandYear(QStringView digits, int value)
{
    // Goes by the digits written, not the value: '29' is 2029 and '30' is 1930, but '0029' stays
    // 29 and validDate() then refuses it.
    if (digits.size() <= 2)
        return value < 30 ? 2000 + value : 1900 + value;
    return value;
}

bool validDate(const DateParts& d)
{
    return d.year >= 100 && d.year <= 9999 && QDate::isValid(d.year, d.month, d.day);
}

// Splits the text into runs of digits and runs of letters and needs exactly three. Separators may
// repeat, or be absent where digits meet letters, so '31Dec2001' reads as 31, Dec, 2001. On
// failure out may be partly filled, and the caller drops it.
bool parseDatePart(QStringView text, DateParts& out)
{
    Part parts[3];
    int count = 0;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (isSeparator(c)) {
            ++i;
            continue;
        }
        int j = i;
        if (count == 3)
            return false;
        if (isAsciiDigit(c)) {
            while (j < text.size() && isAsciiDigit(text[j]))
                ++j;
            parts[count++] = {Part::Number, text.mid(i, j - i)};
        } else if (c.isLetter()) {
            while (j < text.size() && text[j].isLetter())
                ++j;
            parts[count++] = {Part::Word, text.mid(i, j - i)};
        } else {
            return false;
        }
        i = j;
    }
    if (count != 3)
        return false;
    auto num = [](const Part& p, int& v) {
        if (p.kind != Part::Number || p.text.size() > 4)
            return false;
        v = digitsValue(p.text);
        return true;
    };
    int a = 0, b = 0, c = 0;
    if (parts[0].kind == Part::Number && parts[1].kind == Part::Number
        && parts[2].kind == Part::Number) {
        // The results of num() can be ignored: a run of more than four digits leaves its 0, and a
        // month, day or year of 0 is refused at the end.
        num(parts[0], a), num(parts[1], b), num(parts[2], c);
        if (parts[0].text.size() == 4) {          // yyyy-mm-dd
            out.year = a, out.month = b, out.day = c;
        } else {                                  // month first
            if (parts[2].text.size() == 3)
                return false;
            // There is no second try with the day first: 13/12/2001 has month 13 and is refused.
            out.month = a, out.day = b, out.year = expandYear(parts[2].text, c);
        }
    } else if (parts[0].kind == Part::Word && num(parts[1], b) && num(parts[2], c)) {
        out.month = monthFromName(parts[0].text);   // Dec 31, 2001
        out.day = b, out.year = expandYear(parts[2].text, c);
    } else if (parts[1].kind == Part::Word && num(parts[0], a) && num(parts[2], c)) {
        out.month = monthFromName(parts[1].text);
        if (parts[0].text.size() == 4)             // 2001-Dec-31
            out.year = a, out.day = c;
        else                                       // 31-Dec-2001
            out.day = a, out.year = expandYear(parts[2].text, c);
    } else {
        return false;
    }
    return out.month >= 1 && validDate(out);
}

bool parseTimePart(QStringView text, DateParts& out)
{
    // h:mm[:ss[.fff]] [am|pm|a|p]
    int i = 0;
    int fields[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        int j = i;
        while (j < text.size() && isAsciiDigit(text[j]))
            ++j;
        if (j == i || j - i > 2)
            return false;
        fields[count++] = digitsValue(text.mid(i, j - i));
        i = j;
        // A colon promises another field, so '7:05:' fails on the empty one.
        if (i < text.size() && text[i] == u':' && count < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (count < 2)
        return false;
    if (count == 3 && i < text.size() && text[i] == u'.') {   // stored fractions of a second
        ++i;
        while (i < text.size() && isAsciiDigit(text[i]))
            ++i;
    }
    const QStringView rest = text.mid(i).trimmed();
    int hour = fields[0];
    if (!rest.isEmpty()) {
        const bool pm = rest.compare(u"pm", Qt::CaseInsensitive) == 0 || rest.compare(u"p", Qt::CaseInsensitive) == 0;
        const bool am = rest.compare(u"am", Qt::CaseInsensitive) == 0 || rest.compare(u"a", Qt::CaseInsensitive) == 0;
        if (!pm && !am)
            return false;
        if (hour < 1 || hour > 12)
            return false;
        // 12 am is hour 0, 12 pm stays 12 and 1 pm becomes 13.
        if (am && hour == 12)
            hour = 0;
        else if (pm && hour != 12)
            hour += 12;
    }
    if (hour > 23 || fields[1] > 59 || fields[2] > 59)
        return false;
    out.hour = hour, out.minute = fields[1], out.second = fields[2];
    return true;
}

} // namespace

std::optional<DateParts> parseDateText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    DateParts d;
    const qsizetype colon = text.indexOf(u':');
    QStringView datePart = text;
    QStringView timePart;
    if (colon >= 0) {
        qsizetype start = colon;
        // '12/31/2001 7:05 pm' is cut before the 7. The time must come last, because
        // parseTimePart() accepts nothing after it but am or pm.
        while (start > 0 && isAsciiDigit(text[start - 1]))
            --start;
        datePart = text.left(start).trimmed();
        timePart = text.mid(start);
        if (datePart.endsWith(u'T') || datePart.endsWith(u't'))   // ISO 'T' between date and time
            datePart.chop(1);
        if (!parseTimePart(timePart, d))
            return std::nullopt;
        d.hasTime = true;
    }
    if (!datePart.isEmpty()) {
        if (!parseDatePart(datePart, d))
            return std::nullopt;
        d.hasDate = true;
    }
    if (!d.hasDate && !d.hasTime)
        return std::nullopt;
    return d;
}

QString isoText(const DateParts& d)
{
    // 19 units are the full form: 11 for the date with its space, 8 for the time. put() writes a
    // field from its last digit back and pads with zeros, so year 476 becomes 0476.
    char16_t buf[19];
    int n = 0;
    auto put = [&](int v, int width) {
        for (int i = width - 1; i >= 0; --i, v /= 10)
            buf[n + i] = char16_t(u'0' + v % 10);
        n += width;
    };
    if (d.hasDate) {
        put(d.year, 4), buf[n++] = u'-', put(d.month, 2), buf[n++] = u'-', put(d.day, 2), buf[n++] = u' ';
    }
    put(d.hour, 2), buf[n++] = u':', put(d.minute, 2), buf[n++] = u':', put(d.second, 2);
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

std::optional<DateParts> fromSerial(double serial)
{
    // The range runs from 0100-01-01 up to, but not including, 10000-01-01, the same years
    // validDate() takes. The finite test is needed for NaN, which neither comparison would stop.
    if (!std::isfinite(serial) || serial < -657434.0 || serial >= 2958466.0)
        return std::nullopt;
    const double days = std::trunc(serial);
    // The time is the size of the fraction whatever its sign: -1.25 is 1899-12-29 at 06:00.
    qint64 seconds = qint64(std::llround(std::fabs(serial - days) * 86400.0));
    qint64 wholeDays = qint64(days);
    // Rounding can reach a whole day: 1.999999 gives 86400 seconds, which becomes day 2 at
    // 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        wholeDays += serial < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(wholeDays);
    DateParts d;
    d.year = date.year(), d.month = date.month(), d.day = date.day();
    d.hour = int(seconds / 3600), d.minute = int(seconds / 60 % 60), d.second = int(seconds % 60);
    d.hasDate = d.hasTime = true;
    return d;
}

int dayOfWeek(const DateParts& d)
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0.
    return QDate(d.year, d.month, d.day).dayOfWeek() % 7;
}

} // namespace ado::jet
