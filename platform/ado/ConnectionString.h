#pragma once

#include <QList>
#include <QString>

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
    };

    explicit ConnectionString(const QString& text);

    QString value(const QString& key) const;     // "" when missing
    bool contains(const QString& key) const;
    const QList<Pair>& pairs() const { return m_pairs; }

    // A value quoted so that it reads back whole inside a connection string:
    // braces, with a closing brace doubled.
    static QString braceQuoted(const QString& value);

    // Text with the values of every password keyword (Password, PWD) that it
    // quotes replaced by asterisks, for messages and logs.
    static QString masked(const QString& text);

private:
    QList<Pair> m_pairs;
};

} // namespace ado
