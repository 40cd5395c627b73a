// Criterion encoding, the OR expansion, the WHERE and HAVING criteria copies
// and their clause writers.
#include "querymodel/QueryModel.h"

namespace querymodel {

void CommitWhereCriterion(BuilderWindow& w) {}
void ExpandOrCriterion(BuilderWindow& w) {}
void BuildWhereCriteriaCopy(BuilderWindow& w) {}
void BuildHavingCriteriaCopy(BuilderWindow& w) {}
void SQLWhereCloneRS(BuilderWindow& w) {}
void DestroyRSClone(BuilderWindow& w) {}
void WriteWhereClause(BuilderWindow& w) {}
void WriteHavingClause(BuilderWindow& w) {}
bool IsAggregate(const QString& expression) { return false; }

} // namespace querymodel
