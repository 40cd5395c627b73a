#include "control/ConnectionStringSeal.h"

#include "platform/shell/DataProtection.h"

#include <QList>
#include <functional>

namespace {

struct Span {
    qsizetype start;
    qsizetype length;
};

bool isPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0
        || k.endsWith(QLatin1String("password"), Qt::CaseInsensitive);
}

// The spans of the password values, quotes included, found as the data
// layer's parser reads the text.
QList<Span> passwordSpans(const QString& text)
{
    QList<Span> spans;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        const qsizetype keyStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        if (i >= n || text[i] != u'=')
            continue;
        ++i;
        while (i < n && text[i] == u' ')
            ++i;
        const qsizetype valueStart = i;
        if (i < n && (text[i] == u'{' || text[i] == u'"' || text[i] == u'\'')) {
            const QChar close = text[i] == u'{' ? u'}' : text[i];
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        }
        while (i < n && text[i] != u';')
            ++i;
        qsizetype valueEnd = i;
        while (valueEnd > valueStart && text[valueEnd - 1].isSpace())
            --valueEnd;
        if (isPasswordKey(key) && valueEnd > valueStart)
            spans.append({valueStart, valueEnd - valueStart});
    }
    return spans;
}

QString transform(const QString& text, const std::function<QString(const QString&)>& f)
{
    QString out = text;
    const QList<Span> spans = passwordSpans(text);
    for (auto it = spans.crbegin(); it != spans.crend(); ++it)   // from the end: positions stay valid
        out.replace(it->start, it->length, f(text.mid(it->start, it->length)));
    return out;
}

} // namespace

QString sealConnectionStringPasswords(const QString& connectionString)
{
    return transform(connectionString, [](const QString& value) {
        return shell::DataProtection::isSealed(value) ? value : shell::DataProtection::seal(value);
    });
}

QString unsealConnectionStringPasswords(const QString& connectionString)
{
    return transform(connectionString, [](const QString& value) {
        return shell::DataProtection::isSealed(value) ? shell::DataProtection::unseal(value) : value;
    });
}
