// Times the column lister over many tables and the value lookup over a large
// column, beside the sqlite3 shell running the same distinct-values statement.
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsFieldRetrieval.h"
#include "control/clsFieldValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void exec(sqlite3* db, const QString& sql)
{
    // SQLite fills the message when a statement fails. The program then ends at once, since
    // timings over a half-made database would mean nothing.
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
}

QString makeDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("lookups.db"));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction around all the statements spares a separate commit to disk for each of the
    // 200 tables.
    exec(db, QStringLiteral("BEGIN"));
    for (int t = 1; t <= 200; ++t) {
        QStringList columns;
        // Columns whose number divides by 3 are text, the others integers, so each table has 6
        // text columns and 14 integer ones.
        for (int c = 1; c <= 20; ++c)
            columns << QStringLiteral("Column%1 %2").arg(c).arg(c % 3 ? "INTEGER" : "VARCHAR(50)");
        exec(db, QStringLiteral("CREATE TABLE [Table %1] (%2)").arg(t).arg(columns.join(", ")));
    }
    exec(db, QStringLiteral("CREATE TABLE Big (Id INTEGER, City VARCHAR(40))"));
    // 7919 and 5000 share no factor, so the column holds 5,000 different cities, 20 rows each; row
    // 1 is 'City 2919'. The brackets are needed because || binds tighter than * and % in SQLite.
    exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                            "INSERT INTO Big SELECT i, 'City ' || (i * 7919 % 5000) FROM n"));
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return path;
}

template <typename F>
double bestOf(int runs, F&& f)
{
    // Starts above any real time, so the first run replaces it. The fastest run is kept because
    // other work on the machine can only add time.
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    // An empty result means success. The connection opened here is the one the column lister gets
    // through kel().
    if (!OpenDatabaseConnection(cs, 15, 30, {}, {}).isEmpty()) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }

    core::Collection tables;
    for (int t = 1; t <= 200; ++t)
        tables.add(QStringLiteral("[Table %1]").arg(t));
    int listed = 0;
    // Each run makes a new retrieval object, so nothing held in the object itself carries over
    // from one run to the next.
    const double listing = bestOf(5, [&] {
        clsFieldRetrieval retrieval;
        listed = retrieval.FieldCollection(kel().oActiveConnection, tables)->count();
    });
    std::printf("columns of 200 tables x 20 columns: %d entries in %.2f ms (target < 100 ms)\n", listed, listing);

    int values = 0;
    const double lookup = bestOf(5, [&] {
        clsFieldValues lookupValues;
        values = lookupValues.colFieldValues(QStringLiteral("[Big]"), QStringLiteral("[Big].[City]")).count();
    });
    const QString sql = QStringLiteral("SELECT DISTINCT [Big].[City] FROM [Big] ORDER BY [Big].[City] ASC;");
    // The shell's time includes starting the process and opening the file, and its output goes to
    // the null device.
    const double shell = bestOf(5, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sqlite3"), {path, sql});
        // -1 waits without a time limit, so a slow run is measured to its end.
        p.waitForFinished(-1);
    });
    // The ratio is lookup over shell: 30 ms against 20 ms prints 1.50. The targets are only
    // printed and don't change the exit code.
    std::printf("distinct values of a 100,000-row column: %d values in %.2f ms; sqlite3 shell %.2f ms; "
                "ratio %.2f (target <= 1.5)\n",
                values, lookup, shell, lookup / shell);
    return 0;
}
