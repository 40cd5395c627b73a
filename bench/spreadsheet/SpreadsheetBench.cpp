// Times the writing of a workbook of query results, side by side with
// libxlsxwriter alone writing the same rows as a plain sheet, in one run.
//   spreadsheet_bench CONNECTION STATEMENT [RUNS]
// Prints the best time of each, in seconds, and the ratios.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"
#include "platform/spreadsheet/Workbook.h"
#include "bench/spreadsheet/PlainSheet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Takes the shortest run, which is the one least disturbed by other work on the machine. A run of
// 250,000,000 ns counts as 0.25 s. With no runs the result would stay at 1e300, so callers must
// pass at least 1.
double best(int runs, const std::function<void()>& f)
{
    double out = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        out = std::min(out, t.nsecsElapsed() / 1e9);
    }
    return out;
}

} // namespace

// The exit status is 0 when each layout keeps within the limit, 1 when one exceeds it or a
// core::RuntimeError is caught, and 2 when arguments are missing.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: spreadsheet_bench CONNECTION STATEMENT [RUNS]\n");
        return 2;
    }
    // Text that is not a number reads as 0 and is raised to 1, as is a negative count.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    try {
        ado::ConnectionPtr c = ado::Connection::create();
        c->open(QString::fromLocal8Bit(argv[1]));
        ado::RecordsetPtr rs = ado::Recordset::create();
        // The cursor location is chosen before opening. The query runs once here, and all the
        // timed writers then read this same recordset, so its execution is not part of the times.
        rs->setCursorLocation(ado::adUseClient);
        rs->open(QString::fromLocal8Bit(argv[2]), c, ado::adOpenStatic, ado::adLockReadOnly);

        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.xlsx");
        const QString ours = dir.filePath("Query Results.xlsx");
        // Called inside the timed functions, so each run creates its file anew and all four
        // measurements carry the cost of the removal.
        auto fresh = [](const QString& p) { QFile::remove(p); };
        const double alone = best(runs, [&] { fresh(plain); benchsheet::plainSheet(plain, dir.path(), *rs); });
        const double data = best(runs, [&] { fresh(ours); spreadsheet::writeWorkbook(ours, *rs, spreadsheet::ExportLayout::Data); });
        const double pivot = best(runs, [&] { fresh(ours); spreadsheet::writeWorkbook(ours, *rs, spreadsheet::ExportLayout::Pivot); });
        // Must stay the last writer to use this path: the size printed for the export is taken
        // from the file it leaves behind.
        const double both = best(runs, [&] {
            fresh(ours);
            spreadsheet::writeWorkbook(ours, *rs, spreadsheet::ExportLayout::DataAndPivot);
        });
        std::printf("%lld rows x %d columns, best of %d\n", rs->recordCount(), rs->fields().count(), runs);
        std::printf("%-52s %7.3f s  (%lld bytes)\n", "libxlsxwriter alone, a plain sheet", alone,
                    QFileInfo(plain).size());
        std::printf("%-52s %7.3f s  %.2fx\n", "writer, \"Data\" (the rows alone)", data, data / alone);
        std::printf("%-52s %7.3f s  %.2fx\n", "writer, \"Pivot\" (hidden rows and a pivot table)", pivot, pivot / alone);
        std::printf("%-52s %7.3f s  %.2fx  (%lld bytes)\n", "writer, rows and \"Pivot Report\" (the export)", both,
                    both / alone, QFileInfo(ours).size());
        // The slowest layout decides. With 1.0 s for the plain sheet and 1.2, 1.5 and 2.3 s for
        // the layouts, the ratio is 2.3 and the result is FAIL; exactly 2.0 still passes.
        const double worst = std::max({data, pivot, both}) / alone;
        std::printf(worst <= 2.0 ? "PASS: at most 2 times libxlsxwriter alone\n"
                                 : "FAIL: more than 2 times libxlsxwriter alone\n");
        return worst <= 2.0 ? 0 : 1;
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
