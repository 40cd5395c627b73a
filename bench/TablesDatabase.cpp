/*
 * Creates all the tables with one generated script inside a single transaction, so SQLite commits
 * once instead of after each CREATE TABLE. Table and column numbers start at 0, and the returned
 * connection string carries the path just as it was given.
 */
#include "TablesDatabase.h"

#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace bench {

QString makeTablesDatabase(const QString& path, int tables, int columns)
{
    QString script = QStringLiteral("BEGIN;");
    for (int t = 0; t < tables; ++t) {
        QStringList cols;
        for (int c = 0; c < columns; ++c)
            cols << QStringLiteral("Column%1 TEXT").arg(c);
        script += QStringLiteral("CREATE TABLE Table%1 (%2);").arg(t).arg(cols.join(", "));
    }
    script += QStringLiteral("COMMIT;");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
}

} // namespace bench
