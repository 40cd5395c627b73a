// Keyword colouring of the SQL window.
#include "querymodel/QueryModel.h"

namespace querymodel {

KeywordColouring computeKeywordColouring(const QString& text) { return {}; }

QList<qint64> paintedColours(const KeywordColouring& colouring, int textLength)
{
    QList<qint64> colours(textLength, sqlcolour::black);
    for (const ColorSpan& s : colouring.spans)
        for (int i = qMax(0, s.start); i < qMin(textLength, s.start + s.length); ++i)
            colours[i] = s.color;
    return colours;
}

void ColorSQLKeywords(BuilderWindow& w) {}

} // namespace querymodel
