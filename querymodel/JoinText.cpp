// The bracketed join chain written after FROM.
#include "querymodel/QueryModel.h"

namespace querymodel {

void BuildJoinText(BuilderWindow& w) {}

} // namespace querymodel
