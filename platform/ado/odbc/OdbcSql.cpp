#include "OdbcSql.h"

namespace ado::odbc {

namespace {

// Skips a comment starting at i; returns the position after it, or i when
// there is none.
qsizetype skipComment(const QString& s, qsizetype i)
{
    const qsizetype n = s.size();
    if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
        while (i < n && s[i] != u'\n')
            ++i;
        return i;
    }
    if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

bool hasTextAfterStatement(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    bool ended = false;
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype after = skipComment(sql, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (ended) {
            if (c.isSpace() || c == u';') {
                ++i;
                continue;
            }
            return true;
        }
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            // A doubled closer stands for itself inside the quoted text.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == u';')
            ended = true;
        ++i;
    }
    return false;
}

namespace {

// A driver that reports every failed connection as 08001 tells a refused
// login only in its text, which carries the server's message.
bool saysLoginRefused(const QString& message)
{
    static const char* const phrases[] = {
        "authentication failed",   // the server's "password authentication failed for user ..."
        "no password supplied",
        "login failed",
    };
    for (const char* p : phrases)
        if (message.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return message.contains(QLatin1String("role \""), Qt::CaseInsensitive)
        && message.contains(QLatin1String("does not exist"), Qt::CaseInsensitive);
}

} // namespace

qint64 errorNumber(const QString& s, qint64 nativeError, bool duringStatement, const QString& message,
                   bool timeoutRanOut)
{
    // 18456 is the server's own number for a refused login.
    if (s.startsWith(QLatin1String("28")) || nativeError == 18456
        || (s == QLatin1String("08001") && saysLoginRefused(message)))
        return err::LoginFailed;
    if (!duringStatement)
        return err::ProviderError;
    if (s == QLatin1String("HYT00") || s == QLatin1String("HYT01") || s == QLatin1String("S1T00"))
        return err::Timeout;
    // Cancelled by the server: a timeout when the statement's time had run out.
    if (s == QLatin1String("57014"))
        return timeoutRanOut || message.contains(QLatin1String("statement timeout"), Qt::CaseInsensitive)
            ? err::Timeout
            : err::ProviderError;
    // The connection went away (also the server shutting down under it), the
    // driver manager failed, or memory ran out: nothing the statement itself did.
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("57P01") || s == QLatin1String("57P02")
        || s == QLatin1String("57P03") || s.startsWith(QLatin1String("IM")) || s == QLatin1String("HY001")
        || s == QLatin1String("HY013"))
        return err::ProviderError;
    return err::StatementRejected;
}

} // namespace ado::odbc
