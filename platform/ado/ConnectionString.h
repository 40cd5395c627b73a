#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace ado {

// A connection string as keyword=value pairs separated by ";". A value may be
// wrapped in braces ({SQL Server}) or quotes, which keep ";" inside it.
// Keywords keep their letter case here; look them up with value(), which
// ignores it. When a keyword repeats, the first one counts.
class ConnectionString {
public:
    struct Pair {
        QString key;
        QString value;
        qsizetype valueStart = 0;    // where the value stands in the text, quotes included
        qsizetype valueLength = 0;
    };

    explicit ConnectionString(const QString& text);

    QString value(const QString& key) const;     // "" when missing
    bool contains(const QString& key) const;
    const QList<Pair>& pairs() const { return m_pairs; }

    // A value quoted so that it reads back whole inside a connection string:
    // braces, with a closing brace doubled.
    static QString braceQuoted(const QString& value);

    // Whether a keyword names a password (PWD, Password, ...Password).
    static bool isPasswordKey(const QString& key);

    // The text with every password value (as it stands, quotes included)
    // replaced by what f makes of it; everything else stays as it was.
    static QString replacePasswords(const QString& text, const std::function<QString(const QString&)>& f);

    // The text with every password value replaced by value ("" shows it
    // empty), also inside a quoted or braced value that is itself a
    // connection string (Extended Properties="DSN=x;PWD=y"); every other
    // character stays as it was.
    static QString replacePasswords(const QString& text, const QString& value);

    // Text with the value of every password keyword replaced by asterisks,
    // for messages and logs: in a connection string, and wherever a message
    // quotes one ("..., pwd=x").
    static QString masked(const QString& text);

private:
    QList<Pair> m_pairs;
};

} // namespace ado
