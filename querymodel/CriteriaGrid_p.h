#pragma once

#include "querymodel/Criteria.h"
#include "querymodel/QueryModel.h"

// Shared by the criterion commit and the criteria copies.
namespace querymodel {

// Every row of an open criteria grid, from the first; throws RuntimeError
// (3704 for a recordset that is absent or closed).
CriteriaRows readCriteriaRows(const ado::RecordsetPtr& rs);

// A line of the criteria grid as the rebuilds read it: only the cells that
// hold a value (neither Null nor Empty), each with its column, in column
// order. A grid has a column for every query field and few conditions, so
// the cells left out are nearly all of them.
using CriteriaLine = QList<std::pair<int, core::Variant>>;
struct CriteriaLines {
    QStringList columns;
    QList<CriteriaLine> lines;
};
// As readCriteriaRows, line by line.
CriteriaLines readCriteriaLines(const ado::RecordsetPtr& rs);
// Puts the grid back to the rows it had; failures are swallowed.
void restoreCriteriaRows(const ado::RecordsetPtr& rs, const CriteriaRows& rows);
// A column by name as the recordset's Fields find it (letter case ignored); -1 when absent.
int columnIndex(const QStringList& columns, const QString& name);

// How the OR lines of the grid go into the two clauses.
enum class CriteriaShape {
    Split,            // row conditions to WHERE, group conditions to HAVING, exactly
    WholeIntoHaving,  // every row condition is on a GROUP BY item: all of it into HAVING
    Inexpressible,    // no WHERE and HAVING pair says the same
};

// The names of the current query the copies and writers resolve aliases
// through: an aggregate alias of a group row first, then a calculated
// field's alias. Rows of the alias table left from an earlier query are not
// among them.
struct ModelNames {
    QList<QPair<QString, QString>> alias;   // alias, expression
    struct Group {
        QString fieldName;
        QString groupBy;
        core::Variant fieldAlias;
    };
    QList<Group> groups;
    QStringList calcFields;
    QStringList groupByItems;   // the FieldNames that the GROUP BY clause lists
};

// The grid, how its columns divide between the clauses, and its shape.
struct CriteriaLayout {
    CriteriaLines grid;
    ModelNames names;
    QList<bool> grouping;   // per grid column
    CriteriaShape shape = CriteriaShape::Split;
};

// Reads rsWhere and the current query; throws RuntimeError (3704 for a grid
// that is absent or closed).
CriteriaLayout readCriteriaLayout();
// Both copies from one layout, with the window's mixedOrLines notice set
// from its shape; false, with the error in *error when given, when a clause
// was not rewritten.
bool writeCriteriaCopies(BuilderWindow& w, const CriteriaLayout& layout, core::ErrorInfo* error);

enum class CopyKind { Where, Having };
// BuildWhereCriteriaCopy and BuildHavingCriteriaCopy with their writer;
// false, with the error in *error when given, when the clause was not rewritten.
bool buildCriteriaCopy(BuilderWindow& w, CopyKind kind, core::ErrorInfo* error);
// ExpandOrCriterion, telling whether it finished.
bool expandOrCriterion(BuilderWindow& w, core::ErrorInfo* error);

} // namespace querymodel
