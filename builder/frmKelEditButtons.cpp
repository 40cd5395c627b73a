// The Build Query tab's editing buttons: the group, order and calculated-field
// lists through the field-order dialog, a new calculated field, and the reset
// of everything the query adds to its fields.
#include "builder/frmKelPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/QueryModel.h"

#include <optional>

void frmKelPresenter::wireEditButtonHandlers()
{
    frmKelState& s = m_state;
    s.cmdEditCalcField.onClick = [this] { cmdEditCalcField_Click(); };
    s.cmdEditGroup.onClick = [this] { cmdEditGroup_Click(); };
    s.cmdEditOrder.onClick = [this] { cmdEditOrder_Click(); };
    s.cmdCalcField.onClick = [this] { cmdCalcField_Click(); };
    s.cmdResetSQL.onClick = [this] { cmdResetSQL_Click(); };
}

// The three field-order buttons differ only in the list the dialog edits.
void frmKelPresenter::EditFieldOrder(const QString& mode)
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    step([&] { s.cmdCommit.setEnabled(false); });
    step([&] { cmdSQLView_Click(); });
    // The rebuilds below replace the recordset the grid showed.
    step([&] { s.dgrSQL.setDataSource(nullptr); });
    const bool picked = s.lstOperands.listIndex() >= 0;
    step([&] { s.cmbAvailableValues1.setEnabled(picked); });
    step([&] { s.cmbAvailableValues2.setEnabled(picked); });
    step([&] { querymodel::RebuildSQL(*this); });
    k.sEditMode = mode;
    step([&] { uiServices().showDialog(EditingDialog::FieldOrder, m_view.dialogOwner()); });
    step([&] { cmdSQLView_Click(); });
}

void frmKelPresenter::cmdEditCalcField_Click()
{
    EditFieldOrder(QStringLiteral("Calc"));
}

void frmKelPresenter::cmdEditGroup_Click()
{
    forms::BusyPointer busy;
    EditFieldOrder(QStringLiteral("Group"));
}

void frmKelPresenter::cmdEditOrder_Click()
{
    EditFieldOrder(QStringLiteral("Order"));
}

void frmKelPresenter::cmdCalcField_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    cmdSQLView_Click();
    s.cmdCommit.setEnabled(false);
    // A new field: nothing handed over for editing.
    k.sEditCalcField.clear();
    k.sEditCalcAlias.clear();
    uiServices().showDialog(EditingDialog::CalcFields, m_view.dialogOwner());
    // The new alias needs its criteria column before the SELECT clause names it.
    querymodel::RebuildWhereColumns(*this);
    querymodel::BuildSelectClause(*this);
    const int mode = s.optQuery.selected();
    if (mode == 0 || mode == 2)
        FillQueryFieldList();
    else
        FillGroupFieldList();
    querymodel::AssembleSQLStatement(*this);
}

void frmKelPresenter::cmdResetSQL_Click()
{
    frmKelState& s = m_state;
    KelGlobalDeclarations& k = kel();
    if (msgBox(resourceText(203), core::vbYesNo + core::vbQuestion, k.sRunTimeControlCaption) != core::vbYes)
        return;

    // Each change runs its own handler, which rewrites the TOP text and the
    // statement; the TOP text ends empty.
    step([&] { s.chkDistinct.setValue(0); });
    step([&] { s.chkPercent.setValue(0); });
    step([&] { s.txtTopX.setText(QString()); });

    for (const core::ErrorInfo& failure : querymodel::ResetQueryModel(*this))
        msgBox(QStringLiteral("Error : ") + failure.description, core::vbCritical, k.sRunTimeControlCaption);

    // What follows goes on past a failing step: the reset has emptied the
    // query, and the window must show that as far as it can.
    step([&] { FillQueryFieldList(); });
    step([&] { FillGroupFieldList(); });
    step([&] { querymodel::RebuildSQL(*this); });
    step([&] { s.cmbAvailableValues1.setText(QString()); });
    step([&] { s.cmbAvailableValues1.setEnabled(false); });
    step([&] { s.cmbAvailableValues2.setText(QString()); });
    step([&] { s.cmbAvailableValues2.setEnabled(false); });
    step([&] { s.cmdFieldValues.setEnabled(false); });
    step([&] { s.lstOperands.setText(QString()); });
    step([&] { s.lstOperands.setEnabled(false); });
    step([&] { s.cmdCommit.setEnabled(false); });
    // The focus alone selects no option button, so the mode stays.
    step([&] { m_view.setFocusOn(QStringLiteral("optQuery(0)")); });
    step([&] { s.optAndOr[0].setEnabled(false); });
    step([&] { s.optAndOr[1].setEnabled(false); });
    step([&] { s.lstSelectedFields.setToolTip(QString()); });
    if (k.sEditMode == QLatin1String("Where")) {
        step([&] { s.dgrSQL.setDataSource(k.rsWhere); });
        step([&] { ShowCellButtons(); });
    }
}
