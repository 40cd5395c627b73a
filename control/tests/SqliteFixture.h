#pragma once

#include "platform/ado/tests/TestSupport.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A small SQLite database file made for one test, and its connection string.
class SqliteFile {
public:
    explicit SqliteFile(const char* sql, const QString& name = QStringLiteral("test.db"))
        : m_path(m_dir.filePath(name))
    {
        makeDatabase(m_path, sql);
    }

    const QString& path() const { return m_path; }
    QString connectionString() const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + m_path;
    }
    QString dirPath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
