// Times the builder window's export from the click on the export button to
// the workbook handed to the desktop (a handler in its place), side by side
// with libxlsxwriter alone writing the same rows as a plain sheet, in one run.
//   export_bench CONNECTION STATEMENT [RUNS]
// Prints the best time of each, in seconds, and the ratio; fails above 3 s or
// above twice libxlsxwriter alone.
#include "bench/spreadsheet/PlainSheet.h"
#include "builder/frmKelPresenter.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/ado/Connection.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "platform/shell/ShellExecute.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Measures the export through the presenter itself, with no window: this view satisfies the
// presenter and ignores its request to close. Handlers for message boxes and opened links stand in
// for the desktop and report back through local variables. The export runs come first; then a
// second connection opens the same statement and its rows are written by the plain writer for
// comparison.
class NoWindow : public frmKelView {
public:
    void requestClose() override {}
};

// The smallest time is the one least disturbed by other load. The huge start value gives way to
// the first run, so runs must be at least 1, as main ensures.
double best(int runs, const std::function<double()>& f)
{
    double out = 1e300;
    for (int i = 0; i < runs; ++i)
        out = std::min(out, f());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_bench CONNECTION STATEMENT [RUNS]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const QString sql = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    try {
        const core::Collection errors = OpenDatabaseConnection(connection, 15, 30, QString(), QString());
        if (errors.count() != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(errors.item(1).toString()));
            return 1;
        }
        // The click takes no arguments, so the statement goes through the shared kel().
        kel().sCurrentSQL = sql;
        QString failure;
        // Answers at once so that no dialog can block the run, and keeps the text, which the timed
        // lambda turns into an exception.
        core::setMsgBoxHandler([&](const core::MsgBoxRequest& r) {
            failure = r.prompt;
            return core::vbOK;
        });
        QElapsedTimer clock;
        double handedAt = 0;
        QString handed;
        shell::setOpenLinkHandler([&](const QUrl& url) {
            // The time is taken at the hand-over, so anything the click does afterwards is not
            // counted.
            handedAt = clock.nsecsElapsed() / 1e9;
            handed = url.toLocalFile();
            return true;
        });
        NoWindow view;
        frmKelPresenter window(view);
        const double export_ = best(runs, [&] {
            clock.start();
            window.cmdExcel_Click();
            if (!failure.isEmpty())
                throw core::RuntimeError(1, failure);
            QDir(QFileInfo(handed).absolutePath()).removeRecursively();
            return handedAt;
        });

        ado::ConnectionPtr c = ado::Connection::create();
        c->open(connection);
        // Executed before the clock starts, so running the statement is not part of the baseline.
        ado::RecordsetPtr rs = c->execute(sql);
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.xlsx");
        const double alone = best(runs, [&] {
            QFile::remove(plain);
            QElapsedTimer t;
            t.start();
            benchsheet::plainSheet(plain, dir.path(), *rs);
            return t.nsecsElapsed() / 1e9;
        });

        std::printf("%lld rows x %d columns, best of %d\n", rs->recordCount(), rs->fields().count(), runs);
        std::printf("%-58s %7.3f s\n", "libxlsxwriter alone, a plain sheet of the open rows", alone);
        std::printf("%-58s %7.3f s  %.2fx\n", "export: click to the workbook handed to the desktop", export_,
                    export_ / alone);
        // With 1.2 s alone the export may take up to 2.4 s; with 2 s alone the 3 s bound decides
        // instead.
        const bool pass = export_ < 3.0 && export_ <= 2.0 * alone;
        std::printf(pass ? "PASS: under 3 s and at most 2 times libxlsxwriter alone\n"
                         : "FAIL: 3 s or more, or more than 2 times libxlsxwriter alone\n");
        return pass ? 0 : 1;
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
