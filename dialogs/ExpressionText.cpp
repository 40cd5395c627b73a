/*
 * Compares, trims and rewrites expression text by plain character scans, without parsing it as
 * SQL. The aggregate search brings both sides to one normal form and then looks for whole-name
 * hits, while the rewrite compares its text exactly, letter case and spacing included. No state is
 * kept between calls.
 */
#include "dialogs/ExpressionText.h"

namespace dialogs {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Upper case, without the white space that stands before an opening
// bracket, as the query model tells an aggregate.
QString comparable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isSpace())
                ++j;
            if (j < text.size() && text.at(j) == u'(') {
                // Stops one short because the loop's own ++i then lands on the bracket; a run of
                // white space before anything else is copied unchanged.
                i = j - 1;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out.toUpper();
}

} // namespace

bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

QString withoutLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

bool usesAggregate(const QString& expression, const QString& aggregate)
{
    const QString needle = comparable(aggregate);
    if (needle.isEmpty())
        return false;
    const QString hay = comparable(expression);
    const bool nameFirst = isNameChar(needle.front());
    for (qsizetype at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + 1)) {
        // In CHECKSUM(X)+SUM(X) the hit for SUM(X) at 5 follows K and is passed over; the one at
        // 12 follows + and counts.
        if (!nameFirst || at == 0 || !isNameChar(hay.at(at - 1)))
            return true;
    }
    return false;
}

QString aggregateOverNewArgument(const QString& aggregate, const QString& oldArgument,
                                 const QString& newArgument)
{
    const QString tail = oldArgument + u')';
    if (oldArgument.isEmpty() || !aggregate.endsWith(tail))
        return {};
    const QString head = aggregate.left(aggregate.size() - tail.size());
    // SUM([A]+[B]) with [B] as the old argument leaves SUM([A]+ and is refused.
    if (!head.endsWith(u'(') && !head.endsWith(QLatin1String("DISTINCT ")))
        return {};
    return head + newArgument + u')';
}

} // namespace dialogs
