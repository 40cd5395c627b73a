// How long a large query takes to save and to open again: 40 tables of 50
// columns (2,000 query fields, an alias and a calculated field: 2,002
// criteria columns), ten OR lines, a 40-table join chain, a group, two
// orders and 100 output fields. The open is timed from its start to the rebuilt
// statement, the reconnect to an SQLite file included.
#include "QtBenchmarkMain.h"
#include "TablesDatabase.h"
#include "builder/frmKelPresenter.h"
#include "builder/UiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "querymodel/QueryModel.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The fixed criteria, join and alias rows in compose() reach up to [Table10] and [Column4], so
// kTables must stay at 11 or more and kColumnsPerTable at 5 or more for those names to exist.
constexpr int kTables = 40;
constexpr int kColumnsPerTable = 50;

class NoWindow : public frmKelView {
public:
    void requestClose() override {}
};

// Answers every Save dialog with one path.
class SaveAs : public UiServices {
public:
    // Puts itself in as the current UI services for its own lifetime and keeps the one it
    // displaced. Objects of this class must end in reverse order of creation, or a destructor
    // would put back the wrong services.
    explicit SaveAs(QString path) : m_path(std::move(path)) { m_previous = setUiServices(this); }
    ~SaveAs() override { setUiServices(m_previous); }
    bool showDialog(EditingDialog, QWidget*) override { return false; }
    // The request is ignored, so each file dialog raised while this object lives gets m_path,
    // whatever it asks for.
    std::optional<QString> showFileDialog(const FileDialogRequest&, QWidget*) override { return m_path; }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, QWidget*) override
    {
        return std::nullopt;
    }

private:
    QString m_path;
    UiServices* m_previous = nullptr;
};

QString fieldName(int table, int column)
{
    return QStringLiteral("[Table%1].[Column%2]").arg(table).arg(column);
}

// Appends one row. Fields not listed are left untouched by setValue, and the closing update() ends
// the addNew().
void addRow(const ado::RecordsetPtr& rs, const QList<std::pair<QString, core::Variant>>& values)
{
    rs->addNew();
    for (const auto& [name, value] : values)
        rs->setValue(name, value);
    rs->update();
}

struct LargeQuery {
    // The key file is pointed into the temporary directory, so a run neither needs nor leaves one
    // elsewhere. The variable is set before compose() can run, because that is a separate call on
    // the finished object.
    LargeQuery()
    {
        connection = bench::makeTablesDatabase(dir.filePath(QStringLiteral("bench.db")), kTables, kColumnsPerTable);
        path = dir.filePath(QStringLiteral("Large.orv"));
        qputenv("TESSERA_SECRET_KEY_FILE", QFile::encodeName(dir.filePath(QStringLiteral("secret.key"))));
    }

    // The query composed in a loaded window.
    std::unique_ptr<frmKelPresenter> compose()
    {
        // The global state is reset first because everything below writes into kel(), and an
        // earlier benchmark may have filled it.
        resetKel();
        KelGlobalDeclarations& k = kel();
        OpenDatabaseConnection(connection, 15, 30, QStringLiteral("someone"), QStringLiteral("secret"));
        auto p = std::make_unique<frmKelPresenter>(window);
        querymodel::LoadQueryModel(*p);
        k.colTables = std::make_unique<core::Collection>();
        k.colQueryFields = std::make_unique<core::Collection>();
        for (int t = 0; t < kTables; ++t) {
            k.colTables->add(QStringLiteral("[Table%1]").arg(t));
            p->state().lstPymTableTo.addItem(QStringLiteral("[Table%1]").arg(t));
            for (int c = 0; c < kColumnsPerTable; ++c)
                k.colQueryFields->add(fieldName(t, c), fieldName(t, c));
        }
        // Makes 39 joins for 40 tables. Only the first row names a starting table; the later ones
        // leave TableFrom null and continue the chain. For t = 2 the row joins [Table2] on
        // [Table1].[Column0] = [Table2].[Column0].
        for (int t = 1; t < kTables; ++t) {
            addRow(k.rsJoins, {{"TableFrom", t == 1 ? core::Variant("[Table0]") : core::Variant::null()},
                               {"Join", "INNER JOIN"}, {"TableTo", QStringLiteral("[Table%1] ON").arg(t)},
                               {"FieldFrom", fieldName(t - 1, 0)}, {"Compare", "="}, {"FieldTo", fieldName(t, 0)}});
            addRow(k.rsJoinTablesUsed, {{"TableName", QStringLiteral("[Table%1]").arg(t)}, {"Visable", true}});
        }
        addRow(k.rsAlias, {{"FieldName", fieldName(0, 4)}, {"Alias", "Fourth"}, {"RecordsetType", "Field"}});
        addRow(k.rsGroupBy, {{"FieldName", fieldName(0, 1)}, {"GroupBy", "SUM(" + fieldName(0, 1) + ")"},
                             {"FieldAlias", "SUMOFColumn1"}, {"OutputYes/No", "YES"}});
        addRow(k.rsOrderBy, {{"FieldName", fieldName(0, 1)}, {"OrderBy", fieldName(0, 1) + " ASC"},
                             {"Field", fieldName(0, 1)}});
        addRow(k.rsOrderBy, {{"FieldName", fieldName(1, 1)}, {"OrderBy", fieldName(1, 1) + " DESC"},
                             {"Field", fieldName(1, 1)}});
        addRow(k.rsCalcFields, {{"CalcField", fieldName(2, 2) + " * 2"}, {"Alias", "Twice"}, {"OutputYes/No", "YES"}});
        // Comes after the alias and the calculated field are in, and before the criteria rows
        // below, which address the columns of rsWhere by field name.
        querymodel::RefreshQueryModel(*p);
        // Each row holds two conditions on neighbouring tables and is one OR line. For r = 9 they
        // are [Table9].[Column2] = 9 and [Table10].[Column3] LIKE 'A%'.
        for (int r = 0; r < 10; ++r)
            addRow(k.rsWhere, {{fieldName(r, 2), QStringLiteral("= %1").arg(r)},
                               {fieldName(r + 1, 3), QStringLiteral("LIKE 'A%'")}});
        // Table and column advance together, so i = 45 gives [Table5].[Column45]. A pair would
        // first repeat at i = 200, the least common multiple of 40 and 50, so the 100 fields are
        // all different.
        for (int i = 0; i < 100; ++i)
            p->state().lstPymFieldTo.addItem(fieldName(i % kTables, i % kColumnsPerTable));
        // The output fields are rebuilt from the list just filled, before the statement is built.
        p->RebuildOutputFields();
        querymodel::RebuildSQL(*p);
        return p;
    }

    // Declared first so that it is destroyed last: the database and the saved query lie inside it.
    QTemporaryDir dir;
    QString connection;
    QString path;
    NoWindow window;
};

// The query is composed once, outside the timed loop, and each pass saves it to the same path. The
// presenter refers to q.window, so q must outlive it.
void BM_SaveLargeQuery(benchmark::State& state)
{
    LargeQuery q;
    auto p = q.compose();
    SaveAs answer(q.path);
    for (auto _ : state)
        if (!p->cmdSaveQuery_Click())
            state.SkipWithError("the save failed");
    // Read before resetKel() below, since the column count comes from the global criteria
    // recordset.
    state.counters["criteria_columns"] = double(kel().rsWhere->fields().count());
    state.counters["main_kb"] = double(QFileInfo(q.path).size()) / 1024;
    p.reset();
    resetKel();
}
BENCHMARK(BM_SaveLargeQuery)->Unit(benchmark::kMillisecond);

// Saves one query, then opens it afresh in each pass. The inner block ends the composing presenter
// and the dialog answers before the loop starts, and only the column count is carried over to
// check the opened query against.
void BM_OpenLargeQuery(benchmark::State& state)
{
    LargeQuery q;
    int criteriaColumns = 0;
    {
        auto p = q.compose();
        SaveAs answer(q.path);
        p->cmdSaveQuery_Click();
        criteriaColumns = kel().rsWhere->fields().count();
    }
    qint64 statementChars = 0;
    bool failed = false;
    for (auto _ : state) {
        // Resetting the globals and building a new window model are kept out of the measurement.
        // The open request is set again in each pass, after the reset.
        state.PauseTiming();
        resetKel();
        kel().bOpenQuery = true;
        kel().sQueryName = q.path;
        auto p = std::make_unique<frmKelPresenter>(q.window);
        querymodel::LoadQueryModel(*p);
        state.ResumeTiming();
        p->LoadSavedQuery();
        querymodel::RebuildSQL(*p);
        statementChars = p->state().txtSQL.text().size();
        state.PauseTiming();
        // Checked with the clock stopped: the path must be set, the criteria columns must match
        // those saved and the connection must be open. A failure is only remembered here and
        // reported after the loop.
        if (p->sQueryPath.isEmpty() || kel().rsWhere->fields().count() != criteriaColumns
            || kel().activeConnection().state() != ado::adStateOpen)
            failed = true;
        p.reset();
        // The clock must run again at the end of a pass, because the next pass, or the end of the
        // loop, stops it.
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError("the open failed");
    state.counters["statement_chars"] = double(statementChars);
    resetKel();
}
BENCHMARK(BM_OpenLargeQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runQtBenchmarks(argc, argv);
}
