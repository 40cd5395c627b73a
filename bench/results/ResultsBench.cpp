// The run button and the results grid on large results, through the real
// window on the offscreen platform, beside the data layer alone:
// - OpenInDataLayer: the recordset opened as the run opens it, nothing else;
// - RunClickToFirstPaint: the click on the run button until the results grid
//   has painted its first rows (the open, the binding, the outcome text, the
//   host's event with its clone, the first paint);
// - SortClickToRepaint: a click on Asc or Desc over a text column until the
//   grid has painted again.
// The table is bench/orders.sql's, 8 columns, at 1,000 and 100,000 rows.
// The figure to read: RunClickToFirstPaint over OpenInDataLayer at one size.
#include "QtBenchmarkMain.h"
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "savedqueries/QueryRun.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

const QString kStatement = QStringLiteral("SELECT Id, Customer, City, Amount, Qty, Ordered, Shipped, Note FROM Orders");

// The orders table at a number of rows, in a file of its own.
class Orders {
public:
    explicit Orders(int rows)
    {
        QFile f(QStringLiteral(TESSERA_ORDERS_SQL));
        f.open(QIODevice::ReadOnly);
        QString script = QString::fromUtf8(f.readAll());
        script.replace(QStringLiteral("WHERE i < 100000)"), QStringLiteral("WHERE i < %1)").arg(rows));
        const QString path = m_dir.filePath(QStringLiteral("orders.db"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path;
    }
    static Orders& of(int rows)
    {
        static std::map<int, std::unique_ptr<Orders>> made;
        auto& o = made[rows];
        if (!o)
            o = std::make_unique<Orders>(rows);
        return *o;
    }
    QString connection;

private:
    QTemporaryDir m_dir;
};

// The shared module as the control leaves it before a showing.
void prepare(const Orders& orders)
{
    resetKel();
    KelGlobalDeclarations& k = kel();
    OpenDatabaseConnection(orders.connection, 0, 0, QString(), QString());
    k.sRunTimeControlCaption = QStringLiteral("Bench");
    k.bShowQueryResults = true;
    k.bCreateQueryRecordset = true;
    k.bAllowExcelExport = true;
    k.colTables = std::make_unique<core::Collection>();
    k.colTables->add(QStringLiteral("[Orders]"), QStringLiteral("[Orders]"));
}

// The window on the Build Query tab with the statement in its SQL window.
frmKel* showReady()
{
    frmKel* w = frmKel::instance();
    w->Show(false);
    frmKelState& s = w->state();
    for (int i = 0; i < 5; ++i)
        s.TabKel.setTabEnabled(i, true);
    s.TabKel.setCurrentTab(3);
    kel().sSelectClause = QStringLiteral("SELECT [Orders].[Id]");
    s.txtSQL.setText(kStatement);
    s.cmdRunQuery.setEnabled(true);
    QApplication::processEvents();
    return w;
}

void closeWindow()
{
    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lays out what the click changed and paints the grid at once.
bool paintResults(frmKel* w)
{
    QApplication::processEvents();
    forms::DataGrid* grid = w->dgrQueryResultsGrid;
    grid->repaint();
    return grid->recordset() && grid->model()->rowCount() > 0 && grid->split(0)->isVisible();
}

void OpenInDataLayer(benchmark::State& state)
{
    Orders& orders = Orders::of(int(state.range(0)));
    prepare(orders);
    for (auto _ : state) {
        auto rs = ado::Recordset::create();
        savedqueries::openQueryResults(*rs, kStatement, kel().oActiveConnection, 0);
        benchmark::DoNotOptimize(rs->recordCount());
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
    resetKel();
}
BENCHMARK(OpenInDataLayer)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void RunClickToFirstPaint(benchmark::State& state)
{
    Orders& orders = Orders::of(int(state.range(0)));
    prepare(orders);
    frmKel* w = showReady();
    for (auto _ : state) {
        w->cmdRunQuery->click();
        if (!paintResults(w)) {
            state.SkipWithError("the grid shows no rows");
            break;
        }
        state.PauseTiming();
        // The previous results let go outside the timing, then back to the
        // Build Query tab.
        w->state().dgrQueryResults.setDataSource(nullptr);
        kel().rsQueryResults.reset();
        w->state().TabKel.setCurrentTab(3);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    closeWindow();
}
BENCHMARK(RunClickToFirstPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void SortClickToRepaint(benchmark::State& state)
{
    Orders& orders = Orders::of(int(state.range(0)));
    prepare(orders);
    frmKel* w = showReady();
    w->cmdRunQuery->click();
    paintResults(w);
    w->presenter().dgrQueryResults_HeaderClick(1);   // Customer, a text column
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        (descending ? w->cmdDesc : w->cmdAsc)->click();
        paintResults(w);
    }
    closeWindow();
}
BENCHMARK(SortClickToRepaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv);
}
