#include "ConnectionString.h"

#include <QRegularExpression>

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
        if (i < n && text[i] == u'=') {
            ++i;
            while (i < n && text[i] == u' ')
                ++i;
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
                while (i < n && text[i] != u';')
                    ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && text[i] != u';')
                    ++i;
                value = text.mid(valueStart, i - valueStart).trimmed();
            }
        }
        if (!key.isEmpty())
            m_pairs.append({key, value});
    }
}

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

QString ConnectionString::braceQuoted(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'}', QStringLiteral("}}"));
    return u'{' + escaped + u'}';
}

QString ConnectionString::masked(const QString& text)
{
    static const QRegularExpression secret(
        QStringLiteral("\\b(password|pwd)(\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}|\"[^\"]*\"|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(secret, QStringLiteral("\\1\\2********"));
    return out;
}

} // namespace ado
