// Keyword colouring of the SQL window.
#include "querymodel/QueryModel.h"

namespace querymodel {

namespace {

enum class Occurrences { First, Every };
enum class Case { Exact, Any };

struct KeywordRow {
    const char* text;
    Occurrences occurrences;
    Case matchCase;
    int length;       // characters coloured from the start of a match
    qint64 colour;
};

using sqlcolour::blue;
using sqlcolour::darkOrange;
using sqlcolour::darkRed;
using sqlcolour::grey;
using sqlcolour::purple;
constexpr auto First = Occurrences::First;
constexpr auto Every = Occurrences::Every;
constexpr auto Exact = Case::Exact;
constexpr auto Any = Case::Any;

// Searched in this order; a later row paints over an earlier one.
const KeywordRow kKeywords[] = {
    {"SELECT", First, Exact, 6, blue},
    {"FROM", First, Exact, 4, blue},
    {"WHERE", First, Exact, 5, blue},
    {"GROUP BY", First, Exact, 8, blue},
    {"ORDER BY", First, Exact, 8, blue},
    {"HAVING", First, Exact, 6, blue},
    {" AND ", Every, Any, 5, blue},
    {" OR ", Every, Any, 4, blue},
    {" AS ", Every, Exact, 4, blue},
    {" ON ", Every, Exact, 4, blue},
    {"LIKE", Every, Any, 4, grey},
    {"NOT LIKE", Every, Any, 8, grey},
    {"BETWEEN", Every, Any, 7, grey},
    {"INNER JOIN", Every, Exact, 10, purple},
    {"LEFT OUTER JOIN", Every, Exact, 15, purple},
    {"RIGHT OUTER JOIN", Every, Exact, 16, purple},
    {" SUM(", Every, Exact, 4, darkOrange},
    {" AVG(", Every, Exact, 4, darkOrange},
    {" MIN(", Every, Exact, 4, darkOrange},
    {" MAX(", Every, Exact, 4, darkOrange},
    {" COUNT(", Every, Exact, 6, darkOrange},
    {" STDEV(", Every, Exact, 6, darkOrange},
    {" VAR(", Every, Exact, 4, darkOrange},
    {" FIRST(", Every, Exact, 6, darkOrange},
    {" LAST(", Every, Exact, 5, darkOrange},
    {" DESC", Every, Exact, 5, darkRed},
    {" ASC", Every, Exact, 4, darkRed},
};

// Found positions are kept in 16 bits: a match that starts beyond this
// (1-based) position is not coloured, and its search ends there.
constexpr qsizetype kLastColourablePosition = 32767;

// Upper-cased one UTF-16 unit at a time, so that positions stay those of the
// window's text (a whole-string upper-casing may change the length).
QString upperCasedInPlace(const QString& text)
{
    QString upper(text);
    for (QChar& c : upper)
        c = c.toUpper();
    return upper;
}

} // namespace

KeywordColouring computeKeywordColouring(const QString& text)
{
    KeywordColouring result;
    const qsizetype length = text.size();
    if (length > 0)
        result.spans.append({0, int(length), sqlcolour::black});

    QString upper;
    auto colour = [&result](qsizetype index, const KeywordRow& row) {
        result.spans.append({int(index), row.length, row.colour});
        result.selStart = int(index);
    };

    for (const KeywordRow& row : kKeywords) {
        const QLatin1String keyword(row.text);
        const QString* haystack = &text;
        if (row.matchCase == Case::Any) {
            if (upper.isNull())
                upper = upperCasedInPlace(text);
            haystack = &upper;
        }
        if (row.occurrences == Occurrences::First) {
            const qsizetype p = haystack->indexOf(keyword, 0, Qt::CaseSensitive);
            if (p >= 0 && p + 1 <= kLastColourablePosition)
                colour(p, row);
            continue;
        }
        // The search restarts one character after each match, so overlapping
        // matches are all found.
        qsizetype start = 0;   // s - 1
        while (start + 1 < length) {
            const qsizetype p = haystack->indexOf(keyword, start, Qt::CaseSensitive);
            if (p < 0 || p + 1 > kLastColourablePosition)
                break;
            colour(p, row);
            start = p + 1;
        }
    }
    return result;
}

QList<qint64> paintedColours(const KeywordColouring& colouring, int textLength)
{
    QList<qint64> colours(textLength, sqlcolour::black);
    for (const ColorSpan& s : colouring.spans)
        for (int i = qMax(0, s.start); i < qMin(textLength, s.start + s.length); ++i)
            colours[i] = s.color;
    return colours;
}

void ColorSQLKeywords(BuilderWindow& w)
{
    w.colorTxtSQL(computeKeywordColouring(w.txtSQLText()));
}

} // namespace querymodel
