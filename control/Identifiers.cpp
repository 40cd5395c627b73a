/*
 * Writes and reads quoted identifiers, with the quote characters passed in by the caller. quoted
 * builds the text and parts takes it apart again; safeReference and columnAlias ask parts whether
 * a text is already well formed before they quote it. No state is kept between calls.
 */
#include "control/Identifiers.h"

namespace identifiers {

QString quoted(const QString& name, const QString& prefix, const QString& suffix)
{
    // Doubling comes before the outer quotes are added, so only closing quotes inside the name are
    // affected: a]b between [ and ] becomes [a]]b].
    QString escaped = name;
    if (!suffix.isEmpty())
        escaped.replace(suffix, suffix + suffix);
    return prefix + escaped + suffix;
}

QString tableEntry(const QString& name, const QString& schema, const QString& prefix, const QString& suffix)
{
    const QString table = quoted(name, prefix, suffix);
    return schema.isEmpty() ? table : quoted(schema, prefix, suffix) + u'.' + table;
}

QStringList parts(const QString& reference, const QString& prefix, const QString& suffix)
{
    // An empty suffix would match at every position without moving i, and the scan below would
    // never end.
    if (prefix.isEmpty() || suffix.isEmpty())
        return {};
    const QStringView text(reference);
    QStringList names;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        if (!text.mid(i).startsWith(prefix))
            return {};
        i += prefix.size();
        QString name;
        bool closed = false;
        while (i < n) {
            if (text.mid(i).startsWith(suffix)) {
                // Two closing quotes in a row stand for one inside the name; a single one ends the
                // part. [a]]b].[c] gives the names a]b and c.
                if (text.mid(i + suffix.size()).startsWith(suffix)) {
                    name += suffix;
                    i += 2 * suffix.size();
                    continue;
                }
                i += suffix.size();
                closed = true;
                break;
            }
            name += text[i++];
        }
        if (!closed)
            return {};
        names.append(name);
        if (i == n)
            return names;
        if (text[i] != u'.')
            return {};
        // A point must be followed by another quoted part: for [a]. the next round finds no
        // opening quote and returns the empty list.
        ++i;
    }
}

QString safeReference(const QString& reference, const QString& prefix, const QString& suffix)
{
    if (!parts(reference, prefix, suffix).isEmpty())
        return reference;
    return quoted(reference, prefix.isEmpty() ? QStringLiteral("[") : prefix,
                  suffix.isEmpty() ? QStringLiteral("]") : suffix);
}

QString unquoted(const QString& entry, const QString& prefix, const QString& suffix)
{
    // The length check matters when both quotes are the same character: a lone " starts and ends
    // with it but holds no pair.
    if (prefix.isEmpty() || suffix.isEmpty() || entry.size() < prefix.size() + suffix.size()
        || !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return entry;
    QString inner = entry.mid(prefix.size(), entry.size() - prefix.size() - suffix.size());
    inner.replace(suffix + suffix, suffix);
    return inner;
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    // Letters of any script pass, but only the digits 0 to 9.
    for (const QChar c : name)
        if (!(c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

QString columnAlias(const QString& alias, const QString& prefix, const QString& suffix)
{
    // The defaults are settled before parts is asked, so [Total] is recognised even when no quotes
    // are given. [a].[b] has two parts and is quoted whole, as [[a]].[b]]].
    const QString open = prefix.isEmpty() ? QStringLiteral("[") : prefix;
    const QString close = suffix.isEmpty() ? QStringLiteral("]") : suffix;
    if (alias.isEmpty() || isPlainName(alias) || parts(alias, open, close).size() == 1)
        return alias;
    return quoted(alias, open, close);
}

} // namespace identifiers
