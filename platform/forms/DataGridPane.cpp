/*
 * Shows one split of the grid and hands what happens in it to the grid, which holds the current
 * pane and the model. A mouse press or focus first makes this pane the grid's current one and only
 * then takes its usual course. Committing an editor reports the cell's earlier content and the
 * write count, and the cell button is placed anew whenever scrolling or layout may have moved its
 * cell.
 */
#include "DataGridPane_p.h"

#include "DataGrid.h"
#include "RecordsetModel.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QToolButton>

namespace forms {

DataGridHeader::DataGridHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setTextElideMode(Qt::ElideRight);
}

void DataGridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    QStyleOptionHeader section = *option;
    // Only the width of the label area is used, so the section may stand at 0,0; the copy keeps
    // the caller's option free of this rectangle.
    section.rect = QRect(0, 0, sectionSize(logicalIndex), height());
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this).width();
    option->text = option->fontMetrics.elidedText(option->text, textElideMode(), room);
}

DataGridPane::DataGridPane(DataGrid* grid)
    : QTableView(grid)
    , m_grid(grid)
    , m_button(new QToolButton(viewport()))
{
    setSortingEnabled(false);
    // With single items selected one at a time, a header click selects no
    // column and so leaves the current cell where it is.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing into the current cell edits it, also right after clicking it
    // again, which a delayed edit on a click of the selected cell would swallow.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setHorizontalHeader(new DataGridHeader(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    // Row heights cannot be dragged, so rows stay level with those of the other splits.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);

    m_button->setText(QStringLiteral("..."));
    // A click on the button takes no focus, so an open editor keeps it.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, grid, [grid] { grid->onCellButton(); });
}

void DataGridPane::placeCellButton(bool show)
{
    // Keeps the wish even if the cell is out of sight, so that the button returns when the cell
    // scrolls back.
    m_buttonShown = show;
    const QRect cell = show ? visualRect(currentIndex()) : QRect();
    if (cell.isEmpty() || !viewport()->rect().intersects(cell)) {
        m_button->hide();
        return;
    }
    // A square at the right edge, narrowed to a slim column: a cell 80 wide and 20 high at x 100
    // has right() 179, so the button covers 160 to 179.
    const int side = std::min(cell.height(), cell.width());
    m_button->setGeometry(cell.right() - side + 1, cell.top(), side, cell.height());
    m_button->raise();
    m_button->show();
}

void DataGridPane::finishEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // Goes through the override below, so the grid hears of this edit too; it must precede
        // closing, which gives up the editor.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DataGridPane::commitData(QWidget* editor)
{
    // Both are read before the commit overwrites the cell. Unchanged text adds no write, so an
    // equal count afterwards means nothing was edited.
    const quint64 writesBefore = m_grid->model()->writeCount();
    const CellBeforeEdit before = m_grid->cellBeforeEdit(currentIndex());
    QTableView::commitData(editor);
    m_grid->onCommitted(this, writesBefore, before);
}

void DataGridPane::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeCellButton(m_buttonShown);
}

void DataGridPane::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The current cell is shared: a split the end user is not working in
    // follows it down but keeps its own place across.
    if (m_grid->pane() == this) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(across);
}

void DataGridPane::mousePressEvent(QMouseEvent* event)
{
    m_grid->setCurrentPane(this);
    QTableView::mousePressEvent(event);
}

void DataGridPane::focusInEvent(QFocusEvent* event)
{
    m_grid->setCurrentPane(this);
    QTableView::focusInEvent(event);
}

bool DataGridPane::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool editing = QTableView::edit(index, trigger, event);
    // A newly opened editor would otherwise lie over the button.
    if (editing)
        m_button->raise();
    return editing;
}

void DataGridPane::updateGeometries()
{
    QTableView::updateGeometries();
    placeCellButton(m_buttonShown);
}

} // namespace forms
