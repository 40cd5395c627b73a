#pragma once

#include <QString>

namespace querymodel {

// The numbered user-interface texts the query model shows itself: the output
// question of a group row (159 and 160). "" for any other number.
QString resourceText(int number);

} // namespace querymodel
