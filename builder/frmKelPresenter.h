#pragma once

#include "builder/frmKelView.h"
#include "querymodel/BuilderWindow.h"

#include <QString>
#include <functional>

// The builder window without its widgets: its state and its handlers, named
// after the window's events and controls. The query model reaches the
// window through it (querymodel::BuilderWindow); it reaches the widgets
// through frmKelView.
class frmKelPresenter : public querymodel::BuilderWindow {
public:
    static const QString kDesignCaption;

    explicit frmKelPresenter(frmKelView& view);
    ~frmKelPresenter() override;

    // The window's events.
    // Load: runs Form_Load; a failure in it takes the load's failure path
    // (LoadFailed) and gives false, and the window is then unloaded.
    bool Load();
    void Form_Load();                                    // throws on a failure
    // The load's failure path: the message box, and the next close skips
    // the save question.
    void LoadFailed(const QString& description);
    // The closing rule: sets Cancel to keep the window open.
    void Form_QueryUnload(int& Cancel, int UnloadMode);
    // Releases the window's query and lists and reports the closing through
    // the bridge.
    void Form_Unload();

    void cmdExit_Click();
    // The save of the query, run by the closing question's Yes.
    void cmdSaveQuery_Click();
    // Where the save is done; set by the code that writes saved queries.
    std::function<void(frmKelPresenter&)> saveQuery;

    // Window-level values of the saved-query launch.
    QString sQueryPath;
    QString sOpenQueryError;

    // querymodel::BuilderWindow
    querymodel::BuilderWindowMembers& members() override { return m_members; }
    std::unique_ptr<querymodel::FieldTypeProbe> newFieldTypeProbe() override;
    int lstPymTableToCount() const override { return m_view.lstPymTableToCount(); }
    int lstPymFieldToCount() const override { return m_view.lstPymFieldToCount(); }
    int lstPymFieldFromCount() const override { return m_view.lstPymFieldFromCount(); }
    int lstSelectedFieldsIndex() const override { return m_view.lstSelectedFieldsIndex(); }
    QString lstSelectedFieldsText() const override { return m_view.lstSelectedFieldsText(); }
    void lstSelectedFieldsClear() override { m_view.lstSelectedFieldsClear(); }
    void lstSelectedFieldsAddItem(const QString& item) override { m_view.lstSelectedFieldsAddItem(item); }
    QString lstOperandsText() const override { return m_view.lstOperandsText(); }
    void setLstOperandsEnabled(bool enabled) override { m_view.setLstOperandsEnabled(enabled); }
    QString cmbAvailableValues1Text() const override { return m_view.cmbAvailableValues1Text(); }
    QString cmbAvailableValues2Text() const override { return m_view.cmbAvailableValues2Text(); }
    void setCmbAvailableValues1Enabled(bool enabled) override { m_view.setCmbAvailableValues1Enabled(enabled); }
    void setCmbAvailableValues2Enabled(bool enabled) override { m_view.setCmbAvailableValues2Enabled(enabled); }
    int optQueryIndex() const override { return m_view.optQueryIndex(); }
    void setOptQueryIndex(int index) override { m_view.setOptQueryIndex(index); }
    int optAndOrIndex() const override { return m_view.optAndOrIndex(); }
    bool chkDistinctTicked() const override { return m_view.chkDistinctTicked(); }
    bool chkPercentTicked() const override { return m_view.chkPercentTicked(); }
    QString txtTopXText() const override { return m_view.txtTopXText(); }
    void setFraQueryOptionsEnabled(bool enabled) override { m_view.setFraQueryOptionsEnabled(enabled); }
    void setCmdRunQueryEnabled(bool enabled) override { m_view.setCmdRunQueryEnabled(enabled); }
    void setCmdFieldValuesEnabled(bool enabled) override { m_view.setCmdFieldValuesEnabled(enabled); }
    QString txtSQLText() const override { return m_view.txtSQLText(); }
    void setTxtSQLText(const QString& text) override { m_view.setTxtSQLText(text); }
    void setTxtSQLVisible(bool visible) override { m_view.setTxtSQLVisible(visible); }
    void colorTxtSQL(const querymodel::KeywordColouring& colouring) override { m_view.colorTxtSQL(colouring); }
    void setTabEnabled(int tabIndex, bool enabled) override { m_view.setTabEnabled(tabIndex, enabled); }
    void setTabVisible(int tabIndex, bool visible) override { m_view.setTabVisible(tabIndex, visible); }
    int msgBox(const QString& prompt, int buttons, const QString& title) override;
    void setBusyPointer(bool busy) override { m_view.setBusyPointer(busy); }

    frmKelView& view() { return m_view; }

private:
    frmKelView& m_view;
    querymodel::BuilderWindowMembers m_members;
};

// The field type probe the criterion commit asks, over the control's
// clsFieldType (a private connection for each question).
std::unique_ptr<querymodel::FieldTypeProbe> makeFieldTypeProbe();
