#include "builder/frmKelState.h"

void JoinGridState::setDataSource(const ado::RecordsetPtr& recordset)
{
    m_widths.clear();
    m_cellButtons.clear();
    GridSlotState::setDataSource(recordset);
}

void JoinGridState::setColumnWidth(int column, double twips)
{
    if (m_widths.value(column) == twips)
        return;
    m_widths.insert(column, twips);
    notify(forms::StateChange::Width, column);
}

void JoinGridState::setCellButton(int column, bool on)
{
    if (hasCellButton(column) == on)
        return;
    if (on)
        m_cellButtons.insert(column);
    else
        m_cellButtons.remove(column);
    notify(forms::StateChange::Picture, column);
}

GridCellPlace JoinGridState::currentCellPlace(int column) const
{
    if (measureCurrentCell)
        return measureCurrentCell(column);
    GridCellPlace place;
    place.columnWidth = columnWidth(column);
    return place;
}

void PlacedListBoxState::place(double left, double top, double width)
{
    m_left = left;
    m_top = top;
    m_width = width;
    if (onPlaced)
        onPlaced();
}
