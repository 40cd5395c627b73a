#pragma once

#include "builder/CriteriaGridState.h"
#include "platform/ado/Recordset.h"
#include "platform/automation/Picture.h"
#include "platform/forms/ControlState.h"
#include "platform/forms/TabControlState.h"
#include "querymodel/KeywordColouring.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <functional>

// The place of a data grid. The grid kit's widget shows the recordset bound
// here; the window's code binds and unbinds through dataSource.
class GridSlotState : public forms::ControlState {
public:
    using ControlState::ControlState;

    const ado::RecordsetPtr& dataSource() const { return m_dataSource; }
    // nullptr unbinds. Binding the same recordset again counts as a new
    // binding (a rebuilt recordset, or the same one after a requery).
    void setDataSource(const ado::RecordsetPtr& recordset);

    // Side-by-side panes over the same rows, added and removed at the end:
    // at least one, at most splitLimit (the grid widget's own limit). false
    // when refused. A change notifies Inserted or Removed with the index.
    int splitCount() const { return m_splitCount; }
    bool addSplit();
    bool removeSplit();
    int splitLimit = 8;

    // The end user's click on a column header, with its 0-based index.
    std::function<void(int column)> onHeaderClick;
    void userHeaderClick(int column)
    {
        if (onHeaderClick)
            onHeaderClick(column);
    }

private:
    ado::RecordsetPtr m_dataSource;
    int m_splitCount = 1;
};

// Where the current row's cell of a grid column stands, in twips: the grid's
// own place among its siblings, the column's left edge and width within the
// grid, the row's top within the grid and the height of one row.
struct GridCellPlace {
    double gridLeft = 0;
    double gridTop = 0;
    double columnLeft = 0;
    double columnWidth = 0;
    double rowTop = 0;
    double rowHeight = 0;
};

// The joins grid: a grid place with the column widths (twips) and the
// cell buttons of its columns. Binding (again, also the same recordset)
// gives every column its default width and no cell button, as the grid
// widget does, and notifies Value. The Qt window measures the current cell
// (measureCurrentCell) and passes the grid's notices on.
class JoinGridState : public GridSlotState {
public:
    using GridSlotState::GridSlotState;

    void setDataSource(const ado::RecordsetPtr& recordset);

    // 0 when the column keeps its default width. A change notifies Width
    // with the column as index.
    double columnWidth(int column) const { return m_widths.value(column); }
    void setColumnWidth(int column, double twips);
    // A change notifies Picture with the column as index.
    bool hasCellButton(int column) const { return m_cellButtons.contains(column); }
    void setCellButton(int column, bool on);

    // The current cell of a column; without a widget only the width set here
    // is known.
    std::function<GridCellPlace(int column)> measureCurrentCell;
    GridCellPlace currentCellPlace(int column) const;

    // The end user pressed a column's cell button.
    std::function<void(int column)> onButtonClick;
    // A notice without arguments: the grid scrolled or its current cell moved.
    std::function<void()> onMoved;

private:
    QHash<int, double> m_widths;
    QSet<int> m_cellButtons;
};

// A list that code places over its window (left, top and width in twips);
// the Qt window follows through onPlaced.
class PlacedListBoxState : public forms::ListBoxState {
public:
    using ListBoxState::ListBoxState;

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    void place(double left, double top, double width);

    std::function<void()> onPlaced;

private:
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
};

// A rich text box: its text (CR LF line breaks), its colour runs and bold.
class RichTextState : public forms::TextBoxState {
public:
    using TextBoxState::TextBoxState;

    const querymodel::KeywordColouring& colouring() const { return m_colouring; }
    void setColouring(const querymodel::KeywordColouring& colouring);
    bool bold() const { return m_bold; }
    void setBold(bool bold);

private:
    querymodel::KeywordColouring m_colouring;
    bool m_bold = false;
};

// The window itself: caption, icon and the text of status panel 1.
class FormState : public forms::CaptionedState {
public:
    using CaptionedState::CaptionedState;

    const automation::PicturePtr& icon() const { return m_icon; }
    void setIcon(const automation::PicturePtr& icon);
    // 0 normal, 1 minimised, 2 maximised; a change notifies Value.
    int windowState() const { return m_windowState; }
    void setWindowState(int state);

private:
    automation::PicturePtr m_icon;
    int m_windowState = 0;
};

// Every named control of the builder window, by its own name, in its design
// state. An array of controls is a std::array indexed as the window's code
// indexes it (cmbJoinTables[0]); option arrays are OptionArrayState
// (optQuery[1]). The constructor gives each control its name, design
// caption, Tag, tooltip and flags.
struct frmKelState {
    frmKelState();

    // The operators of the Where mode, in the order the operator list shows
    // them: as the window is designed, and again when Where is chosen.
    static const QStringList& whereOperators();

    FormState form;
    forms::TextBoxState stbOrv;        // panel 1
    forms::CommandButtonState cmdExit;
    forms::TabControlState TabKel;

    // Select Tables
    forms::FrameState fraTableText;
    forms::LabelState lblTableFrom, lblTableTo;
    forms::ListBoxState lstPymTableSelection, lstPymTableTo;
    forms::CommandButtonState cmdPymTableRight, cmdPymTableRightAll, cmdPymTableLeft, cmdPymTableLeftAll;

    // Build Joins
    forms::FrameState fraJoins;
    forms::LabelState lblJoinTableFrom, lblJoinTableTo, lblJoinType, lblJoinFieldFrom, lblJoinFieldTo, lblJoins;
    std::array<forms::ComboBoxState, 2> cmbJoinTables;
    forms::ComboBoxState cmbJoinType;
    forms::CommandButtonState cmdlockTables, cmdAddJoin, cmdResetJoins;
    std::array<forms::ListBoxState, 2> lstJoinFields;
    PlacedListBoxState lstJoinCompare;
    forms::ImageState imgLock, imgUnlock;
    JoinGridState dgrJoins;

    // Select Fields
    forms::FrameState fraFields;
    forms::LabelState lblFieldFrom, lblFieldTo;
    forms::ListBoxState lstPymFieldFrom, lstPymFieldTo;
    forms::CommandButtonState cmdPymFieldRight, cmdPymFieldRightAll, cmdPymFieldLeft, cmdPymFieldLeftAll;

    // Build Query: the left column
    forms::LabelState lblBuildQuery;
    forms::FrameState fraQueryOptions;
    forms::OptionArrayState optQuery;
    forms::CommandButtonState cmdEditWhere, cmdEditGroup, cmdEditOrder, cmdCalcField, cmdEditCalcField;
    forms::FrameState fraOpenSave;
    forms::CommandButtonState cmdSaveQuery, cmdDeleteQuery, cmdResetSQL;
    forms::FrameState fraExecute;
    forms::CommandButtonState cmdRunQuery, cmdCreateView;

    // Build Query: the criterion entry
    forms::FrameState fraBuildQuery;
    forms::LabelState lblSelField, Label2, lblValue1, lblValue2;
    forms::ListBoxState lstSelectedFields, lstOperands;
    forms::ComboBoxState cmbAvailableValues1, cmbAvailableValues2;
    forms::CommandButtonState cmdFieldValues, cmdCommit;
    forms::OptionArrayState optAndOr;

    // Build Query: the SQL window and the criteria grid
    std::array<forms::LabelState, 2> lblSQLLabel;
    forms::CheckBoxState chkDistinct, chkPercent;
    forms::LabelState lblTopX;
    forms::TextBoxState txtTopX;
    forms::CommandButtonState cmdSQLView, cmdSplit, cmdDeleteSplit;
    RichTextState txtSQL;
    CriteriaGridState dgrSQL;
    forms::FrameState fraTxt;
    forms::TextBoxState txtField, txtValue;
    std::array<forms::TextBoxState, 1> txtOr;

    // Query Results
    forms::LabelState lblQueryResults;
    GridSlotState dgrQueryResults;
    RichTextState txtSQLErrors;
    forms::FrameState fraQueryResults;
    forms::CommandButtonState cmdAsc, cmdDesc, cmdResAddSplit, cmdResDeleteSplit;
    forms::FrameState fraExcel;
    forms::CommandButtonState cmdExcel;

    // The window's labels, frames, command buttons and check boxes, for the
    // load's walks over every control of a kind.
    QList<forms::LabelState*> labels();
    QList<forms::FrameState*> frames();
    QList<forms::CommandButtonState*> commandButtons();
    QList<forms::CheckBoxState*> checkBoxes();
};
