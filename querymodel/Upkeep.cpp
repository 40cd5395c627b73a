// Keeping the model in step with the query fields.
#include "querymodel/QueryModel.h"

namespace querymodel {

void RefreshQueryModel(BuilderWindow& w) {}
void RebuildWhereColumns(BuilderWindow& w) {}
void FillQueryFieldList(BuilderWindow& w) {}

} // namespace querymodel
