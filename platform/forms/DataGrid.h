#pragma once

#include "platform/ado/Recordset.h"
#include "platform/forms/CellBeforeEdit.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QWidget>

class QSplitter;
class QTableView;

namespace forms {

class DataGridPane;
class RecordsetModel;

// A data grid bound to a recordset, as the builder window's grids are used:
//
// - Binding (again) reads the recordset's columns anew and gives them their
//   default widths and no cell buttons; the splits stay. The grid takes the
//   recordset's current record as its current row when bound and after every
//   change notice of the rows (at EOF the new-row line, where there is one);
//   a current row chosen in the grid becomes the recordset's current record
//   at once (the new-row line leaves it at EOF).
//   Moves of the recordset by code carry no notice: followRecordset() takes
//   its current record at any other moment.
// - Before each of its notices (cellEdited, cellButtonClicked, headerClicked)
//   the grid puts the recordset on the notice's row, so a handler reads the
//   row's cells from the recordset's fields.
// - cellEdited is the end user's edit only; code writes to the recordset. It
//   says what the cell held before, so that a handler can put it back.
// - A header click never sorts and never moves the current cell; it gives the
//   column and the row current at the click.
// - Splits are side-by-side panes over the same rows and columns with one
//   current cell: each scrolls across on its own, all scroll down together.
//   There is at least one; they are added and removed at the end.
// - Column widths are given in twips and hold for every split.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxSplits = 8;   // narrower panes than that show nothing useful

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void bind(const ado::RecordsetPtr& recordset);
    void unbind();
    ado::RecordsetPtr recordset() const;
    RecordsetModel* model() const { return m_model; }

    // Read-only: no editing and no new-row line. The new-row line: an empty
    // line after the last record on which an edit appends a record.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setAllowAddNew(bool allow);
    bool allowAddNew() const;

    // The current cell; -1 when there is none. The row of the new-row line is
    // the record count.
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    bool isNewRowLine(int row) const;
    void followRecordset();
    // The text a cell shows; empty on the new-row line and outside the grid.
    QString cellText(int row, int column) const;

    // A cell button shows in the current cell of a column that has one.
    void setCellButton(int column, bool on);
    bool hasCellButton(int column) const;

    double columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, double twips);
    int rowHeight() const;   // pixels

    // Where a cell stands in the current split, in this widget's
    // coordinates, so that a list can be placed under it; empty when the
    // cell does not exist or is scrolled out of sight.
    QRect cellRect(int row, int column) const;

    int splitCount() const { return int(m_panes.size()); }
    bool addSplit();       // false at maxSplits
    bool removeSplit();    // false when one is left
    int currentSplit() const { return m_currentPane; }
    QTableView* split(int index) const;

signals:
    void cellEdited(int column, const forms::CellBeforeEdit& before);
    void cellButtonClicked(int column);
    void headerClicked(int column, int rowBefore);
    void currentCellChanged(int row, int column);
    void scrolled();
    // An edit that the recordset refused (a text too long, no number); the
    // cell keeps its value.
    void editRefused(qint64 number, const QString& description);

private:
    friend class DataGridPane;
    DataGridPane* makePane();
    DataGridPane* pane() const { return m_panes.at(m_currentPane); }
    void resetColumns();
    void placeCellButtons();
    void setCurrentPane(DataGridPane* pane);
    void syncVerticalScroll(int value);
    void syncColumnWidth(DataGridPane* from, int column, int pixels);
    void onCurrentChanged();
    void onRecordsetChanged();
    void keepOpenEdits();
    CellBeforeEdit cellBeforeEdit(const QModelIndex& index) const;
    void onCommitted(DataGridPane* pane, quint64 writesBefore, const CellBeforeEdit& before);
    void onHeaderClicked(DataGridPane* pane, int column);
    void onCellButton();
    void putRecordsetOn(int row);

    RecordsetModel* m_model;
    QSplitter* m_splitter;
    QList<DataGridPane*> m_panes;
    int m_currentPane = 0;
    QSet<int> m_cellButtons;
    // Widths set in twips, with the pixels they gave, so that a width reads
    // back as it was set until the end user drags it.
    QHash<int, QPair<double, int>> m_twips;
    bool m_following = false;      // the view takes the recordset's position; nothing goes back
    bool m_syncing = false;
    bool m_quietCommits = false;
};

} // namespace forms
