// Time and peak memory of a recordset with MaxRecords 10 on a 1,000,000-row
// result, through psqlodbc, against a PostgreSQL server of the tool's own.
// Usage: bench_odbc_maxrecords [rows] [maxRecords]
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/tests/OdbcTestSupport.h"
#include "platform/ado/odbc/tests/PgServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

// The process's resident and peak resident memory, in kilobytes.
void memory(long* now, long* peak)
{
    // Linux only. Where the file can't be opened, both figures stay 0.
    QFile f(QStringLiteral("/proc/self/status"));
    *now = *peak = 0;
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line reads like "VmRSS:   5120 kB". Six characters of label are cut, the blanks
        // trimmed and the first word taken, giving 5120.
        if (line.startsWith("VmRSS:"))
            *now = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmHWM:"))
            *peak = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both arguments are optional, and text that isn't a number counts as 0.
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long maxRecords = argc > 2 ? std::atol(argv[2]) : 10;
    odbctest::OdbcSetup setup;
    setup.SetUp();
    odbctest::PgServer server;
    // start() and psql() both report failure as text, and an empty string means success.
    const QString failed = server.start();
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        return 1;
    }
    // Row 3 is 3, 'row number 3', 1.5. The table is made on the server's side, so its rows don't
    // pass through this process.
    const QString made = server.psql(
        QStringLiteral("CREATE TABLE big AS SELECT g AS id, 'row number ' || g AS label, g * 0.5 AS half "
                       "FROM generate_series(1, %1) g")
            .arg(rows));
    if (!made.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(made));
        return 1;
    }
    auto connection = ado::Connection::create();
    connection->open(server.connectionString(), odbctest::PgServer::role(), odbctest::PgServer::password());
    long before = 0, peakBefore = 0;
    // Read after connecting, so the starting figure already includes the driver and the
    // connection.
    memory(&before, &peakBefore);
    // Each recordset is released before the next pass. The peak covers the life of the process and
    // never falls, so later lines include what earlier passes reached.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        auto rs = ado::Recordset::create();
        // Set before open() so that the limit is in force when the statement runs.
        rs->setMaxRecords(maxRecords);
        rs->open(QStringLiteral("SELECT id, label, half FROM big ORDER BY id"), connection);
        // The clock is read first, so reading the memory figures and counting records stay out of
        // the time.
        const qint64 ms = clock.elapsed();
        long now = 0, peak = 0;
        memory(&now, &peak);
        std::printf("rows %ld, MaxRecords %ld: %lld ms, %lld records, peak %ld KB (%ld KB before the first open)\n",
                    rows, maxRecords, static_cast<long long>(ms), static_cast<long long>(rs->recordCount()), peak,
                    before);
    }
    connection->close();
    return 0;
}
