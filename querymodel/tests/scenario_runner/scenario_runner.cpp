// Plays whole-query scenario files on a database and prints the statement the
// model made and the first rows it returns.
//   scenario_runner [--db FILE] [--rows N] SCENARIO.txt...
#include "Scenario.h"
#include "ScenarioDriver.h"

#include <QCoreApplication>
#include <QTextStream>

#include <exception>

// Exit codes: 0 when each statement matched and ran, 1 when a file differed or threw, 2 when no
// scenario was named.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The environment variable replaces the path compiled in, and a --db argument replaces both.
    QString db = qEnvironmentVariable("TESSERA_SAMPLE_DB", QStringLiteral(TESSERA_SAMPLE_DB));
    qint64 maxRows = 10;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        // The bound keeps ++i inside the list. An option standing last, with no value after it,
        // falls through to the file list.
        if (args[i] == "--db" && i + 1 < args.size())
            db = args[++i];
        else if (args[i] == "--rows" && i + 1 < args.size())
            maxRows = args[++i].toLongLong();
        else
            files << args[i];
    }
    QTextStream out(stdout);
    if (files.isEmpty()) {
        out << "usage: scenario_runner [--db FILE] [--rows N] SCENARIO.txt...\n";
        return 2;
    }
    int failures = 0;
    for (const QString& file : files) {
        try {
            const Scenario s = readScenario(file);
            // A new driver per file, so no window or model state passes from one scenario to the
            // next.
            ScenarioDriver driver(db);
            driver.play(s);
            const QStringList statement = driver.statement();
            out << "== " << file << (s.title.isEmpty() ? QString() : "  (" + s.title + ")") << "\n"
                << statement.join('\n') << "\n";
            // A difference is counted but does not stop the file: the statement still runs, so its
            // rows can be looked at too.
            const bool same = statement == s.expectedStatement;
            if (!same) {
                ++failures;
                out << "-- expected:\n" << s.expectedStatement.join('\n') << "\n";
            }
            const auto rows = driver.run(maxRows);
            out << "-- " << driver.columnNames().join(" | ") << "\n";
            for (const QStringList& r : rows)
                out << r.join(" | ") << "\n";
            out << (same ? "-- statement as expected\n" : "-- STATEMENT DIFFERS\n");
        } catch (const std::exception& e) {
            ++failures;
            out << "== " << file << "\nerror: " << e.what() << "\n";
        }
        // Flushed per file, so finished results are out before the next scenario starts.
        out.flush();
    }
    return failures == 0 ? 0 : 1;
}
