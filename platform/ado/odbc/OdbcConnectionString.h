#pragma once

#include "platform/ado/Engine.h"

#include <QString>
#include <QStringList>

namespace ado::odbc {

// What the driver manager is given for a connection string of the "SQL Server"
// kind, after the checks that must pass before any driver is loaded.
struct OdbcTarget {
    QString connectionString;   // for SQLDriverConnect; holds the password
    QString driver;             // the DRIVER name, "" when a data source names the driver
    QString dataSource;         // the DSN or FILEDSN name, "" when a driver is named
    QStringList secrets;        // the passwords it carries, for masking in messages
};

// The provider form (Provider=SQLOLEDB;Data Source=...;Initial Catalog=...)
// becomes DRIVER={SQL Server};SERVER=...;DATABASE=...; the driver form is passed
// on pair by pair. A user name or password given apart replaces the one in the
// string; like every value it is brace-quoted where a character in it could
// end the value or add a key, and only there.
// Throws core::RuntimeError for a driver or file DSN given as a path, and for
// a provider other than SQLOLEDB. Does not ask the driver manager anything.
OdbcTarget odbcTarget(const ConnectParams& params);

// A value quoted only when it needs to be (";", "{", "}", "=", a quote first,
// blanks at either end): several drivers do not read braces, so a plain value
// stays plain.
QString odbcValue(const QString& value);

// The text with every secret and every PWD=/Password= value replaced by "****".
QString maskSecrets(QString text, const QStringList& secrets);

} // namespace ado::odbc
