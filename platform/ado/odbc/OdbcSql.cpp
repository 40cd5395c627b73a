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

qint64 errorNumber(const QString& s, qint64 nativeError, bool duringStatement)
{
    // 18456 is the server's own number for a refused login.
    if (s == QLatin1String("28000") || nativeError == 18456)
        return err::LoginFailed;
    if (!duringStatement)
        return err::ProviderError;
    if (s.startsWith(QLatin1String("HYT")) || s == QLatin1String("S1T00"))
        return err::Timeout;
    // The connection went away, the driver manager failed, or memory ran out:
    // nothing the statement itself did.
    if (s.startsWith(QLatin1String("08")) || s.startsWith(QLatin1String("IM")) || s == QLatin1String("HY001")
        || s == QLatin1String("HY013"))
        return err::ProviderError;
    return err::StatementRejected;
}

} // namespace ado::odbc
