// Times the writing of a workbook of query results, side by side with
// libxlsxwriter alone writing the same rows as a plain sheet, in one run.
//   spreadsheet_bench CONNECTION STATEMENT [RUNS]
// Prints the best time of each, in seconds, and the ratios.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"
#include "platform/spreadsheet/Workbook.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The rows as a plain sheet: the same cells the writer makes, and nothing more.
void plainSheet(const QString& path, const QString& tmpdir, const ado::Recordset& rs)
{
    const QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Query Results");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    const int columns = rs.fields().count();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), rs.fields().item(c).name().toUtf8().constData(), nullptr);
    const qint64 rows = rs.visibleRowCount();
    for (qint64 r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const core::Variant v = rs.valueAt(r, c);
            if (!v.hasValue())
                continue;
            const QVariant& q = v.qvariant();
            const lxw_row_t row = lxw_row_t(r + 1);
            switch (q.typeId()) {
            case QMetaType::Bool:
                worksheet_write_boolean(ws, row, lxw_col_t(c), q.toBool(), nullptr);
                break;
            case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Double:
                worksheet_write_number(ws, row, lxw_col_t(c), q.toDouble(), nullptr);
                break;
            case QMetaType::QDateTime: {
                const QDateTime d = q.toDateTime();
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), double(d.time().second())};
                worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, date);
                break;
            }
            default: {
                const QString s = q.toString();
                if (!s.isEmpty())
                    worksheet_write_string(ws, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
            }
            }
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
}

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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: spreadsheet_bench CONNECTION STATEMENT [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    try {
        ado::ConnectionPtr c = ado::Connection::create();
        c->open(QString::fromLocal8Bit(argv[1]));
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->setCursorLocation(ado::adUseClient);
        rs->open(QString::fromLocal8Bit(argv[2]), c, ado::adOpenStatic, ado::adLockReadOnly);

        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.xlsx");
        const QString ours = dir.filePath("Query Results.xlsx");
        auto fresh = [](const QString& p) { QFile::remove(p); };
        const double alone = best(runs, [&] { fresh(plain); plainSheet(plain, dir.path(), *rs); });
        const double data = best(runs, [&] { fresh(ours); spreadsheet::writeWorkbook(ours, *rs, spreadsheet::ExportLayout::Data); });
        const double pivot = best(runs, [&] { fresh(ours); spreadsheet::writeWorkbook(ours, *rs, spreadsheet::ExportLayout::Pivot); });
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
        const double worst = std::max({data, pivot, both}) / alone;
        std::printf(worst <= 2.0 ? "PASS: at most 2 times libxlsxwriter alone\n"
                                 : "FAIL: more than 2 times libxlsxwriter alone\n");
        return worst <= 2.0 ? 0 : 1;
    } catch (const core::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
