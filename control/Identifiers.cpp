/*
 * Puts names between identifier quotes, takes the quotes off again and recognises text that
 * already carries them. One scanner, isQuotedChain, decides both whether safeReference passes a
 * reference through untouched and whether isQualified finds at least two parts. The caller
 * supplies the quote strings.
 */
#include "control/Identifiers.h"

namespace identifiers {

QString quoted(const QString& name, const QString& prefix, const QString& suffix)
{
    QString escaped = name;
    if (!suffix.isEmpty())
        escaped.replace(suffix, suffix + suffix);
    return prefix + escaped + suffix;
}

namespace {

// True when text is one or more quoted parts joined by points, each closing
// quote inside a part doubled.
bool isQuotedChain(const QString& text, const QString& prefix, const QString& suffix, int* parts = nullptr)
{
    int count = 0;
    if (parts)
        *parts = 0;
    if (prefix.isEmpty() || suffix.isEmpty())
        return false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        if (!text.mid(i).startsWith(prefix))
            return false;
        i += prefix.size();
        bool closed = false;
        while (i < n) {
            if (text.mid(i).startsWith(suffix)) {
                // The doubled quote is tested first because it belongs to the name. With [ and ],
                // the text [a]]b].[c] skips the pair after a, closes after b and counts two parts.
                if (text.mid(i + suffix.size()).startsWith(suffix)) {
                    i += 2 * suffix.size();
                    continue;
                }
                i += suffix.size();
                closed = true;
                break;
            }
            ++i;
        }
        if (!closed)
            return false;
        ++count;
        if (i == n) {
            if (parts)
                *parts = count;
            return true;
        }
        if (text[i] != u'.')
            return false;
        // A trailing point leaves nothing for the next prefix test, so "[a]." is refused.
        ++i;
    }
}

} // namespace

QString safeReference(const QString& reference, const QString& prefix, const QString& suffix)
{
    if (isQuotedChain(reference, prefix, suffix))
        return reference;
    // [a]b] is no chain, since b follows a closing quote, and becomes [[a]]b]]].
    return quoted(reference, prefix.isEmpty() ? QStringLiteral("[") : prefix,
                  suffix.isEmpty() ? QStringLiteral("]") : suffix);
}

bool isQualified(const QString& reference, const QString& prefix, const QString& suffix)
{
    int parts = 0;
    return isQuotedChain(reference, prefix, suffix, &parts) && parts >= 2;
}

QString unquoted(const QString& entry, const QString& prefix, const QString& suffix)
{
    // The length test keeps a lone quote character from counting as both ends when prefix and
    // suffix are the same.
    if (prefix.isEmpty() || suffix.isEmpty() || entry.size() < prefix.size() + suffix.size()
        || !entry.startsWith(prefix) || !entry.endsWith(suffix))
        return entry;
    QString inner = entry.mid(prefix.size(), entry.size() - prefix.size() - suffix.size());
    inner.replace(suffix + suffix, suffix);
    return inner;
}

} // namespace identifiers
