#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace odbctest {

// A PostgreSQL server of the tests' own: a cluster made by initdb in a
// temporary folder, listening on 127.0.0.1 and a free port only, with one role
// that logs in by password. The server's programs refuse to run as root, so
// under root they run as "nobody", who then owns the folder.
class PgServer {
public:
    PgServer() = default;
    ~PgServer() { stop(); }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // An empty text when the server runs; otherwise what went wrong.
    QString start();
    void stop();

    int port() const { return m_port; }
    static QString role() { return QStringLiteral("tess"); }
    static QString password() { return QStringLiteral("s3cret pass"); }
    static QString database() { return QStringLiteral("tessera"); }

    // The driver form the engine is given: Server and Port, never "host,port".
    QString connectionString() const;

    // Runs SQL as the role through psql; an empty text on success, else psql's output.
    QString psql(const QString& sql) const;
    QString psql(const QString& sql, const QString& db) const;

private:
    QString run(const QString& program, const QStringList& args, int timeoutMs = 120000) const;
    QString bin(const QString& program) const { return m_bin + u'/' + program; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_data;
    int m_port = 0;
    bool m_running = false;
    bool m_asNobody = false;
};

// The name psqlodbc is registered under in the tests' odbcinst.ini; the words
// "SQL Server" in it send its strings to the ODBC engine.
inline const char* const kPgDriverName = "SQL Server on PostgreSQL";

// A port on 127.0.0.1 that nothing listens on at the moment.
int freePort();

// A socket listening on 127.0.0.1 whose connections the kernel accepts and
// nobody ever answers; closed with the object.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace odbctest
