#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <gtest/gtest.h>

// A small SQLite database file made for one test, and its connection string.
class SqliteFile {
public:
    explicit SqliteFile(const char* sql, const QString& name = QStringLiteral("test.db"))
        : m_path(m_dir.filePath(name))
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(m_path.toUtf8().constData(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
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
