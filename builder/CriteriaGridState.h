#pragma once

#include "platform/ado/Recordset.h"
#include "platform/forms/CellBeforeEdit.h"
#include "platform/forms/ControlState.h"

#include <QHash>
#include <QSet>
#include <functional>

// The criteria grid as the window's code sees it: its recordset, the cell
// buttons of its columns, the column widths in twips and its splits. The
// grid kit's widget follows it (builder/CriteriaGridBinding) and hands the
// end user's edits, cell buttons and header clicks to the callbacks below,
// with the recordset already on the row of the notice (at EOF on the
// new-row line).
class CriteriaGridState : public forms::ControlState {
public:
    // The grid kit's own limit on splits and its default column width.
    static constexpr int kMaxSplits = 8;
    static constexpr double kDefaultColumnWidth = 1500;

    struct Change {
        enum Kind { CellButton, Width, SplitAdded, SplitRemoved };
        Kind kind;
        int column = -1;
    };
    using GridObserver = std::function<void(const Change&)>;

    using ControlState::ControlState;

    const ado::RecordsetPtr& dataSource() const { return m_dataSource; }
    // nullptr unbinds. Binding (again) gives every column its default width
    // and no cell button; the splits stay.
    void setDataSource(const ado::RecordsetPtr& recordset);

    bool hasCellButton(int column) const { return m_cellButtons.contains(column); }
    void setCellButton(int column, bool on);

    double columnWidth(int column) const;
    // The width code set last, whatever the end user dragged since.
    double columnWidthSet(int column) const { return m_widths.value(column, kDefaultColumnWidth); }
    void setColumnWidth(int column, double twips);

    int splitCount() const { return m_splits; }
    // False when the grid refuses: past kMaxSplits, or the last split.
    bool addSplit();
    bool removeSplit();

    void setGridObserver(GridObserver observer) { m_gridObserver = std::move(observer); }
    // The widget reports the widths the end user dragged.
    std::function<double(int column)> widthReader;

    // The end user's notices, each given the column; an edit also what the
    // cell held before it.
    std::function<void(int column, const forms::CellBeforeEdit& before)> onCellEdited;
    std::function<void(int column)> onCellButtonClick;
    std::function<void(int column)> onHeaderClick;
    // An edit the recordset refused (a text too long): the cell keeps its value.
    std::function<void(qint64 number, const QString& description)> onEditRefused;

private:
    void tell(Change::Kind kind, int column = -1) const;

    ado::RecordsetPtr m_dataSource;
    QSet<int> m_cellButtons;
    QHash<int, double> m_widths;
    int m_splits = 1;
    GridObserver m_gridObserver;
};
