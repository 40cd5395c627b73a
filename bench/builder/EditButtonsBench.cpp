// How quickly the Build Query tab's editing buttons answer on a large query:
// the reset over 2,000 query fields and 50 criteria rows, and each editing
// button's rebuilds around its dialog (the dialog answered at once, so only
// the window's own work is timed). The window is the headless presenter over
// an SQLite file of 40 tables of 50 columns; each run checks what it timed.
#include "QtBenchmarkMain.h"
#include "TablesDatabase.h"
#include "builder/frmKelPresenter.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/tests/MsgBoxRecorder.h"
#include "querymodel/QueryModel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTables = 40;
constexpr int kColumns = 50;
constexpr int kCriteriaRows = 50;

class View : public frmKelView {
public:
    void requestClose() override {}
};

void addRow(const ado::RecordsetPtr& rs, std::initializer_list<std::pair<const char*, QString>> cells)
{
    rs->addNew();
    for (const auto& [name, value] : cells)
        rs->setValue(QString::fromUtf8(name), value);
    rs->update();
}

// The window loaded on the Build Query tab over 2,000 query fields.
class LargeQuery {
public:
    LargeQuery()
    {
        const QString connection =
            bench::makeTablesDatabase(m_dir.filePath(QStringLiteral("bench.db")), kTables, kColumns);

        resetKel();
        KelGlobalDeclarations& k = kel();
        OpenDatabaseConnection(connection, 0, 0, QString(), QString());
        k.sRunTimeControlCaption = QStringLiteral("Bench");
        k.bAllowTableSelection = false;
        k.bAllowGroupByOption = true;
        k.bAllowOrderByOption = true;
        k.bAllowFieldSelection = true;
        k.colTables = std::make_unique<core::Collection>();
        for (int t = 0; t < kTables; ++t)
            k.colTables->add(QStringLiteral("[Table%1]").arg(t));
        window = std::make_unique<frmKelPresenter>(view);
        window->Form_Load();
    }
    ~LargeQuery()
    {
        window.reset();
        resetKel();
    }

    int queryFields() const { return kel().colQueryFields ? kel().colQueryFields->count() : 0; }

    // Criteria, a grouping, an ordering and a calculated field, as a person
    // leaves them before pressing a button.
    void fill()
    {
        KelGlobalDeclarations& k = kel();
        for (int i = 0; i < kCriteriaRows; ++i)
            addRow(k.rsWhere, {{"[Table0].[Column0]", QStringLiteral("= '%1'").arg(i)},
                               {"[Table1].[Column1]", QStringLiteral("> '%1'").arg(i)}});
        addRow(k.rsGroupBy, {{"FieldName", "[Table2].[Column2]"}, {"GroupBy", "[Table2].[Column2]"},
                             {"OutputYes/No", "YES"}});
        addRow(k.rsOrderBy, {{"FieldName", "[Table2].[Column2]"}, {"OrderBy", "[Table2].[Column2] DESC"}});
        addRow(k.rsCalcFields, {{"CalcField", "[Table4].[Column4] & 'x'"}, {"Alias", "Marked"},
                                {"OutputYes/No", "YES"}});
        addRow(k.rsAlias, {{"Alias", "Marked"}, {"FieldName", "[Table4].[Column4] & 'x'"},
                           {"RecordsetType", "rsCalcFields"}});
        querymodel::RebuildWhereColumns(*window);
        querymodel::RebuildSQL(*window);
    }

    QTemporaryDir m_dir;
    View view;
    std::unique_ptr<frmKelPresenter> window;
};

// Made at the first use, gone before the application object.
std::unique_ptr<LargeQuery> g_query;

LargeQuery& query()
{
    if (!g_query)
        g_query = std::make_unique<LargeQuery>();
    return *g_query;
}

void ResetWith2000FieldsAnd50CriteriaRows(benchmark::State& state)
{
    LargeQuery& q = query();
    MsgBoxRecorder boxes;
    boxes.answer = core::vbYes;
    if (q.queryFields() != kTables * kColumns)
        state.SkipWithError("the query fields are not all there");
    for (auto _ : state) {
        state.PauseTiming();
        q.fill();
        if (kel().rsWhere->recordCount() != kCriteriaRows)
            state.SkipWithError("the criteria rows are not there");
        state.ResumeTiming();
        q.window->cmdResetSQL_Click();
        state.PauseTiming();
        if (kel().rsWhere->recordCount() != 0 || kel().sWhereClause.size() != 0)
            state.SkipWithError("the reset left criteria");
        state.ResumeTiming();
    }
}
BENCHMARK(ResetWith2000FieldsAnd50CriteriaRows)->Unit(benchmark::kMillisecond);

// One of the field-order buttons, the dialog cancelled: both SQL views and
// the full rebuild between them.
void EditButton(benchmark::State& state, void (frmKelPresenter::*button)())
{
    LargeQuery& q = query();
    q.fill();
    RecordingUiServices ui;
    for (auto _ : state) {
        state.PauseTiming();
        ui.requests.clear();
        ui.answerCancel();
        state.ResumeTiming();
        (q.window.get()->*button)();
    }
    if (ui.requests.size() != 1 || !q.window->state().txtSQL.text().contains(QLatin1String("ORDER BY [Table2].[Column2] DESC")))
        state.SkipWithError("the dialog was not shown or the statement not rebuilt");
    querymodel::ResetQueryModel(*q.window);
}
BENCHMARK_CAPTURE(EditButton, EditGroup, &frmKelPresenter::cmdEditGroup_Click)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditButton, EditOrder, &frmKelPresenter::cmdEditOrder_Click)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditButton, EditCalcField, &frmKelPresenter::cmdEditCalcField_Click)
    ->Unit(benchmark::kMillisecond);

// A new calculated field confirmed: its criteria column, SELECT, the field
// list and the statement.
void NewCalculatedField(benchmark::State& state)
{
    LargeQuery& q = query();
    q.fill();
    RecordingUiServices ui;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString alias = QStringLiteral("Calc%1").arg(++n);
        ui.answerOk([alias] {
            addRow(kel().rsCalcFields, {{"CalcField", "[Table5].[Column5] & 'y'"}, {"Alias", alias},
                                        {"OutputYes/No", "YES"}});
        });
        state.ResumeTiming();
        q.window->cmdCalcField_Click();
        state.PauseTiming();
        if (kel().rsWhere->fields().indexOf(alias) < 0)
            state.SkipWithError("the new field has no criteria column");
        state.ResumeTiming();
    }
    querymodel::ResetQueryModel(*q.window);
}
BENCHMARK(NewCalculatedField)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv, [] {
        g_query.reset();
    });
}
