#pragma once

#include "control/KelGlobalDeclarations.h"
#include "querymodel/BuilderWindow.h"
#include "platform/core/ErrorInfo.h"

#include <QList>
#include <QString>

// The query model's procedures. Each works on the shared model in kel() and
// reads or sets what it needs of the builder window through the interface.
// None of them throws: failing steps are skipped as each procedure's comment says.
namespace querymodel {

// ---- Life cycle (ModelRecordsets.cpp) ----
// The window's load: colOperators, then rsGroupBy, rsOrderBy, rsCalcFields,
// rsAlias (only while it has no columns, so its rows survive a reopening),
// rsJoinTable, rsJoinPairFields, rsJoinTablesUsed, rsJoins. rsWhere stays
// without columns and closed until RefreshQueryModel. Throws on failure, so
// that the window's load error handling reports it.
void LoadQueryModel(BuilderWindow& w);
// The model part of the SQL reset: every row of rsAlias, rsWhere, rsGroupBy,
// rsOrderBy and rsCalcFields deleted, rsHaving closed. A recordset that
// fails is left as it is and the next one is still emptied; the failures
// come back in that order.
QList<core::ErrorInfo> ResetQueryModel(BuilderWindow& w);
// The model part of the window's unload: recordsets closed and released
// (rsAlias untouched), collections released, clause texts and sCurrentSQL "",
// the window's model members back to their start values.
void UnloadQueryModel(BuilderWindow& w);

// ---- Upkeep after field changes (Upkeep.cpp) ----
void RefreshQueryModel(BuilderWindow& w);
void RebuildWhereColumns(BuilderWindow& w);
void FillQueryFieldList(BuilderWindow& w);

// ---- FROM clause and assembly (FromClause.cpp) ----
void BuildFromClause(BuilderWindow& w);
void AssembleSQLStatement(BuilderWindow& w);

// ---- Join text (JoinText.cpp) ----
void BuildJoinText(BuilderWindow& w);

// ---- Keyword colouring (KeywordColouring.cpp) ----
void ColorSQLKeywords(BuilderWindow& w);

// ---- Criteria (Criteria.cpp) ----
// Tells its caller when it fails (number 0 on success); a failed commit
// leaves the criteria grid and the clause texts as they were.
core::ErrorInfo CommitWhereCriterion(BuilderWindow& w);
void ExpandOrCriterion(BuilderWindow& w);
void BuildWhereCriteriaCopy(BuilderWindow& w);
void BuildHavingCriteriaCopy(BuilderWindow& w);
void SQLWhereCloneRS(BuilderWindow& w);
void DestroyRSClone(BuilderWindow& w);
void WriteWhereClause(BuilderWindow& w);
void WriteHavingClause(BuilderWindow& w);
bool IsAggregate(const QString& expression);

// ---- SELECT, GROUP BY, group and order rows, full rebuild (SelectClauses.cpp) ----
void BuildSelectClause(BuilderWindow& w);
void BuildGroupByClause(BuilderWindow& w);
void CommitGroupByRow(BuilderWindow& w);
void CommitOrderByRow(BuilderWindow& w);
void BuildOrderByClause(BuilderWindow& w);
void RebuildSQL(BuilderWindow& w);

// ---- Shared helpers of the model (ModelRecordsets.cpp) ----

// Criteria grid columns (rsWhere, rsCriteriaClone): text of 550, updatable and
// may be Null (4 + 64), never adFldIsNullable.
constexpr qint64 kCriteriaCellSize = 550;
constexpr int kCriteriaAttributes = ado::adFldUpdatable | ado::adFldMayBeNull;
// Every other text column of the model.
constexpr qint64 kModelTextSize = 8000;

// The columns the load gives a model recordset, named as the recordset is
// ("rsGroupBy", "rsJoins"...), in order; none for rsWhere, whose columns
// follow the query fields, nor for a name that is no model recordset.
QStringList modelColumnNames(const QString& recordset);

// Opens a recordset made in memory: no source, no connection, cursor type,
// lock type and options all unspecified.
void openModelRecordset(ado::Recordset& rs);
// Appends one criteria column. Throws RuntimeError 3367 when the name is taken.
void appendCriteriaColumn(ado::Recordset& rs, const QString& name);
// Appends a criteria column per name, in order; a name whose append fails
// (repeated, or refused by the recordset) is passed over. The one rule of the
// grid's first creation and of every rebuild.
void appendCriteriaColumns(ado::Recordset& rs, const QStringList& names);
// A new, unopened recordset with a criteria column per name, in order; a
// repeated name gets no second column.
ado::RecordsetPtr createCriteriaRecordset(const QStringList& names);

// The one rule for the columns of the criteria grid, used when it is first
// made and whenever it is rebuilt: the query fields in collection order, then
// the aggregate aliases (FieldAlias of rsGroupBy rows, in row order), then
// the calculated-field aliases (Alias of rsCalcFields rows). Empty aliases
// (blanks alone included) name no column. Repeats are left in; the
// appending drops them.
QStringList criteriaColumnNames();

// Whether a criteria cell holds no condition. Null, Empty and the empty text
// all count as none, wherever the model reads a criteria cell; a cell of
// blanks holds text.
inline bool isBlankCell(const core::Variant& v)
{
    return !v.hasValue() || v.toString().isEmpty();
}

// Deletes every row of an open recordset; throws RuntimeError.
void deleteAllRows(const ado::RecordsetPtr& rs);
// The row count of a recordset, -1 when it cannot be read (absent, closed).
qint64 rowCount(const ado::RecordsetPtr& rs);
// The text of a named column on the current row, "" when it cannot be read.
QString textOf(const ado::RecordsetPtr& rs, const QString& column);

// Whether an expression calls one of the nine aggregates (or their DISTINCT
// forms), as IsAggregate tells it: the SELECT, GROUP BY, ORDER BY builders
// and the Group field list use this one rule.
bool containsAggregateOpening(const QString& text);

} // namespace querymodel
