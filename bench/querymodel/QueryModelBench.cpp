// How long the builder takes to follow an edit on a large query: the criteria
// grid renewed over 2,000 query fields, the statement assembled and coloured;
// and the colouring of a long statement on its own.
#include "querymodel/QueryModel.h"
#include "querymodel/tests/FakeBuilderWindow.h"

#include <benchmark/benchmark.h>

namespace {

// Together these give the 40 * 50 = 2,000 query fields the benchmark is named after.
constexpr int kTables = 40;
constexpr int kColumnsPerTable = 50;

QString fieldName(int table, int column)
{
    // fieldName(3, 7) gives [Table3].[Column7], the form used both as a collection key and as a
    // column name of the criteria grid.
    return QStringLiteral("[Table%1].[Column%2]").arg(table).arg(column);
}

// A loaded model with 40 tables of 50 columns, each table joined to the
// previous one, ten criteria rows, a group row, two order rows and 100
// output fields.
void buildLargeQuery(FakeBuilderWindow& w)
{
    // The model lives in shared globals, so it is cleared first, and the quote characters are set
    // before the model is loaded.
    resetKel();
    KelGlobalDeclarations& k = kel();
    k.vQuotePrefix = "[";
    k.vQuoteSuffix = "]";
    querymodel::LoadQueryModel(w);

    k.colTables = std::make_unique<core::Collection>();
    k.colQueryFields = std::make_unique<core::Collection>();
    for (int t = 0; t < kTables; ++t) {
        k.colTables->add(QStringLiteral("[Table%1]").arg(t));
        // The name serves as both value and key.
        for (int c = 0; c < kColumnsPerTable; ++c)
            k.colQueryFields->add(fieldName(t, c), fieldName(t, c));
    }
    // Starts at 1 because each row joins a table to the one before it, which makes 39 joins for 40
    // tables.
    for (int t = 1; t < kTables; ++t) {
        k.rsJoins->addNew();
        // Only the first row names the table the chain starts from. It reads [Table0] INNER JOIN
        // [Table1] ON [Table0].[Column0] = [Table1].[Column0]; later rows leave TableFrom unset.
        if (t == 1)
            k.rsJoins->setValue("TableFrom", "[Table0]");
        k.rsJoins->setValue("Join", "INNER JOIN");
        k.rsJoins->setValue("TableTo", QStringLiteral("[Table%1] ON").arg(t));
        k.rsJoins->setValue("FieldFrom", fieldName(t - 1, 0));
        k.rsJoins->setValue("Compare", "=");
        k.rsJoins->setValue("FieldTo", fieldName(t, 0));
        k.rsJoins->update();
        // Every table that enters the chain is also recorded as used, beside its join row.
        k.rsJoinTablesUsed->addNew();
        k.rsJoinTablesUsed->setValue("TableName", QStringLiteral("[Table%1]").arg(t));
        k.rsJoinTablesUsed->update();
    }
    k.rsGroupBy->addNew();
    k.rsGroupBy->setValue("FieldName", fieldName(0, 1));
    k.rsGroupBy->setValue("GroupBy", "SUM(" + fieldName(0, 1) + ")");
    k.rsGroupBy->setValue("FieldAlias", "SUMOFColumn1");
    k.rsGroupBy->setValue("OutputYes/No", "YES");
    k.rsGroupBy->update();

    // The criteria rows below are filled by field name, so the grid must have those columns before
    // the loop starts.
    querymodel::RefreshQueryModel(w);
    // Row 0 sets "= 0" on [Table0].[Column2] and the LIKE on [Table1].[Column3]. Each row moves on
    // one table, so the criteria spread over eleven tables.
    for (int r = 0; r < 10; ++r) {
        k.rsWhere->addNew();
        k.rsWhere->setValue(fieldName(r, 2), QStringLiteral("= %1").arg(r));
        k.rsWhere->setValue(fieldName(r + 1, 3), QStringLiteral("LIKE 'A%'"));
        k.rsWhere->update();
    }
    w.tablesSelected = kTables;
    // The FROM part is built by the model itself from the join rows, while the other clauses are
    // written below as finished text.
    querymodel::BuildJoinText(w);
    querymodel::BuildFromClause(w);

    QStringList output;
    for (int i = 0; i < 100; ++i)
        output << fieldName(i % kTables, i % kColumnsPerTable);
    k.sSelectClause = "SELECT " + output.join(", ");
    // Repeats as text the same ten conditions that were put in the grid: AND within a row, OR
    // between rows.
    QStringList where;
    for (int r = 0; r < 10; ++r)
        where << QStringLiteral("(%1 = %2) AND (%3 LIKE 'A%')")
                     .arg(fieldName(r, 2)).arg(r).arg(fieldName(r + 1, 3));
    k.sWhereClause = "WHERE " + where.join(" OR ");
    k.sOrderByClause = "ORDER BY " + fieldName(0, 1) + " ASC, " + fieldName(1, 1) + " DESC";
}

void BM_RebuildAssembleColour2000Fields(benchmark::State& state)
{
    FakeBuilderWindow w;
    // Built once outside the loop, so only renewing the columns and assembling the statement are
    // timed.
    buildLargeQuery(w);
    for (auto _ : state) {
        querymodel::RebuildWhereColumns(w);
        querymodel::AssembleSQLStatement(w);   // ends with the colouring spans
        benchmark::DoNotOptimize(w.sqlColouring.spans.size());
    }
    // The counters read the shared model, so they have to be taken before resetKel() clears it.
    state.counters["statement_chars"] = double(w.sqlText.size());
    state.counters["grid_columns"] = double(kel().rsWhere->fields().count());
    state.counters["grid_rows"] = double(kel().rsWhere->recordCount());
    resetKel();
}
BENCHMARK(BM_RebuildAssembleColour2000Fields)->Unit(benchmark::kMillisecond);

QString longStatement(int length)
{
    QString sql = QStringLiteral("SELECT DISTINCT [Orders].[Id] AS OrderId, SUM([Orders].[Amount]) AS "
                                 "SUMOFAmount, COUNT([Orders].[Id]) AS Orders\r\n"
                                 "FROM (([Orders] INNER JOIN [Customers] ON [Orders].[CustomerId] = "
                                 "[Customers].[Id])  LEFT OUTER JOIN [Regions] ON [Customers].[RegionId] "
                                 "= [Regions].[Id])\r\nWHERE ");
    int i = 0;
    // Stops 120 characters early to leave room for the closing part of 72. The result lands close
    // to the asked length, not exactly on it.
    while (sql.size() < length - 120) {
        sql += QStringLiteral("([Customers].[Name] LIKE 'A%%1' AND [Orders].[Amount] BETWEEN %1 AND %2) OR ")
                   .arg(i).arg(i + 10);
        ++i;
    }
    // Every repeated condition ends in OR, so this last one is needed to complete the WHERE
    // clause.
    sql += QStringLiteral("([Orders].[Id] > 0)\r\nGROUP BY [Orders].[Id]\r\nORDER BY [Orders].[Id] DESC");
    return sql;
}

void BM_ColouringSpans20000Chars(benchmark::State& state)
{
    const QString sql = longStatement(20000);
    // Declared outside the loop because the counter below reports the number from the last pass.
    qsizetype spans = 0;
    for (auto _ : state) {
        const auto colouring = querymodel::computeKeywordColouring(sql);
        spans = colouring.spans.size();
        benchmark::DoNotOptimize(spans);
    }
    state.counters["statement_chars"] = double(sql.size());
    state.counters["spans"] = double(spans);
}
BENCHMARK(BM_ColouringSpans20000Chars)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
