/*
 * Splits a connection string into keyword and value pairs and rewrites the passwords in such a
 * text. The constructor records, beside each value, the stretch of text it came from; both
 * replacePasswords() overloads replace those stretches instead of rebuilding the string, so the
 * rest keeps its spacing and quoting. masked() scans on its own because its input may be a
 * sentence, but it follows the same quoting rules, so a change to them has to be made in both
 * places.
 */
#include "ConnectionString.h"

#include <algorithm>

namespace ado {

ConnectionString::ConnectionString(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        QString key = text.mid(keyStart, i - keyStart).trimmed();
        QString value;
        qsizetype valueStart = i;
        qsizetype quotedEnd = i;   // a quote's blanks belong to the value
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i] == u' ')
                ++i;
            valueStart = i;
            // A quote counts only at the start of the value. PWD={a}}b};X=1 gives the value a}b,
            // while the recorded stretch is {a}}b}, start 4 and length 6. An unclosed quote takes
            // the rest of the text, semicolons included.
            if (i < n && (text[i] == u'{' || text[i] == u'"' || text[i] == u'\'')) {
                const QChar close = text[i] == u'{' ? u'}' : text[i];
                ++i;
                while (i < n) {
                    if (text[i] == close) {
                        if (i + 1 < n && text[i + 1] == close) {   // a doubled closer stands for itself
                            value += close;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text[i++];
                }
                quotedEnd = i;
                // Text after the closing quote is left out of the value but stays in the recorded
                // stretch, so a replacement removes it too.
                while (i < n && text[i] != u';')
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && text[i] != u';')
                    ++i;
                value = text.mid(valueStart, i - valueStart).trimmed();
            }
        }
        qsizetype valueEnd = i;
        while (valueEnd > std::max(valueStart, quotedEnd) && text[valueEnd - 1].isSpace())
            --valueEnd;
        // A keyword without "=" is kept with an empty value and length 0; an entry without a
        // keyword, such as "=x", is dropped.
        if (!key.isEmpty())
            m_pairs.append({key, value, valueStart, valueEnd - valueStart});
    }
}

// A missing keyword and an empty value look the same here; contains() tells them apart.
QString ConnectionString::value(const QString& key) const
{
    for (const Pair& p : m_pairs)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

bool ConnectionString::contains(const QString& key) const
{
    for (const Pair& p : m_pairs)
        if (p.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Only the closing brace needs doubling, as the constructor looks for nothing else inside braces:
// a}b;c becomes {a}}b;c}.
QString ConnectionString::braceQuoted(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

// pwd has to be the whole keyword, while password may end a longer one, such as "Database
// Password". masked() repeats this test and has to be kept in step.
bool ConnectionString::isPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
        || k.endsWith(QLatin1String("password"), Qt::CaseInsensitive);
}

QString ConnectionString::replacePasswords(const QString& text, const std::function<QString(const QString&)>& f)
{
    QString out = text;
    const QList<Pair> pairs = ConnectionString(text).pairs();
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {   // from the end: positions stay valid
        // Each repeated password keyword is replaced, not just the first. The result of f goes in
        // verbatim, so f has to add any quotes it needs; it is not called for an empty value.
        if (isPasswordKey(it->key) && it->valueLength > 0)
            out.replace(it->valueStart, it->valueLength, f(text.mid(it->valueStart, it->valueLength)));
    }
    return out;
}

QString ConnectionString::replacePasswords(const QString& text, const QString& value)
{
    QString out = text;
    const QList<Pair> pairs = ConnectionString(text).pairs();
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {   // from the end: positions stay valid
        if (it->valueLength <= 0)
            continue;
        if (isPasswordKey(it->key)) {
            out.replace(it->valueStart, it->valueLength, value);
            continue;
        }
        // A quoted value may carry a connection string of its own, password and all.
        const QChar open = text[it->valueStart];
        if (open != u'{' && open != u'"' && open != u'\'')
            continue;
        const QChar close = open == u'{' ? QChar(u'}') : open;
        // Searches back for the last closer, since text may follow the quote. An unclosed value
        // ends the search at its own opening character.
        qsizetype end = it->valueStart + it->valueLength - 1;
        while (end > it->valueStart && text[end] != close)
            --end;
        if (end <= it->valueStart)
            end = it->valueStart + it->valueLength;   // unclosed: the quote runs to the end
        // Taken raw, doubled closers included, so that its size matches the stretch replaced
        // below. With an empty value, DSN=x;PWD=y becomes DSN=x;PWD= inside its quotes. The
        // recursion ends because inner is shorter than text.
        const QString inner = text.mid(it->valueStart + 1, end - it->valueStart - 1);
        if (!inner.contains(u'='))
            continue;
        const QString blanked = replacePasswords(inner, value);
        if (blanked != inner)
            out.replace(it->valueStart + 1, inner.size(), blanked);
    }
    return out;
}

QString ConnectionString::masked(const QString& text)
{
    // Not parsed as one connection string: a message quotes a password in
    // a sentence as well ("login failed for uid=sa, pwd=x"). Every "=" after
    // a password keyword masks the value that follows it, read as a
    // connection string reads a value, but ending at a line end too.
    const QString stars = QStringLiteral("********");
    const qsizetype n = text.size();
    QString out;
    qsizetype copied = 0;
    for (qsizetype eq = text.indexOf(u'='); eq >= 0 && eq < n; eq = text.indexOf(u'=', eq + 1)) {
        qsizetype keyEnd = eq;
        // Stopping at copied keeps a value already masked from being read as part of the next
        // keyword.
        while (keyEnd > copied && text[keyEnd - 1].isSpace())   // as a connection string trims its keys
            --keyEnd;
        qsizetype keyStart = keyEnd;
        while (keyStart > copied && (text[keyStart - 1].isLetterOrNumber() || text[keyStart - 1] == u'_'))
            --keyStart;
        const QStringView word = QStringView(text).mid(keyStart, keyEnd - keyStart);
        // On a mismatch the scan goes on to the next "=", even inside a quoted value, so a
        // password nested there is found as well.
        if (word.compare(QLatin1String("pwd"), Qt::CaseInsensitive) != 0
            && !word.endsWith(QLatin1String("password"), Qt::CaseInsensitive))
            continue;
        qsizetype start = eq + 1;
        while (start < n && text[start] == u' ')
            ++start;
        qsizetype end = start;
        qsizetype quotedEnd = start;
        if (end < n && (text[end] == u'{' || text[end] == u'"' || text[end] == u'\'')) {
            const QChar close = text[end] == u'{' ? u'}' : text[end];
            for (++end; end < n; ++end) {
                if (text[end] != close)
                    continue;
                if (end + 1 < n && text[end + 1] == close) {   // a doubled closer stands for itself
                    ++end;
                    continue;
                }
                ++end;
                break;
            }
            quotedEnd = end;
        }
        // The rest of a sentence goes with an unquoted value: "pwd=x was refused" becomes
        // "pwd=********".
        while (end < n && text[end] != u';' && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        while (end > quotedEnd && text[end - 1].isSpace())
            --end;
        if (end == start)
            continue;
        out += QStringView(text).mid(copied, start - copied);
        out += stars;
        copied = end;
        // The search resumes at end, so the second "=" in pwd=a=b does not start another keyword.
        eq = end - 1;
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace ado
