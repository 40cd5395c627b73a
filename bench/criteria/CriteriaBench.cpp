// A criterion commit with both clause writers on a criteria grid of 50 OR
// lines and 100 columns, every cell holding two conditions. The type probe
// answers at once here: the real one opens a connection per commit, which is
// the database's time, not the builder's.
#include "querymodel/QueryModel.h"

#include <benchmark/benchmark.h>

using namespace querymodel;

namespace {

constexpr int kLines = 50;
constexpr int kColumns = 100;

class FixedProbe : public FieldTypeProbe {
public:
    qint64 FieldType(const ado::ConnectionPtr&, const QString&, const QString&) override { return ado::adInteger; }
};

class BenchWindow : public BuilderWindow {
public:
    BuilderWindowMembers m;
    QString op, value1, value2;
    int andOr = 0;

    BuilderWindowMembers& members() override { return m; }
    int lstPymTableToCount() const override { return 1; }
    int lstPymFieldToCount() const override { return 0; }
    int lstPymFieldFromCount() const override { return 0; }
    int lstSelectedFieldsIndex() const override { return 0; }
    QString lstSelectedFieldsText() const override { return {}; }
    void lstSelectedFieldsClear() override {}
    void lstSelectedFieldsAddItem(const QString&) override {}
    QString lstOperandsText() const override { return op; }
    void setLstOperandsEnabled(bool) override {}
    QString cmbAvailableValues1Text() const override { return value1; }
    QString cmbAvailableValues2Text() const override { return value2; }
    void setCmbAvailableValues1Enabled(bool) override {}
    void setCmbAvailableValues2Enabled(bool) override {}
    int optQueryIndex() const override { return 0; }
    void setOptQueryIndex(int) override {}
    int optAndOrIndex() const override { return andOr; }
    bool chkDistinctTicked() const override { return false; }
    bool chkPercentTicked() const override { return false; }
    QString txtTopXText() const override { return {}; }
    void setFraQueryOptionsEnabled(bool) override {}
    void setCmdRunQueryEnabled(bool) override {}
    void setCmdFieldValuesEnabled(bool) override {}
    QString txtSQLText() const override { return {}; }
    void setTxtSQLText(const QString&) override {}
    void setTxtSQLVisible(bool) override {}
    void colorTxtSQL(const KeywordColouring&) override {}
    void setTabEnabled(int, bool) override {}
    void setTabVisible(int, bool) override {}
    int msgBox(const QString&, int, const QString&) override { return core::vbOK; }
    void setBusyPointer(bool) override {}
};

QString columnName(int c)
{
    return QStringLiteral("[Orders].[Field%1]").arg(c);
}

constexpr int kCommitColumn = 7;

// A fresh model with the full grid; `grouped` of the columns are aggregate
// aliases, so that the HAVING writer has its share. Their cells are the same
// on every line, so that the lines split into WHERE and HAVING. With
// emptyCommitColumn the committed column has no conditions yet.
void makeGrid(BenchWindow& w, int grouped, bool emptyCommitColumn = false)
{
    resetKel();
    KelGlobalDeclarations& k = kel();
    k.vQuotePrefix = "[";
    k.vQuoteSuffix = "]";
    k.sDatabaseProvider = "MS Access";
    k.sDateFormat = "mm/dd/yyyy h:mm:ss am/pm";
    LoadQueryModel(w);
    w.m.oFieldType = std::make_unique<FixedProbe>();
    w.m.bCompareOperator = true;   // spreading reaches every line

    QStringList names;
    for (int c = 0; c < kColumns; ++c) {
        if (c < kColumns - grouped) {
            names << columnName(c);
            continue;
        }
        const QString alias = QStringLiteral("SUMOFField%1").arg(c);
        names << alias;
        k.rsGroupBy->addNew();
        k.rsGroupBy->setValue("FieldName", columnName(c));
        k.rsGroupBy->setValue("GroupBy", QStringLiteral("SUM(%1)").arg(columnName(c)));
        k.rsGroupBy->setValue("FieldAlias", alias);
        k.rsGroupBy->update();
        k.rsAlias->addNew();
        k.rsAlias->setValue("FieldName", QStringLiteral("SUM(%1)").arg(columnName(c)));
        k.rsAlias->setValue("Alias", alias);
        k.rsAlias->update();
    }
    k.rsWhere = createCriteriaRecordset(names);
    openModelRecordset(*k.rsWhere);
    for (int r = 0; r < kLines; ++r) {
        k.rsWhere->addNew();
        for (int c = 0; c < kColumns; ++c) {
            if (emptyCommitColumn && c == kCommitColumn)
                continue;
            const int base = c < kColumns - grouped ? r * 1000 + c : c;
            k.rsWhere->field(c).setValue(QStringLiteral("> %1 AND < %2").arg(base).arg(base + 500));
        }
        k.rsWhere->update();
    }
}

void commitOnce(benchmark::State& state, bool orLine, qint64 criteriaCount, int grouped,
                bool emptyCommitColumn = false)
{
    BenchWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        makeGrid(w, grouped, emptyCommitColumn);
        w.m.sSelectedField = columnName(kCommitColumn);
        w.m.lCriteriaCount = criteriaCount;
        w.op = "<>";
        w.value1 = "12345";
        w.andOr = orLine ? 1 : 0;
        state.ResumeTiming();

        const core::ErrorInfo e = CommitWhereCriterion(w);
        benchmark::DoNotOptimize(kel().sWhereClause);
        benchmark::DoNotOptimize(kel().sHavingClause);
        if (e.isError())
            state.SkipWithError(e.description.toStdString().c_str());
    }
    state.counters["rows"] = double(kel().rsWhere->recordCount());
    state.counters["clause_chars"] = double(kel().sWhereClause.size() + kel().sHavingClause.size());
}

// AND: into the last line and spread over all 50.
void BM_CommitAndSpread(benchmark::State& state) { commitOnce(state, false, 1, 0); }
// OR on a field with criteria: 50 lines become 100.
void BM_CommitOrExpansion(benchmark::State& state) { commitOnce(state, true, 1, 0); }
// OR on a field without criteria: one new line.
void BM_CommitOrNewLine(benchmark::State& state) { commitOnce(state, true, 0, 0, true); }
// AND with 10 aggregate columns: 50 OR lines split into WHERE and HAVING.
void BM_CommitAndSpreadWithAggregates(benchmark::State& state) { commitOnce(state, false, 1, 10); }

// The two writers alone, as the full rebuild runs them.
void BM_WhereAndHavingCopies(benchmark::State& state)
{
    BenchWindow w;
    makeGrid(w, 0);
    for (auto _ : state) {
        BuildWhereCriteriaCopy(w);
        BuildHavingCriteriaCopy(w);
        benchmark::DoNotOptimize(kel().sWhereClause);
    }
}

} // namespace

BENCHMARK(BM_CommitAndSpread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitOrExpansion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitOrNewLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitAndSpreadWithAggregates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereAndHavingCopies)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
