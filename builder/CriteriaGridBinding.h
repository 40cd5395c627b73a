#pragma once

#include "builder/CriteriaGridState.h"

namespace forms {
class DataGrid;
}

// Keeps the grid kit's widget in step with the criteria grid's state and
// hands the end user's notices to it. The grid edits in place and adds rows
// on its new-row line.
void bindCriteriaGrid(forms::DataGrid* widget, CriteriaGridState& state);
