// The SELECT and GROUP BY clauses, group and order rows, ORDER BY and the
// full rebuild.
#include "querymodel/QueryModel.h"

namespace querymodel {

void BuildSelectClause(BuilderWindow& w) {}
void BuildGroupByClause(BuilderWindow& w) {}
void CommitGroupByRow(BuilderWindow& w) {}
void CommitOrderByRow(BuilderWindow& w) {}
void BuildOrderByClause(BuilderWindow& w) {}
void RebuildSQL(BuilderWindow& w) {}

} // namespace querymodel
