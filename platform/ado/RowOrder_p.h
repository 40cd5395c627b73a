#pragma once

#include "RowTable.h"

#include <vector>

namespace ado {

struct SortKey;

// The rows of a table in the order of the sort keys, ties in their natural
// order. Within a column: Null and Empty first, then numbers (Booleans among
// them, True as -1; whole numbers exactly among themselves and as doubles
// beside other numbers; NaN last), then dates, then texts (and what only
// reads as text); texts by their case-folded form and, where that ties, by
// letter case, as a case-insensitive comparison of Qt orders them.
std::vector<qint64> sortedOrder(const RowTable& rows, const std::vector<SortKey>& keys);

} // namespace ado
