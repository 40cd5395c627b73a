#pragma once

class JoinGridState;
class PlacedListBoxState;
class QListWidget;
class QWidget;

namespace forms {
class DataGrid;
}

// The joins grid widget inside its place, bound to its state: the place's
// flags, the binding, widths and cell buttons follow the state; the cell
// button and the grid's moves go to the state's handlers; the current cell
// is measured against listParent, the widget the compare list lies on.
void bindJoinGrid(QWidget* place, forms::DataGrid* grid, QWidget* listParent, JoinGridState& state);
// A list that code places: it follows the state's place (twips).
void bindPlacedList(QListWidget* widget, PlacedListBoxState& state);
