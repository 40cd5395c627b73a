// The FROM clause and the assembly of the statement into the SQL window.
#include "querymodel/QueryModel.h"

namespace querymodel {

void BuildFromClause(BuilderWindow& w) {}
void AssembleSQLStatement(BuilderWindow& w) {}

} // namespace querymodel
