#pragma once

#include "dialogs/ControlState.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <functional>

// The field-order dialog without its widgets: the group list, the order list
// or the calculated fields (sEditMode "Group", "Order" or "Calc"), to be
// reordered, switched in or out of the output, deleted with what depends on
// them, or (calculated fields) edited through the calculated-field dialog.
class frmFieldOrderPresenter {
public:
    static const QString kDesignCaption;
    static const QString kOutputToolTip;

    frmFieldOrderPresenter();

    void Form_Load();
    void FillFieldList();
    void lstFields_Click();
    void chkOutput_Click();
    void cmdUpDown_Click(int Index);
    void cmdDelete_Click();
    void cmdEdit_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The window's close box: as Cancel.
    void Form_QueryUnload();

    // Code setting the check box runs its click handling when its value
    // really changes, as the user's click does.
    void setChkOutputValue(int value);
    // Code selecting an entry runs the list's click handling.
    void selectEntry(int index);

    // Shows the calculated-field dialog modally over this one and returns
    // once it has closed; set by whoever shows this window.
    std::function<void()> showCalcFields;

    bool unloaded() const { return m_unloaded; }
    QString focusRequest;
    QString caption;

    dialogs::ControlState fraOrder;
    dialogs::ListState lstFields;
    dialogs::ControlState lblAlias;
    dialogs::TextState txtAlias;
    dialogs::ControlState fraMove;
    dialogs::ControlState cmdUpDown[2];
    dialogs::ControlState Frame1;
    dialogs::ControlState cmdDelete;
    dialogs::CheckState chkOutput;
    dialogs::ControlState cmdEdit;
    dialogs::ListState lstAlias;
    dialogs::ControlState cmdCancel;
    dialogs::ControlState cmdOK;

private:
    enum class Mode { None, Group, Order, Calc };
    ado::RecordsetPtr recordset() const;
    bool hasColumnsAndRows() const;
    // The row an entry was listed from (1-based position in R), 0 for none.
    qint64 sourceRow(int index) const;
    // Puts R on the entry's row; false when it has none.
    bool toSourceRow(int index) const;
    void setMoveButtons();
    void deleteOrderEntry(const QString& entry);
    void deleteCalcEntry(const QString& entry, int index);
    void deleteGroupEntry(const QString& entry, const QString& shownAlias);
    ado::RecordsetPtr rebuiltInListOrder() const;
    void renameCalcField(const QString& oldExpression, const QString& newExpression);

    Mode m_mode = Mode::None;
    QList<qint64> m_sourceRows;   // beside lstFields, moved with its entries
    bool m_unloaded = false;
};
