#pragma once

#include "querymodel/Criteria.h"
#include "querymodel/QueryModel.h"

// Shared by the criterion commit and the criteria copies.
namespace querymodel {

// Every row of an open criteria grid, from the first; throws RuntimeError
// (3704 for a recordset that is absent or closed).
CriteriaRows readCriteriaRows(const ado::RecordsetPtr& rs);
// Puts the grid back to the rows it had; failures are swallowed.
void restoreCriteriaRows(const ado::RecordsetPtr& rs, const CriteriaRows& rows);
// A column by name as the recordset's Fields find it (letter case ignored); -1 when absent.
int columnIndex(const QStringList& columns, const QString& name);

enum class CopyKind { Where, Having };
// BuildWhereCriteriaCopy and BuildHavingCriteriaCopy with their writer;
// false, with the error in *error when given, when the clause was not rewritten.
bool buildCriteriaCopy(BuilderWindow& w, CopyKind kind, core::ErrorInfo* error);
// ExpandOrCriterion, telling whether it finished.
bool expandOrCriterion(BuilderWindow& w, core::ErrorInfo* error);

} // namespace querymodel
