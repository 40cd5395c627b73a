/*
 * Parses dates and times stored as ISO text and gives the byte sizes of fixed-length types. The
 * parsers work on a pointer and a length and need no terminating zero. They write their outputs
 * only on success.
 */
#include "platform/ado/EngineValues_p.h"

namespace ado::detail {

namespace {

// Gives -1 unless both characters are digits; callers gather several results before testing them.
int digits2(const char* p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// "HH:MM[:SS[.fff]]" at p; false when it is not one.
bool parseTime(const char* p, qsizetype n, QTime* out)
{
    if (n < 5 || p[2] != ':')
        return false;
    const int h = digits2(p), m = digits2(p + 3);
    int s = 0, ms = 0;
    qsizetype used = 5;
    if (n >= 8 && p[5] == ':') {
        s = digits2(p + 6);
        used = 8;
        if (n > 8 && p[8] == '.') {
            // The weight falls 100, 10, 1, 0, so ".5" gives 500 ms and ".1239" gives 123: digits
            // after the third are accepted but add nothing.
            int scale = 100;
            used = 9;
            while (used < n && p[used] >= '0' && p[used] <= '9') {
                ms += (p[used] - '0') * scale;
                scale /= 10;
                ++used;
            }
        }
    }
    // used must reach n, so trailing text such as the ":4" in "12:30:4" makes the parse fail.
    if (h < 0 || m < 0 || s < 0 || used != n)
        return false;
    const QTime t(h, m, s, ms);
    if (!t.isValid())
        return false;
    *out = t;
    return true;
}

} // namespace

qint64 octetsOf(DataType type)
{
    switch (type) {
    case adBoolean: case adSmallInt: case adUnsignedSmallInt: return 2;
    case adTinyInt: case adUnsignedTinyInt: return 1;
    case adInteger: case adUnsignedInt: case adSingle: return 4;
    case adBigInt: case adUnsignedBigInt: case adDouble: case adCurrency: case adDate: case adDBTime: return 8;
    case adNumeric: case adDecimal: return 19;
    case adDBTimeStamp: return 16;
    case adDBDate: return 6;
    case adGUID: return 16;
    default: return 0;
    }
}

bool parseIsoDate(const char* p, qsizetype n, QDate* outDate, QTime* outTime)
{
    QTime time(0, 0);
    // A lone time has 5 ("12:30") to 12 characters ("12:30:45.123"), and its colon at index 2
    // tells it from a date.
    if (n >= 5 && n <= 12 && p[2] == ':') {
        if (!parseTime(p, n, &time))
            return false;
        *outDate = QDate(1899, 12, 30);   // the runtime's day zero
        *outTime = time;
        return true;
    }
    if (n < 10 || p[4] != '-' || p[7] != '-')
        return false;
    const int y1 = digits2(p), y2 = digits2(p + 2), mo = digits2(p + 5), d = digits2(p + 8);
    if (y1 < 0 || y2 < 0 || mo < 0 || d < 0)
        return false;
    const QDate date(y1 * 100 + y2, mo, d);
    if (!date.isValid())
        return false;
    // Ten characters are a date alone, at midnight. Anything longer needs a separator and a full
    // time after it.
    if (n > 10 && ((p[10] != ' ' && p[10] != 'T') || !parseTime(p + 11, n - 11, &time)))
        return false;
    *outDate = date;
    *outTime = time;
    return true;
}

bool parseIsoDate(const char* p, qsizetype n, QDateTime* out)
{
    QDate date;
    QTime time;
    if (!parseIsoDate(p, n, &date, &time))
        return false;
    *out = QDateTime(date, time, Qt::UTC);
    return true;
}

} // namespace ado::detail
