// How quickly the builder window answers on large table lists, through its
// real widgets on the offscreen platform: showing the window with 200 tables
// to pick, one move click with 200 tables listed, and leaving the Select
// Tables tab with 40 tables of 20 columns selected (the columns fetched from
// an SQLite file, the field lists, the joins tab and the statement).
#include "QtBenchmarkMain.h"
#include "TablesDatabase.h"
#include "builder/frmKel.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/forms/DataGrid.h"
#include "querymodel/QueryModel.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A database of tables Table0.. with the given number of columns each.
class Shop {
public:
    Shop(int tables, int columns)
    {
        m_connection = bench::makeTablesDatabase(m_dir.filePath(QStringLiteral("bench.db")), tables, columns);
        m_tables = tables;
    }

    // The shared module as the control leaves it before a showing.
    void prepare() const
    {
        resetKel();
        KelGlobalDeclarations& k = kel();
        OpenDatabaseConnection(m_connection, 0, 0, QString(), QString());
        k.sRunTimeControlCaption = QStringLiteral("Bench");
        k.bAllowTableSelection = true;
        k.bAllowJoinCreation = true;
        k.bAllowFieldSelection = true;
        k.bShowQueryResults = true;
        k.colTables = std::make_unique<core::Collection>();
        for (int t = 0; t < m_tables; ++t) {
            const QString name = QStringLiteral("[Table%1]").arg(t);
            k.colTables->add(name, name);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_connection;
    int m_tables = 0;
};

void closeWindow()
{
    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShowWith200Tables(benchmark::State& state)
{
    Shop shop(200, 5);
    for (auto _ : state) {
        state.PauseTiming();
        shop.prepare();
        state.ResumeTiming();
        frmKel* w = frmKel::instance();
        w->Show(false);
        w->repaint();   // the first screen painted
        state.PauseTiming();
        closeWindow();
        state.ResumeTiming();
    }
}
BENCHMARK(ShowWith200Tables)->Unit(benchmark::kMillisecond);

void MoveClickWith200Tables(benchmark::State& state)
{
    Shop shop(200, 5);
    shop.prepare();
    frmKel* w = frmKel::instance();
    w->Show(false);
    for (auto _ : state) {
        state.PauseTiming();
        w->lstPymTableSelection->setCurrentRow(100);
        state.ResumeTiming();
        w->cmdPymTableRight->click();
        state.PauseTiming();
        w->lstPymTableTo->setCurrentRow(0);
        w->cmdPymTableLeft->click();
        state.ResumeTiming();
    }
    closeWindow();
}
BENCHMARK(MoveClickWith200Tables)->Unit(benchmark::kMillisecond);

void LeaveSelectTablesWith40TablesOf20Columns(benchmark::State& state)
{
    Shop shop(40, 20);
    shop.prepare();
    frmKel* w = frmKel::instance();
    w->Show(false);
    w->cmdPymTableRightAll->click();
    for (auto _ : state) {
        w->TabKel->setCurrentIndex(1);
        state.PauseTiming();
        w->TabKel->setCurrentIndex(0);
        w->presenter().bTablesChanged = true;
        state.ResumeTiming();
    }
    if (w->lstPymFieldFrom->count() != 800)
        state.SkipWithError("the field list is not filled");
    closeWindow();
}
BENCHMARK(LeaveSelectTablesWith40TablesOf20Columns)->Unit(benchmark::kMillisecond);

// The group button from the criteria grid on a large query: the grid shows
// 50 lines over 2,000 query fields, and the dialog is answered at once.
void EditGroupFromTheGridWith2000FieldsAnd50CriteriaRows(benchmark::State& state)
{
    Shop shop(40, 50);
    shop.prepare();
    KelGlobalDeclarations& k = kel();
    k.bAllowTableSelection = false;
    k.bAllowGroupByOption = true;
    frmKel* w = frmKel::instance();
    w->Show(false);
    for (int i = 0; i < 50; ++i) {
        k.rsWhere->addNew();
        k.rsWhere->setValue(QStringLiteral("[Table0].[Column0]"), QStringLiteral("= '%1'").arg(i));
        k.rsWhere->setValue(QStringLiteral("[Table1].[Column1]"), QStringLiteral("> '%1'").arg(i));
        k.rsWhere->update();
    }
    querymodel::RebuildSQL(w->presenter());
    RecordingUiServices ui;
    UiServices* before = setUiServices(&ui);
    for (auto _ : state) {
        state.PauseTiming();
        w->cmdEditWhere->click();
        ui.requests.clear();
        ui.answerCancel();
        state.ResumeTiming();
        w->cmdEditGroup->click();
    }
    if (ui.requests.size() != 1 || k.rsWhere->recordCount() != 50 || k.colQueryFields->count() != 2000)
        state.SkipWithError("the dialog was not asked for or the query is not there");
    setUiServices(before);
    closeWindow();
}
BENCHMARK(EditGroupFromTheGridWith2000FieldsAnd50CriteriaRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv);
}
