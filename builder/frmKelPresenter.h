#pragma once

// The builder window without its widgets: the state of every named control
// (frmKelState) and the handlers, named after the window's events and
// controls. The query model reaches the window through it
// (querymodel::BuilderWindow) and reads the same state.
//
// Adding a handler, control by control:
// 1. State: the control is in frmKelState, in its design state. A new
//    window-level value goes into this class as a public member.
// 2. Setter rule: the state's setters run the control's handling when code
//    changes a value (ListBoxState::setListIndex runs onClick, a text's
//    setText runs onChange, only on a real change). So write the handler as
//    a public method here, named as the window's code names it
//    (cmdAddJoin_Click, lstJoinFields_Click(int Index)), and connect it in
//    wireHandlers(): state.cmdAddJoin.onClick = [this] { cmdAddJoin_Click(); }.
//    A handler that skips its failing statements runs each through step().
// 3. Qt wiring: frmKel already shows every control and passes the user's
//    changes to its state (platform/forms/ControlBinding); a control of a
//    new kind gets its binding there.
// 4. Test: a headless case drives the presenter (set the state, call the
//    handler or the state's user* call, read the state and the model); a
//    few QTest cases click the real widgets of frmKel.

#include "builder/UiServices.h"
#include "builder/frmKelState.h"
#include "builder/frmKelView.h"
#include "platform/forms/BusyPointer.h"
#include "platform/spreadsheet/Workbook.h"
#include "querymodel/BuilderWindow.h"

#include <QString>
#include <functional>
#include <memory>

class clsFieldRetrieval;

class frmKelPresenter : public querymodel::BuilderWindow {
public:
    static const QString kDesignCaption;

    explicit frmKelPresenter(frmKelView& view);
    ~frmKelPresenter() override;

    // One statement of a handler that goes on past its failures: whatever it
    // throws is dropped and the handler's next statement runs.
    template <typename Step>
    static void step(Step&& statement)
    {
        try {
            statement();
        } catch (...) {
        }
    }
    // The recordset, or "Object variable not set" when there is none.
    static ado::RecordsetPtr need(const ado::RecordsetPtr& rs);
    // A failure's description: a run-time error's own, otherwise what().
    static QString describe(const std::exception& failure);

    frmKelState& state() { return m_state; }
    const frmKelState& state() const { return m_state; }

    // ---- Life cycle ----
    // Runs Form_Load; a failure in it takes the load's failure path
    // (LoadFailed) and gives false, and the window is then unloaded.
    bool Load();
    void Form_Load();   // throws on a failure
    // The load's failure path: the message box; the next close skips the
    // save question.
    void LoadFailed(const QString& description);
    // The closing rule: sets Cancel to keep the window open.
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    // Releases the window's query and lists and reports the closing through
    // the bridge.
    void Form_Unload();
    void Form_Resize();
    void cmdExit_Click();
    void SetStatusText(const QString& text);

    // Load step 2, also run by the opening of a saved query: the run button's
    // width and the view button by the provider.
    void ApplyProviderButtons();
    // Load step 2: the join types, "<>" only on SQL Server. Runs again
    // without repeating an item.
    void FillJoinTypeList();

    // Saving: writes the query; true when it was written. The saving code
    // sets saveQuery; without it nothing is written.
    bool cmdSaveQuery_Click();
    std::function<bool(frmKelPresenter&)> saveQuery;
    // Opening a saved query at load (bOpenQuery); set by the saved-query
    // code. Without it nothing is opened and sQueryPath stays empty.
    std::function<void(frmKelPresenter&)> loadSavedQuery;
    void LoadSavedQuery();

    // ---- Saved queries ----
    // The save (the default saveQuery): the Save dialog, then the files.
    bool SaveQueryFiles();
    void SaveFile();
    // The open at load (the default loadSavedQuery) and its Open dialog.
    void OpenSavedQuery();
    void OpenFile();
    void cmdDeleteQuery_Click();
    void DeleteQuery();
    CommonDialog cdlgOpenSaveOrv;
    ado::RecordsetPtr rsQueryValues;

    // ---- Tab flow, field retrieval and enabling ----
    void TabKel_Click(int& PreviousTab);
    void RetrieveQueryFields();
    void RebuildOutputFields();
    void FillAvailableFieldList();
    void PrepareJoinTables();
    void oFieldRetrieval_FieldCollectionError(QString& ErrorDescription);
    void EnableQueryOptions(qint32& n);
    void SingleTableJump();
    void EnforceSingleTable();
    void EnableBuilderTabs(bool& bEnable, QString& sMode);
    // The results reset of the tab flow.
    void ResetQueryResults();

    // ---- Running the query and the results tab ----
    void cmdRunQuery_Click();
    void dgrQueryResults_HeaderClick(qint16 ColIndex);
    void cmdAsc_Click();
    void cmdDesc_Click();
    void cmdResAddSplit_Click();
    void cmdResDeleteSplit_Click();

    // ---- Database views and the spreadsheet export ----
    void cmdCreateView_Click();
    QString AlterExistingView(const QString& name);
    bool ViewNameExists(const QString& quotedName) const;
    void cmdExcel_Click();
    void ExportQueryToExcel();
    void ExportQueryToExcel97(const QString& choice);

    // ---- Table and field selection ----
    void cmdPymTableRight_Click();
    void cmdPymTableRightAll_Click();
    void cmdPymTableLeft_Click();
    void cmdPymTableLeftAll_Click();
    void lstPymTableSelection_Click();
    void lstPymTableSelection_DblClick();
    void lstPymTableTo_Click();
    void lstPymTableTo_DblClick();
    void cmdPymFieldRight_Click();
    void cmdPymFieldRightAll_Click();
    void cmdPymFieldLeft_Click();
    void cmdPymFieldLeftAll_Click();
    void lstPymFieldFrom_Click();
    void lstPymFieldFrom_DblClick();
    void lstPymFieldTo_Click();
    void lstPymFieldTo_DblClick();
    void AddRemovedTable(int Index);
    void DropRemovedTable(int Index);
    void ClearJoinsIfAny();

    // ---- Build Query tab: criterion entry, options, value search
    //      (frmKelBuildQuery.cpp) ----
    void optQuery_Click(int Index);
    void lstSelectedFields_Click();
    void lstOperands_Click();
    void cmbAvailableValues1_Change();
    void cmbAvailableValues1_Click();
    void cmbAvailableValues2_Change();
    void cmbAvailableValues2_Click();
    void cmdCommit_Click();
    void FillQueryFieldList();
    void FillGroupFieldList();
    void ShowCriterionPreview();
    void PresetAndOr();
    void chkDistinct_Click();
    void txtTopX_Change();
    void chkPercent_Click();
    void cmdFieldValues_Click();

    // ---- Build Query tab: SQL window and criteria grid
    //      (frmKelCriteriaGrid.cpp) ----
    void cmdSQLView_Click();

    // ---- Build Joins (frmKelJoins.cpp) ----
    // Handlers without handling of their own throw; the wiring reports a
    // failure of one the end user started ("Error : " and the description).
    void cmbJoinTables_Change(int Index);
    void cmbJoinTables_Click(int Index);
    void cmbJoinType_Change();
    void cmbJoinType_Click();
    void cmdEditWhere_Click();
    // A condition too long for the cell puts back what the cell held.
    void dgrSQL_CellEdited(int ColIndex, const forms::CellBeforeEdit& before);
    void dgrSQL_CellButtonClick(int ColIndex);
    // The text a criteria cell holds once its bare value is made a
    // condition; the text itself when it already is one or is empty.
    QString cellCondition(const QString& typed);
    void dgrSQL_HeaderClick(int ColIndex);
    void dgrSQL_EditRefused(qint64 number, const QString& description);
    void cmdSplit_Click();
    void cmdDeleteSplit_Click();
    void ShowSplitButtons();
    void ShowCellButtons();

    // ---- Build Query tab: the editing and reset buttons
    //      (frmKelEditButtons.cpp) ----
    void cmdEditCalcField_Click();
    void cmdEditGroup_Click();
    void cmdEditOrder_Click();
    void cmdCalcField_Click();
    void cmdResetSQL_Click();

    // ---- Called here, filled by the handlers of the later tabs ----
    void cmdlockTables_Click();
    void lstJoinFields_Click(int Index);
    // Reports its own failure and takes the click's rows and flags back.
    void cmdAddJoin_Click();
    void cmdResetJoins_Click();
    void dgrJoins_ButtonClick(int ColIndex);
    void dgrJoins_Moved();
    void lstJoinCompare_Click();
    void FillJoinFieldList(const QString& table, qint16 side);
    void SetJoinTypeToolTip();
    void SetJoinGridWidths();
    void RecordJoinPair();
    void FillJoinFromTables();
    void ClearJoins();
    // After a table move: when the joins still take in every selected table,
    // the later tabs open as the join text opens them.
    void EnableJoinedTabs();
    void PreselectMatchingFields();
    // The control given the focus last (nullptr before any).
    const forms::ControlState* focusedControl = nullptr;
    // Tests: runs before each write of Add Join (1 the join row, 2 the pair's
    // rows, 3 the chain, 4 the join flags, 5 the grid), so a test can make
    // any of them fail.
    std::function<void(int step)> addJoinStepHook;

    // ---- Window-level values ----
    QString sQueryPath;
    QString sOpenQueryError;
    bool bTablesChanged = false;
    // Keyed by the table text.
    std::unique_ptr<core::Collection> colRemoveTables = std::make_unique<core::Collection>();
    std::unique_ptr<core::Collection> colCreatedViews;
    QString sQuotedViewName;
    qint32 lSortColumn = 0;
    std::unique_ptr<clsFieldRetrieval> oFieldRetrieval;

    // Tests: runs before each numbered step of the load (1 to 13), so a
    // test can make any step fail.
    std::function<void(int step)> loadStepHook;

    // ---- querymodel::BuilderWindow, over the state ----
    querymodel::BuilderWindowMembers& members() override { return m_members; }
    std::unique_ptr<querymodel::FieldTypeProbe> newFieldTypeProbe() override;
    int lstPymTableToCount() const override { return m_state.lstPymTableTo.listCount(); }
    int lstPymFieldToCount() const override { return m_state.lstPymFieldTo.listCount(); }
    int lstPymFieldFromCount() const override { return m_state.lstPymFieldFrom.listCount(); }
    int lstSelectedFieldsIndex() const override { return m_state.lstSelectedFields.listIndex(); }
    QString lstSelectedFieldsText() const override { return m_state.lstSelectedFields.text(); }
    void lstSelectedFieldsClear() override { m_state.lstSelectedFields.clear(); }
    void lstSelectedFieldsAddItem(const QString& item) override { m_state.lstSelectedFields.addItem(item); }
    QString lstOperandsText() const override { return m_state.lstOperands.text(); }
    void setLstOperandsEnabled(bool enabled) override { m_state.lstOperands.setEnabled(enabled); }
    QString cmbAvailableValues1Text() const override { return m_state.cmbAvailableValues1.text(); }
    QString cmbAvailableValues2Text() const override { return m_state.cmbAvailableValues2.text(); }
    void setCmbAvailableValues1Enabled(bool enabled) override { m_state.cmbAvailableValues1.setEnabled(enabled); }
    void setCmbAvailableValues2Enabled(bool enabled) override { m_state.cmbAvailableValues2.setEnabled(enabled); }
    int optQueryIndex() const override { return m_state.optQuery.selected(); }
    void setOptQueryIndex(int index) override { m_state.optQuery.setValue(index, true); }
    int optAndOrIndex() const override { return m_state.optAndOr.selected(); }
    bool chkDistinctTicked() const override { return m_state.chkDistinct.value() == 1; }
    bool chkPercentTicked() const override { return m_state.chkPercent.value() == 1; }
    QString txtTopXText() const override { return m_state.txtTopX.text(); }
    void setFraQueryOptionsEnabled(bool enabled) override { m_state.fraQueryOptions.setEnabled(enabled); }
    void setCmdRunQueryEnabled(bool enabled) override { m_state.cmdRunQuery.setEnabled(enabled); }
    void setCmdFieldValuesEnabled(bool enabled) override { m_state.cmdFieldValues.setEnabled(enabled); }
    QString txtSQLText() const override { return m_state.txtSQL.text(); }
    void setTxtSQLText(const QString& text) override { m_state.txtSQL.setText(text); }
    void setTxtSQLVisible(bool visible) override { m_state.txtSQL.setVisible(visible); }
    void colorTxtSQL(const querymodel::KeywordColouring& colouring) override { m_state.txtSQL.setColouring(colouring); }
    void setTabEnabled(int tabIndex, bool enabled) override { m_state.TabKel.setTabEnabled(tabIndex, enabled); }
    void setTabVisible(int tabIndex, bool visible) override { m_state.TabKel.setTabVisible(tabIndex, visible); }
    int msgBox(const QString& prompt, int buttons, const QString& title) override;
    void setBusyPointer(bool busy) override;

    frmKelView& view() { return m_view; }

private:
    void wireHandlers();
    void wireJoinHandlers();
    void ReportJoinFailure(const std::exception& failure);
    void GiveFocus(forms::ControlState& control);
    void EmptyJoinTableCombo(int Index);
    void LockTables();
    void UnlockTables();
    void wireSavedQueryHandlers();
    void OpenFailed();
    void wireBuildQueryHandlers();
    void wireEditButtonHandlers();
    void EditFieldOrder(const QString& mode);
    void ValueBoxChanged(int box);
    void EnableCommitForValues();
    void RowLimitChanged();
    bool m_toldMixedOrLines = false;
    void wireResultsHandlers();
    void SortQueryResults(bool descending);
    void wireViewAndExportHandlers();
    void AddCreatedView();
    void RunExport(spreadsheet::ExportLayout layout, const QString& writingStatus);
    void loadStep(int step);
    void ApplyLabelLooks();
    void CaptionControlsByTag(int first, int last);
    void ReportRetrievalErrors(const QStringList& errors);
    void RebuildStatementQuietly(bool withColours);

    frmKelView& m_view;
    frmKelState m_state;
    querymodel::BuilderWindowMembers m_members;
    std::unique_ptr<forms::BusyPointer> m_modelBusy;
};

// The field type probe the criterion commit asks, over the control's
// clsFieldType (a private connection for each question).
std::unique_ptr<querymodel::FieldTypeProbe> makeFieldTypeProbe();
