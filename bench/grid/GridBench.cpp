// The data grid from binding to the first screen painted, over 1,000 and
// over 100,000 rows of 20 columns: the figure must not grow with the rows.
// Runs offscreen unless a display is asked for.
#include "QtBenchmarkMain.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <map>

namespace {

constexpr int kColumns = 20;

// Recordsets are made once per size: the figure is the grid's, not the data layer's.
const ado::RecordsetPtr& rows(int n)
{
    static std::map<int, ado::RecordsetPtr> made;
    ado::RecordsetPtr& rs = made[n];
    if (rs)
        return rs;
    rs = ado::Recordset::create();
    for (int c = 0; c < kColumns; ++c) {
        if (c % 4 == 1)
            rs->fields().append(QStringLiteral("Amount%1").arg(c), ado::adDouble, 0, ado::adFldIsNullable);
        else
            rs->fields().append(QStringLiteral("Column%1").arg(c), ado::adVarChar, 40, ado::adFldIsNullable);
    }
    rs->open();
    for (int r = 0; r < n; ++r) {
        rs->addNew();
        for (int c = 0; c < kColumns; ++c) {
            if (c % 4 == 1)
                rs->field(c).setValue(r * 1.25 + c);
            else
                rs->field(c).setValue(QStringLiteral("Row %1 cell %2").arg(r).arg(c));
        }
    }
    rs->moveFirst();
    return rs;
}

struct ShownGrid {
    forms::DataGrid grid;
    ShownGrid(int splits)
    {
        grid.resize(660, 300);
        for (int i = 1; i < splits; ++i)
            grid.addSplit();
        grid.show();
        QApplication::processEvents();
    }
};

// Bind, then paint the whole window at once, as the first showing does.
void BM_BindAndPaintFirstScreen(benchmark::State& state)
{
    const ado::RecordsetPtr& rs = rows(int(state.range(0)));
    ShownGrid shown(int(state.range(1)));
    for (auto _ : state) {
        shown.grid.bind(rs);
        shown.grid.repaint();
        state.PauseTiming();
        shown.grid.unbind();
        shown.grid.repaint();
        state.ResumeTiming();
    }
    shown.grid.bind(rs);
    if (shown.grid.model()->rowCount() != state.range(0) || shown.grid.model()->columnCount() != kColumns)
        state.SkipWithError("the grid does not show the rows");
    state.counters["rows"] = double(state.range(0));
}

// A recordset replaced by code under a bound grid: bound again and repainted.
void BM_RebindAndPaint(benchmark::State& state)
{
    const ado::RecordsetPtr& rs = rows(int(state.range(0)));
    ShownGrid shown(1);
    shown.grid.bind(rs);
    for (auto _ : state) {
        shown.grid.bind(rs);
        shown.grid.repaint();
    }
}

// Scrolling down one screen: the paint of a screen of cells read from the recordset.
void BM_PageDown(benchmark::State& state)
{
    const ado::RecordsetPtr& rs = rows(int(state.range(0)));
    ShownGrid shown(1);
    shown.grid.bind(rs);
    QTableView* pane = shown.grid.split(0);
    const int rowsPerPage = std::max(1, pane->viewport()->height() / shown.grid.rowHeight());
    int row = 0;
    for (auto _ : state) {
        row = (row + rowsPerPage) % int(state.range(0));
        pane->scrollTo(shown.grid.model()->index(row, 0), QAbstractItemView::PositionAtTop);
        shown.grid.repaint();
    }
}

} // namespace

BENCHMARK(BM_BindAndPaintFirstScreen)->Args({1000, 1})->Args({100000, 1})->Args({1000, 2})->Args({100000, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebindAndPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDown)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The offscreen platform says on every showing that it cannot pass size hints on.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    return bench::runQtBenchmarks(argc, argv);
}
