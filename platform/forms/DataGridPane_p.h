#pragma once

#include <QHeaderView>
#include <QTableView>

class QToolButton;

namespace forms {

class DataGrid;

// The column header of a pane: a name wider than its column shows its
// beginning, where the table or the aggregate stands, and an ellipsis.
// (The header's own elide mode does not reach the style's label here.)
class DataGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DataGridHeader(QWidget* parent);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

// One split of a DataGrid: a table view over the grid's model and current
// cell, with the cell button of the current cell. The grid decides; the pane
// reports what the end user did in it.
class DataGridPane : public QTableView {
    Q_OBJECT
public:
    explicit DataGridPane(DataGrid* grid);

    QToolButton* cellButton() const { return m_button; }
    void placeCellButton(bool show);
    void finishEdit();   // commits and closes an open editor

protected:
    void commitData(QWidget* editor) override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void updateGeometries() override;

private:
    DataGrid* m_grid;
    QToolButton* m_button;
    bool m_buttonShown = false;
};

} // namespace forms
