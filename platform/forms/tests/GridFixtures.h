#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

// Recordsets for the grid tests: made in memory from appended columns, or
// the static read-only result of a statement on an SQLite file.
namespace gridtest {

// Text columns of 50 characters, one row per list of cells ("" stays
// empty, a missing cell is Null).
inline ado::RecordsetPtr texts(const QStringList& columns, const QList<QStringList>& rows)
{
    ado::RecordsetPtr rs = ado::Recordset::create();
    for (const QString& c : columns)
        rs->fields().append(c, ado::adVarChar, 50, ado::adFldIsNullable);
    rs->open();
    for (const QStringList& row : rows) {
        rs->addNew();
        for (int i = 0; i < row.size(); ++i)
            rs->field(i).setValue(row.at(i));
        rs->update();
    }
    if (!rows.isEmpty())
        rs->moveFirst();
    return rs;
}

// One column A with the rows "r0" .. "r<n-1>".
inline ado::RecordsetPtr numbered(int n, const QString& column = QStringLiteral("A"))
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("r%1").arg(i)});
    return texts({column}, rows);
}

inline QStringList columnOf(const ado::RecordsetPtr& rs, int column)
{
    QStringList out;
    for (qint64 r = 0; r < rs->visibleRowCount(); ++r)
        out << rs->valueAt(r, column).toString();
    return out;
}

// An SQLite file of its own, and the result of a statement on it.
class SqliteResult {
public:
    explicit SqliteResult(const char* script)
        : m_path(m_dir.filePath(QStringLiteral("grid.db")))
    {
        makeDatabase(m_path, script);
        m_connection = ado::Connection::create();
        m_connection->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_path);
    }

    ado::RecordsetPtr open(const QString& sql) const
    {
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->setCursorLocation(ado::adUseClient);
        rs->open(sql, m_connection, ado::adOpenStatic, ado::adLockReadOnly);
        return rs;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    ado::ConnectionPtr m_connection;
};

} // namespace gridtest
