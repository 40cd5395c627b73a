/*
 * Recognises ALTER VIEW by scanning only its head: a cursor steps over ALTER, VIEW, the dotted
 * name and AS, and the text that remains goes to toSqlite as it stands. The name parts are
 * unquoted while being read and quoted afresh for SQLite, then used in both the DROP and the
 * CREATE. Input that does not fit this shape yields nothing, while an exception from toSqlite
 * passes through to the caller. Separately, SQLite's error texts are matched by phrase to find an
 * SQLSTATE.
 */
#include "SqliteStatements.h"

#include "JetSql.h"

#include <QStringList>

#include <cstring>

namespace ado::jet {

QString sqlStateOfMessage(const QString& message)
{
    if (message.contains(QLatin1String("already exists"), Qt::CaseInsensitive))
        return QStringLiteral("42S01");
    if (message.contains(QLatin1String("no such table"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("no such view"), Qt::CaseInsensitive))
        return QStringLiteral("42S02");
    return {};
}

namespace {

// A cursor over the statement. A call that finds no match leaves the position where it was. The
// text is held by reference, so the string must outlive the scanner.
class Scanner {
public:
    explicit Scanner(const QString& s) : m_s(s) {}

    // Blanks and comments; true when there was at least one.
    bool skipFiller()
    {
        const qsizetype start = m_i;
        const qsizetype n = m_s.size();
        while (m_i < n) {
            if (m_s[m_i].isSpace()) {
                ++m_i;
            } else if (m_s[m_i] == u'-' && m_i + 1 < n && m_s[m_i + 1] == u'-') {
                // Stops at the newline, which the next round takes as a blank.
                while (m_i < n && m_s[m_i] != u'\n')
                    ++m_i;
            } else if (m_s[m_i] == u'/' && m_i + 1 < n && m_s[m_i + 1] == u'*') {
                const qsizetype end = m_s.indexOf(QLatin1String("*/"), m_i + 2);
                // A block comment that is never closed takes the rest of the text.
                m_i = end < 0 ? n : end + 2;
            } else {
                break;
            }
        }
        return m_i > start;
    }

    // A keyword standing alone (not the start of a longer word).
    bool keyword(const char* word)
    {
        const qsizetype len = qsizetype(std::strlen(word));
        // Near the end mid() returns fewer characters, which compare unequal, so no length check
        // is needed.
        if (m_s.mid(m_i, len).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        if (m_i + len < m_s.size() && isWordChar(m_s[m_i + len]))
            return false;
        m_i += len;
        return true;
    }

    // One part of a name: [bracketed] with "]]" for "]", "quoted" with "\"\""
    // for "\"", `ticked`, or a bare word. Its text, or nothing.
    std::optional<QString> namePart()
    {
        const qsizetype n = m_s.size();
        if (m_i >= n)
            return std::nullopt;
        const QChar c = m_s[m_i];
        if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString out;
            for (qsizetype i = m_i + 1; i < n; ++i) {
                if (m_s[i] != close) {
                    out += m_s[i];
                    continue;
                }
                // Two closers in a row stand for one: [a]]b] reads as a]b. The position moves only
                // at the closer that ends the name.
                if (i + 1 < n && m_s[i + 1] == close) {
                    out += close;
                    ++i;
                    continue;
                }
                m_i = i + 1;
                return out;
            }
            return std::nullopt;   // never closed
        }
        const qsizetype start = m_i;
        while (m_i < n && isWordChar(m_s[m_i]))
            ++m_i;
        if (m_i == start)
            return std::nullopt;
        return m_s.mid(start, m_i - start);
    }

    bool punct(QChar c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    QString rest() const { return m_s.mid(m_i); }

private:
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#'; }

    const QString& m_s;
    qsizetype m_i = 0;
};

QString sqliteName(const QString& part)
{
    // Doubling keeps an inner quote from ending the name: a"b becomes "a""b".
    QString quoted = part;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

std::optional<ViewRewrite> alterViewForSqlite(const QString& sql, Reader reader)
{
    Scanner s(sql);
    s.skipFiller();
    if (!s.keyword("ALTER") || !s.skipFiller() || !s.keyword("VIEW") || !s.skipFiller())
        return std::nullopt;
    QStringList parts;
    for (;;) {
        const std::optional<QString> part = s.namePart();
        if (!part)
            return std::nullopt;
        parts.append(sqliteName(*part));
        if (!s.punct(u'.'))
            break;
    }
    // Filler is optional here: a closing bracket or quote already separates the name from AS, and
    // a bare name has taken all its word characters.
    s.skipFiller();
    if (!s.keyword("AS"))
        return std::nullopt;
    const QString statement = s.rest();
    if (statement.trimmed().isEmpty())
        return std::nullopt;
    const QString name = parts.join(u'.');
    return ViewRewrite{QStringLiteral("DROP VIEW ") + name,
                       QStringLiteral("CREATE VIEW ") + name + QStringLiteral(" AS ") + toSqlite(statement, reader)};
}

} // namespace ado::jet
