/*
 * Builds a throwaway PostgreSQL cluster, starts it, runs SQL on it and shuts it down by driving
 * initdb, pg_ctl and psql as child processes. start() finds the programs, puts the password file
 * and the cluster in a temporary folder, starts the server and creates the tests' database; stop()
 * and psql() then rely on the paths and the port it stored. Failures travel as text, empty meaning
 * success. One loopback socket helper serves both the search for a free port and the listener that
 * never answers.
 */
#include "PgServer.h"

#include "OdbcTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace odbctest {

namespace {

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// caller owns the returned descriptor; on failure the result is -1 and *port is left as it was.
int boundSocket(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

QString serverBinaries()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Compared as numbers, newest first: as text, 9 would come before 16. A name that is no whole
    // number, such as 9.6, counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions)
        if (QFile::exists(root.filePath(v + QStringLiteral("/bin/initdb"))))
            return root.filePath(v + QStringLiteral("/bin"));
    return {};
}

// Entries inside the folder go through lchown, so a symbolic link changes owner itself and its
// target is left alone.
void giveTo(const std::filesystem::path& path, uid_t uid, gid_t gid)
{
    ::chown(path.c_str(), uid, gid);
    for (const auto& e : std::filesystem::recursive_directory_iterator(path))
        ::lchown(e.path().c_str(), uid, gid);
}

} // namespace

// Returns 0 when no socket could be bound.
int freePort()
{
    int port = 0;
    const int fd = boundSocket(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

SilentListener::SilentListener()
{
    m_fd = boundSocket(&m_port);
    // There is no accept(), so a client's connect succeeds from the backlog and its first read
    // then waits. If listen() fails, the port goes back to 0, which callers can test.
    if (m_fd >= 0 && ::listen(m_fd, 8) != 0) {
        ::close(m_fd);
        m_fd = -1;
        m_port = 0;
    }
}

SilentListener::~SilentListener()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString PgServer::run(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (m_asNobody) {
        p.setProgram(QStringLiteral("/usr/sbin/runuser"));
        p.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args);
    } else {
        p.setProgram(program);
        p.setArguments(args);
    }
    // Under root the child runs as nobody, who may have no access to the directory the tests were
    // started from.
    p.setWorkingDirectory(m_dir->path());
    p.start();
    // A program that could not be started ends up here too, since waitForFinished returns false
    // for it as well.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    const QString output = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + output;
    return {};
}

QString PgServer::start()
{
    m_bin = serverBinaries();
    if (m_bin.isEmpty())
        return QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql (scripts/setup.sh --tests)");
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessera-pg-XXXXXX"));
    if (!m_dir->isValid())
        return QStringLiteral("no temporary folder");
    m_data = m_dir->filePath(QStringLiteral("data"));
    const QString pwfile = m_dir->filePath(QStringLiteral("pw"));
    {
        // The inner block closes the file, and so flushes it, before initdb reads it.
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the password file");
        f.write(password().toUtf8() + '\n');
    }
    m_asNobody = ::geteuid() == 0;
    // The folder changes hands after the password file is written, so that nobody can read that
    // file, and before initdb, which creates the data folder as that user.
    if (m_asNobody) {
        const passwd* pw = ::getpwnam("nobody");
        if (!pw)
            return QStringLiteral("running as root, and there is no user nobody to run the server as");
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        giveTo(QFile::encodeName(m_dir->path()).toStdString(), pw->pw_uid, pw->pw_gid);
    }
    QString failed = run(bin(QStringLiteral("initdb")),
                         {QStringLiteral("-D"), m_data, QStringLiteral("-U"), role(), QStringLiteral("--pwfile=") + pwfile,
                          QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                          QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    if (!failed.isEmpty())
        return failed;
    // Ports are only reserved by using them: another process may take the one
    // found free before the server binds it, so a few are tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = freePort();
        // The Unix socket goes into the temporary folder because the built-in location may not be
        // writable for this user. Without fsync a crash could lose data, which does not matter for
        // a cluster that is thrown away.
        const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories='%2' "
                                               "-c fsync=off -c max_connections=20")
                                    .arg(m_port)
                                    .arg(m_dir->path());
        // With -w, pg_ctl returns only once the server is ready or the 60 seconds of -t are over,
        // well within run()'s limit of 120. Success therefore means that psql can connect at once.
        failed = run(bin(QStringLiteral("pg_ctl")),
                     {QStringLiteral("-D"), m_data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                      m_dir->filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-t"),
                      QStringLiteral("60"), QStringLiteral("start")});
        if (failed.isEmpty())
            break;
    }
    if (!failed.isEmpty())
        return failed;
    // Set before the database is created: if that step fails, the server is already up and stop()
    // still has to end it.
    m_running = true;
    // CREATE DATABASE needs a session in some existing database, and initdb makes "postgres".
    return psql(QStringLiteral("CREATE DATABASE %1").arg(database()), QStringLiteral("postgres"));
}

void PgServer::stop()
{
    if (!m_running)
        return;
    // Cleared first, so a later call, such as the destructor's, does nothing.
    m_running = false;
    // Fast mode disconnects clients instead of waiting for them. Waiting for the end with -w keeps
    // the temporary folder from being removed under a running server.
    run(bin(QStringLiteral("pg_ctl")),
        {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
         QStringLiteral("stop")});
}

QString PgServer::connectionString() const
{
    return QStringLiteral("Driver={%1};Server=127.0.0.1;Port=%2;Database=%3")
        .arg(QLatin1String(kPgDriverName))
        .arg(m_port)
        .arg(database());
}

QString PgServer::psql(const QString& sql) const
{
    return psql(sql, database());
}

QString PgServer::psql(const QString& sql, const QString& db) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this psql would prompt for the password.
    env.insert(QStringLiteral("PGPASSWORD"), password());
    p.setProcessEnvironment(env);
    // psql comes from the PATH, not from m_bin. -X keeps a personal psqlrc from altering the
    // session.
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
             QStringLiteral("-U"), role(), QStringLiteral("-d"), db, QStringLiteral("-c"), sql});
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("psql did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("psql failed: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

} // namespace odbctest
