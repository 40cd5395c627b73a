#pragma once

#include "dialogs/ControlState.h"

#include <QString>

// The join-type dialog without its widgets: three kinds of join as option
// buttons, OK and Cancel. It keeps the comparison text of the option
// clicked last while it is open and hands nothing back.
class frmTableJoinTypesPresenter {
public:
    static const QString kCaption;

    frmTableJoinTypesPresenter();

    void Form_Load();
    void optJoinType_Click(int Index);
    void cmdOK_Click();
    void cmdCancel_Click();
    // The window's close box: as Cancel.
    void Form_QueryUnload();

    bool unloaded() const { return m_unloaded; }
    // The comparison text of the option clicked last ("" before any).
    const QString& joinType() const { return m_joinType; }

    dialogs::ControlState Frame1;
    dialogs::OptionState optJoinType[3];
    dialogs::ControlState Label4;
    dialogs::ControlState Label1;
    dialogs::ControlState Label2;
    dialogs::ControlState cmdOK;
    dialogs::ControlState cmdCancel;

private:
    QString m_joinType;
    bool m_unloaded = false;
};
