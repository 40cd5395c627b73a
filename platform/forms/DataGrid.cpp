/*
 * Shows a recordset as a table in side-by-side panes and keeps the current cell, the recordset's
 * place, the column widths and the vertical scroll in step. The panes share one model and the
 * first pane's selection model. A move of the cell reaches the recordset through onCurrentChanged
 * and putRecordsetOn; a change of the recordset comes back through onRecordsetChanged and
 * followRecordset. Three flags stop these signals from echoing: m_following for the current cell,
 * m_syncing for widths and scrolling, m_quietCommits for edits ended by code. Binding, locking and
 * removing a split end open edits first.
 */
#include "DataGrid.h"

#include "DataGridPane_p.h"
#include "RecordsetModel.h"
#include "Twips.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>

namespace forms {

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
    , m_model(new RecordsetModel(this))
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    // makePane knows the first pane by the empty list, so this one must be appended before another
    // is made: later panes take over its selection model.
    m_panes.append(makePane());
    m_splitter->addWidget(m_panes.first());
    setFocusProxy(m_panes.first());
    connect(m_model, &RecordsetModel::recordsetChanged, this, &DataGrid::onRecordsetChanged);
}

DataGrid::~DataGrid()
{
    // An open edit still reaches the recordset, but no notice leaves a grid
    // that is going; the first split, which holds the shared current cell,
    // goes last.
    blockSignals(true);
    disconnect(m_model, nullptr, this, nullptr);
    keepOpenEdits();
    while (m_panes.size() > 1)
        delete m_panes.takeLast();
    // The remaining pane goes with the splitter, a child of the grid; until then the index must
    // point at it.
    m_currentPane = 0;
}

// Returns a pane wired to the grid but not yet in m_panes or the splitter; the caller adds it to
// both.
DataGridPane* DataGrid::makePane()
{
    auto* p = new DataGridPane(this);
    p->setModel(m_model);
    if (m_panes.isEmpty()) {
        // Later panes share this selection model, so a single connection reports a cell change
        // once, however many splits there are.
        connect(p->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentChanged);
    } else {
        // setModel gave the view a selection model of its own, and setSelectionModel does not
        // delete the one it replaces. setModel has to come first, because Qt takes a selection
        // model only if it works on the view's own model.
        QItemSelectionModel* own = p->selectionModel();
        p->setSelectionModel(m_panes.first()->selectionModel());
        delete own;
    }
    connect(p->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::syncVerticalScroll);
    connect(p->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit scrolled(); });
    connect(p->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this, p](int column, int, int pixels) { syncColumnWidth(p, column, pixels); });
    connect(p->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, p](int column) { onHeaderClicked(p, column); });
    return p;
}

void DataGrid::bind(const ado::RecordsetPtr& recordset)
{
    // Typed text must go to the old recordset, so edits end before the model changes. The columns
    // are reset after it, when columnCount is that of the new recordset, and the current cell is
    // placed last.
    keepOpenEdits();
    m_model->bind(recordset);
    resetColumns();
    followRecordset();
}

void DataGrid::unbind()
{
    bind(nullptr);
}

ado::RecordsetPtr DataGrid::recordset() const
{
    return m_model->recordset();
}

void DataGrid::resetColumns()
{
    m_cellButtons.clear();
    // The remembered widths and buttons are keyed by column number, which means another column
    // once the recordset changes.
    m_twips.clear();
    m_syncing = true;
    for (DataGridPane* p : m_panes) {
        QHeaderView* header = p->horizontalHeader();
        for (int c = 0; c < m_model->columnCount(); ++c)
            header->resizeSection(c, header->defaultSectionSize());
    }
    m_syncing = false;
    placeCellButtons();
}

void DataGrid::setReadOnly(bool readOnly)
{
    // Ended while the model still has its old setting, so that text already typed is written
    // before the lock.
    if (readOnly)
        keepOpenEdits();
    m_model->setReadOnly(readOnly);
}

bool DataGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DataGrid::setAllowAddNew(bool allow)
{
    m_model->setAllowAddNew(allow);
}

bool DataGrid::allowAddNew() const
{
    return m_model->allowAddNew();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = pane()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DataGrid::currentColumn() const
{
    const QModelIndex current = pane()->currentIndex();
    return current.isValid() ? current.column() : -1;
}

// An index outside the model is ignored. A real change of cell runs onCurrentChanged, which moves
// the recordset too.
void DataGrid::setCurrentCell(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    if (index.isValid())
        pane()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString DataGrid::cellText(int row, int column) const
{
    return m_model->data(m_model->index(row, column), Qt::EditRole).toString();
}

bool DataGrid::isNewRowLine(int row) const
{
    return m_model->isNewRowLine(row);
}

void DataGrid::followRecordset()
{
    if (!m_model->isBound())
        return;
    // -1 stands for no current record, also when the recordset fails to tell its place.
    int row = -1;
    try {
        row = m_model->currentRecordRow();
    } catch (const core::RuntimeError&) {
    }
    QItemSelectionModel* selection = pane()->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // Tells onCurrentChanged that the recordset led this move, so it is not sent back to the
    // recordset.
    m_following = true;
    bool atEnd = false;
    if (row < 0) {
        try {
            atEnd = m_model->hasNewRowLine() && m_model->recordset()->eof();
        } catch (const core::RuntimeError&) {
        }
    }
    if (atEnd) {
        // At EOF the new-row line is the recordset's place.
        const int line = m_model->recordCount();
        if (!current.isValid() || current.row() != line)
            selection->setCurrentIndex(m_model->index(line, current.isValid() ? current.column() : 0),
                                       QItemSelectionModel::ClearAndSelect);
    } else if (row < 0) {
        if (current.isValid())
            selection->clearCurrentIndex();
    } else if (!current.isValid() || current.row() != row) {
        // The column is kept: from row 2, column 3, a move to record row 5 gives row 5, column 3.
        // When the row already matches, the cell is left alone.
        const int column = current.isValid() ? current.column() : 0;
        selection->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    }
    m_following = false;
}

void DataGrid::putRecordsetOn(int row)
{
    if (row < 0)
        return;
    try {
        m_model->setCurrentRecordRow(row);
    } catch (const core::RuntimeError&) {
        // A recordset that cannot move keeps its place; the grid shows the row all the same.
    }
}

void DataGrid::onCurrentChanged()
{
    const QModelIndex current = pane()->selectionModel()->currentIndex();
    if (!m_following && current.isValid())
        putRecordsetOn(current.row());
    placeCellButtons();
    emit currentCellChanged(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1);
}

void DataGrid::onRecordsetChanged()
{
    followRecordset();
    placeCellButtons();
}

void DataGrid::setCellButton(int column, bool on)
{
    if (on)
        m_cellButtons.insert(column);
    else
        m_cellButtons.remove(column);
    placeCellButtons();
}

bool DataGrid::hasCellButton(int column) const
{
    return m_cellButtons.contains(column);
}

void DataGrid::placeCellButtons()
{
    const int column = currentColumn();
    // At most one pane shows the button: the current one, and only while the current column has
    // been given one.
    for (int i = 0; i < m_panes.size(); ++i)
        m_panes[i]->placeCellButton(i == m_currentPane && column >= 0 && m_cellButtons.contains(column));
}

void DataGrid::onCellButton()
{
    DataGridPane* p = pane();
    p->finishEdit();   // the handler reads the cell as the end user left it
    const QModelIndex current = p->currentIndex();
    if (!current.isValid())
        return;
    // The recordset is put on the cell's row before the signal, so a handler that reads it finds
    // the row whose button was pressed.
    putRecordsetOn(current.row());
    emit cellButtonClicked(current.column());
}

void DataGrid::keepOpenEdits()
{
    // What the end user typed reaches the recordset, but a handler hears of
    // an edit only when the end user ends it, never inside code that binds
    // or rearranges the grid.
    m_quietCommits = true;
    for (DataGridPane* p : m_panes)
        p->finishEdit();
    m_quietCommits = false;
}

// Takes the cell's value for cellEdited. The new-row line has no stored value and is marked as
// appended instead; a value that cannot be read leaves the default.
CellBeforeEdit DataGrid::cellBeforeEdit(const QModelIndex& index) const
{
    CellBeforeEdit before;
    if (!index.isValid() || !m_model->isBound())
        return before;
    if (m_model->isNewRowLine(index.row())) {
        before.appended = true;
        return before;
    }
    try {
        before.value = m_model->recordset()->valueAt(index.row(), index.column());
    } catch (const core::RuntimeError&) {
    }
    return before;
}

// The write count tells whether the edit reached the recordset: a count other than writesBefore
// means it was written and cellEdited goes out. An unchanged count means nothing was written, and
// editRefused follows only if the model holds an error.
void DataGrid::onCommitted(DataGridPane* p, quint64 writesBefore, const CellBeforeEdit& before)
{
    if (m_quietCommits)
        return;
    if (m_model->writeCount() != writesBefore) {
        const QModelIndex current = p->currentIndex();
        if (current.isValid()) {
            putRecordsetOn(current.row());
            emit cellEdited(current.column(), before);
        }
        return;
    }
    const core::ErrorInfo& error = m_model->lastWriteError();
    if (error.isError())
        emit editRefused(error.number, error.description);
}

void DataGrid::onHeaderClicked(DataGridPane* p, int column)
{
    setCurrentPane(p);
    const int rowBefore = currentRow();
    putRecordsetOn(rowBefore);
    emit headerClicked(column, rowBefore);
}

double DataGrid::columnWidthTwips(int column) const
{
    const int pixels = pane()->columnWidth(column);
    // The width set in twips is given back exactly while the column still has the pixels it came
    // to. At 15 twips a pixel, 1000 twips is no whole number of pixels, and converting back would
    // give 990 or 1005. After a drag the pixels differ and the width is worked out anew.
    const auto set = m_twips.constFind(column);
    if (set != m_twips.cend() && set->second == pixels)
        return set->first;
    return Twips::fromPixelsX(pane(), pixels);
}

void DataGrid::setColumnWidthTwips(int column, double twips)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    const int pixels = std::max(0, Twips::toPixelsX(pane(), twips));
    m_syncing = true;
    for (DataGridPane* p : m_panes)
        p->setColumnWidth(column, pixels);
    m_syncing = false;
    m_twips.insert(column, {twips, pixels});
    placeCellButtons();
}

void DataGrid::syncColumnWidth(DataGridPane* from, int column, int pixels)
{
    if (m_syncing)
        return;
    // Resizing the other panes makes their headers signal in turn; the flag ends those calls at
    // once.
    m_syncing = true;
    for (DataGridPane* p : m_panes)
        if (p != from)
            p->setColumnWidth(column, pixels);
    m_syncing = false;
    placeCellButtons();
}

int DataGrid::rowHeight() const
{
    return pane()->verticalHeader()->defaultSectionSize();
}

QRect DataGrid::cellRect(int row, int column) const
{
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return {};
    DataGridPane* p = pane();
    // The whole cell with its grid line, so that the next row starts one row height below its top.
    const QRect cell(p->columnViewportPosition(column), p->rowViewportPosition(row), p->columnWidth(column),
                     p->rowHeight(row));
    // Empty for a cell of no size, in a hidden column or scrolled wholly out of view; a partly
    // visible cell gives its full rectangle, in the grid's own coordinates.
    if (cell.isEmpty() || p->isColumnHidden(column) || !p->viewport()->rect().intersects(cell))
        return {};
    return cell.translated(p->viewport()->mapTo(this, QPoint(0, 0)));
}

void DataGrid::syncVerticalScroll(int value)
{
    if (m_syncing)
        return;
    // One scroll moves all the panes but emits scrolled once, since the calls coming from the
    // other bars return early.
    m_syncing = true;
    for (DataGridPane* p : m_panes)
        p->verticalScrollBar()->setValue(value);
    m_syncing = false;
    emit scrolled();
}

QTableView* DataGrid::split(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes.at(index) : nullptr;
}

void DataGrid::setCurrentPane(DataGridPane* p)
{
    const int index = int(m_panes.indexOf(p));
    if (index < 0 || index == m_currentPane)
        return;
    m_currentPane = index;
    placeCellButtons();
}

bool DataGrid::addSplit()
{
    if (m_panes.size() >= maxSplits)
        return false;
    DataGridPane* last = m_panes.last();
    DataGridPane* p = makePane();
    m_syncing = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        p->setColumnWidth(c, last->columnWidth(c));
    m_syncing = false;
    // Only the first split shows the record selectors, only the last the
    // scroll bar that moves them all down.
    p->verticalHeader()->hide();
    last->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panes.append(p);
    m_splitter->addWidget(p);
    // Equal shares: 600 pixels over 3 splits give 200 each. At least 1 keeps the sizes positive
    // before the grid has a width.
    const int width = std::max(1, m_splitter->width() / int(m_panes.size()));
    m_splitter->setSizes(QList<int>(m_panes.size(), width));
    p->verticalScrollBar()->setValue(last->verticalScrollBar()->value());
    placeCellButtons();
    return true;
}

bool DataGrid::removeSplit()
{
    if (m_panes.size() <= 1)
        return false;
    // Done while the pane is still listed, so an edit open in it is kept as well. The first pane,
    // owner of the shared selection model, cannot be removed here.
    keepOpenEdits();
    DataGridPane* p = m_panes.takeLast();
    // With 3 splits and the last one current, index 2 becomes 1. This must precede
    // placeCellButtons, which reads the current pane.
    if (m_currentPane >= m_panes.size())
        m_currentPane = int(m_panes.size()) - 1;
    delete p;
    m_panes.last()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    placeCellButtons();
    return true;
}

} // namespace forms
