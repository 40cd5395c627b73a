#pragma once

class GridSlotState;
class QWidget;

namespace forms {
class DataGrid;
}

// Puts a grid of the grid kit into its place on the window and keeps it in
// step with the slot's state: bound to the slot's data source (bound anew
// whenever the source is replaced, unbound with it), the slot's splits, its
// enabled and visible states; header clicks go to the slot's handler. The
// slot's split limit becomes the grid's. Returns the grid, a child of place.
forms::DataGrid* bindGridSlot(QWidget* place, GridSlotState& state);
