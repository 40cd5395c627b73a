/*
 * Follows the model recordsets through load, reset and unload. Load leaves them open and empty
 * with fixed columns, except for the criteria grid, which stays closed until the query fields are
 * known. Reset empties the edited recordsets but keeps the joins, and unload drops the recordsets
 * except the alias table, which the next load takes up again. Each test starts on a model already
 * loaded by the fixture and reads its state through kel() and w.m.
 */
#include "ModelFixture.h"

using namespace querymodel;

namespace {

// The expected definition of one column; name, type, size and attributes must all match, at the
// same position.
struct Column {
    const char* name;
    ado::DataType type;
    qint64 size;
    int attributes;
};

// A failed ASSERT returns only from this helper, so the caller still goes on to check the next
// recordsets.
void expectColumns(const char* which, const ado::RecordsetPtr& rs, const QList<Column>& expected)
{
    ASSERT_TRUE(rs) << which;
    // Checked before the loop, which reads as many fields as are expected and would otherwise run
    // past the last one.
    ASSERT_EQ(rs->fields().count(), expected.size()) << which;
    for (int i = 0; i < expected.size(); ++i) {
        const ado::Field f = rs->fields().item(i);
        EXPECT_EQ(f.name(), QString::fromUtf8(expected[i].name)) << which << " column " << i;
        EXPECT_EQ(f.type(), expected[i].type) << which << " " << expected[i].name;
        EXPECT_EQ(f.definedSize(), expected[i].size) << which << " " << expected[i].name;
        EXPECT_EQ(f.attributes(), expected[i].attributes) << which << " " << expected[i].name;
    }
    EXPECT_EQ(rs->state(), ado::adStateOpen) << which;
    EXPECT_EQ(rs->recordCount(), 0) << which;
}

constexpr auto T = ado::adVarChar;
constexpr auto B = ado::adBoolean;

} // namespace

using ModelLifeCycle = ModelFixture;

TEST_F(ModelLifeCycle, LoadMakesEveryRecordsetWithItsColumnsInOrder)
{
    const KelGlobalDeclarations& k = kel();
    expectColumns("rsGroupBy", k.rsGroupBy,
                  {{"FieldName", T, 8000, -1}, {"GroupBy", T, 8000, -1},
                   {"FieldAlias", T, 8000, -1}, {"OutputYes/No", T, 3, -1}});
    expectColumns("rsOrderBy", k.rsOrderBy,
                  {{"FieldName", T, 8000, -1}, {"OrderBy", T, 8000, -1}, {"Field", T, 8000, -1}});
    expectColumns("rsCalcFields", k.rsCalcFields,
                  {{"CalcField", T, 8000, -1}, {"Alias", T, 8000, -1}, {"OutputYes/No", T, 3, -1}});
    expectColumns("rsAlias", k.rsAlias,
                  {{"FieldName", T, 8000, -1}, {"Alias", T, 8000, -1}, {"RecordsetType", T, 8000, -1}});
    expectColumns("rsJoinTable", k.rsJoinTable, {{"TableName", T, 8000, -1}, {"Visable", B, 0, -1}});
    expectColumns("rsJoinPairFields", w.m.rsJoinPairFields,
                  {{"TableName", T, 8000, -1}, {"FieldName", T, 8000, -1}, {"Visable", B, 0, -1}});
    expectColumns("rsJoinTablesUsed", k.rsJoinTablesUsed,
                  {{"TableName", T, 8000, -1}, {"Visable", B, 0, -1}});
    // The joins expect other attributes than the rest, 32 instead of -1. Their unwritten cells
    // also read as Null, while those of the group and order rows read as empty text.
    expectColumns("rsJoins", k.rsJoins,
                  {{"TableFrom", T, 8000, 32}, {"Join", T, 8000, 32}, {"TableTo", T, 8000, 32},
                   {"FieldFrom", T, 8000, 32}, {"Compare", T, 2, 32}, {"FieldTo", T, 8000, 32}});
}

TEST_F(ModelLifeCycle, CriteriaGridIsClosedAndWithoutColumnsUntilTheFieldsAreKnown)
{
    const KelGlobalDeclarations& k = kel();
    ASSERT_TRUE(k.rsWhere);
    EXPECT_EQ(k.rsWhere->fields().count(), 0);
    EXPECT_EQ(k.rsWhere->state(), ado::adStateClosed);
    // -1 sets a recordset that cannot be counted apart from an open one without rows, which gives
    // 0.
    EXPECT_EQ(rowCount(k.rsWhere), -1);   // counting fails; callers skip it
    ASSERT_TRUE(k.rsHaving);
    EXPECT_EQ(k.rsHaving->fields().count(), 0);
}

TEST_F(ModelLifeCycle, OperatorTokensInScanOrder)
{
    ASSERT_TRUE(w.m.colOperators);
    // Compared as a list, so the order counts as well as the content: LIKE has to come before NOT
    // LIKE, and = before >=.
    EXPECT_EQ(w.m.colOperators->toStringList(),
              QStringList({"=", ">", "<", ">=", "<=", "<>", "LIKE", "NOT LIKE", "IS NULL",
                           "IS NOT NULL", "BETWEEN"}));
}

TEST_F(ModelLifeCycle, UnsetCellsReadAsEmptyTextExceptInTheGridsAndJoins)
{
    KelGlobalDeclarations& k = kel();
    addRow(k.rsGroupBy, {{"FieldName", "[T].[A]"}, {"GroupBy", "[T].[A]"}});
    addRow(k.rsOrderBy, {{"FieldName", "[T].[A]"}});
    addRow(k.rsJoins, {{"Join", "INNER JOIN"}});
    k.rsGroupBy->moveFirst();
    k.rsOrderBy->moveFirst();
    k.rsJoins->moveFirst();
    // Null is tested separately, because comparing texts alone might not tell it from an empty
    // cell.
    EXPECT_FALSE(k.rsGroupBy->value("FieldAlias").isNull());
    EXPECT_EQ(k.rsGroupBy->value("FieldAlias").toString(), QString());
    EXPECT_FALSE(k.rsOrderBy->value("Field").isNull());
    EXPECT_EQ(k.rsOrderBy->value("Field").toString(), QString());
    EXPECT_TRUE(k.rsJoins->value("TableFrom").isNull());
}

// Fills every part of the model, unloads it and loads again. Everything but the alias table has to
// be gone in between, and the alias table must come back as the same object with its row.
TEST_F(ModelLifeCycle, AliasTableKeepsItsRowsIntoTheNextOpening)
{
    KelGlobalDeclarations& k = kel();
    addRow(k.rsAlias, {{"FieldName", "SUM([T].[A])"}, {"Alias", "SUMOFA"}, {"RecordsetType", "rsGroupBy"}});
    addRow(k.rsGroupBy, {{"FieldName", "[T].[A]"}});
    setQueryFields({"[T].[A]"});
    setTables({"[T]"});
    // Each clause gets some text, so finding it empty after the unload proves that it was cleared.
    k.sSelectClause = "SELECT *";
    k.sFromClause = "FROM [T]";
    k.sWhereClause = "WHERE x";
    k.sGroupByClause = "GROUP BY x";
    k.sHavingClause = "HAVING x";
    k.sOrderByClause = "ORDER BY x";
    k.sCurrentSQL = "SELECT *";
    w.m.sJoinText = "([A] INNER JOIN [B] ON x = y)";
    w.m.bCompareOperator = true;
    w.m.lCriteriaCount = 3;
    // A second reference to the recordset, so the later comparisons show that it is the same
    // object and not a new one with equal content.
    const ado::RecordsetPtr alias = k.rsAlias;

    UnloadQueryModel(w);

    EXPECT_FALSE(k.rsGroupBy);
    EXPECT_FALSE(k.rsOrderBy);
    EXPECT_FALSE(k.rsCalcFields);
    EXPECT_FALSE(k.rsJoins);
    EXPECT_FALSE(k.rsJoinTable);
    EXPECT_FALSE(k.rsJoinTablesUsed);
    EXPECT_FALSE(k.rsWhere);
    EXPECT_FALSE(k.rsHaving);
    EXPECT_FALSE(k.rsCriteriaClone);
    EXPECT_FALSE(w.m.rsJoinPairFields);
    EXPECT_FALSE(w.m.colOperators);
    EXPECT_FALSE(k.colQueryFields);
    EXPECT_FALSE(k.colTables);
    // The list holds pointers to the strings, so the loop checks the members themselves and not
    // copies of them.
    for (const QString* s : {&k.sSelectClause, &k.sFromClause, &k.sWhereClause, &k.sGroupByClause,
                             &k.sHavingClause, &k.sOrderByClause, &k.sCurrentSQL})
        EXPECT_EQ(*s, QString());
    EXPECT_EQ(w.m.sJoinText, QString());
    EXPECT_FALSE(w.m.bCompareOperator);
    EXPECT_EQ(w.m.lCriteriaCount, 0);

    ASSERT_EQ(k.rsAlias, alias);
    EXPECT_EQ(k.rsAlias->state(), ado::adStateOpen);

    LoadQueryModel(w);
    EXPECT_EQ(k.rsAlias, alias);
    EXPECT_EQ(k.rsAlias->fields().count(), 3);   // not appended a second time
    EXPECT_EQ(column(k.rsAlias, "Alias"), QStringList({"SUMOFA"}));
    // The group recordset had a row before the unload; it is empty now because load made a new
    // one.
    EXPECT_EQ(k.rsGroupBy->recordCount(), 0);
}

// Joins and criteria are treated differently from each other here: the three join rows survive,
// while the criteria rows go and the Having grid ends up closed.
TEST_F(ModelLifeCycle, ResetEmptiesTheEditedRecordsetsAndClosesHaving)
{
    KelGlobalDeclarations& k = kel();
    setQueryFields({"[T].[A]"});
    // Gives the criteria grid its columns from the query fields; before this it has no [T].[A]
    // column to write to.
    RefreshQueryModel(w);
    // Three rows in each recordset, so deleting only the current row would not be enough.
    for (int i = 0; i < 3; ++i) {
        addRow(k.rsWhere, {{"[T].[A]", "= 1"}});
        addRow(k.rsGroupBy, {{"FieldName", "[T].[A]"}});
        addRow(k.rsOrderBy, {{"FieldName", "[T].[A]"}});
        addRow(k.rsCalcFields, {{"CalcField", "[T].[A]*2"}});
        addRow(k.rsAlias, {{"Alias", "X"}});
        addRow(k.rsJoins, {{"TableTo", "[B] ON"}});
    }
    ResetQueryModel(w);
    for (const auto& rs : {k.rsWhere, k.rsGroupBy, k.rsOrderBy, k.rsCalcFields, k.rsAlias})
        EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(k.rsJoins->recordCount(), 3);   // joins belong to their own reset
    EXPECT_EQ(k.rsHaving->state(), ado::adStateClosed);
}

// Unload must cope with a closed recordset, with a missing one and, on the second call, with
// nearly everything gone already.
TEST_F(ModelLifeCycle, UnloadingTwiceOrWithRecordsetsClosedFailsNothing)
{
    kel().rsJoins->close();
    kel().rsWhere.reset();
    UnloadQueryModel(w);
    UnloadQueryModel(w);
    EXPECT_FALSE(kel().rsJoins);
    // The alias table outlives the second unload as well.
    EXPECT_TRUE(kel().rsAlias);
}
