/*
 * Holds the criteria grid's settings and reports changes to whoever observes them. Values are
 * stored before the observers are told, so an observer can read the new state back. Refused split
 * changes report nothing.
 */
#include "builder/CriteriaGridState.h"

void CriteriaGridState::setDataSource(const ado::RecordsetPtr& recordset)
{
    m_cellButtons.clear();
    m_widths.clear();
    m_dataSource = recordset;
    notify(forms::StateChange::Value);
}

void CriteriaGridState::setCellButton(int column, bool on)
{
    if (on)
        m_cellButtons.insert(column);
    else
        m_cellButtons.remove(column);
    tell(Change::CellButton, column);
}

double CriteriaGridState::columnWidth(int column) const
{
    // A bound widget knows the widths the end user dragged, so it takes precedence over the stored
    // ones.
    if (widthReader)
        return widthReader(column);
    return m_widths.value(column, kDefaultColumnWidth);
}

void CriteriaGridState::setColumnWidth(int column, double twips)
{
    m_widths.insert(column, twips);
    tell(Change::Width, column);
}

bool CriteriaGridState::addSplit()
{
    if (m_splits >= kMaxSplits)
        return false;
    ++m_splits;
    tell(Change::SplitAdded);
    return true;
}

bool CriteriaGridState::removeSplit()
{
    // The last split stays, so the count remains between 1 and kMaxSplits.
    if (m_splits <= 1)
        return false;
    --m_splits;
    tell(Change::SplitRemoved);
    return true;
}

void CriteriaGridState::tell(Change::Kind kind, int column) const
{
    if (m_gridObserver)
        m_gridObserver(Change{kind, column});
}
