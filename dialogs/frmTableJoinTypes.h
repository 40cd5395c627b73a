/*
 * Declares the Qt side of the join-type dialog: the widgets, the presenter it owns by value, and
 * the overrides through which the base class moves state between the two and learns that the
 * presenter is finished.
 */
#pragma once

#include "dialogs/EditingDialog.h"
#include "dialogs/frmTableJoinTypesPresenter.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The join-type dialog as a Qt dialog over its presenter.
class frmTableJoinTypes : public dialogs::EditingDialog {
    Q_OBJECT
public:
    explicit frmTableJoinTypes(QWidget* opener = nullptr);

    frmTableJoinTypesPresenter& presenter() { return m_presenter; }

    // Created in the constructor with the dialog or Frame1 as parent, so Qt deletes them.
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optJoinType[3] = {};
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void pull() override;
    void push() override;
    bool presenterUnloaded() const override { return m_presenter.unloaded(); }
    void closeBox() override { m_presenter.Form_QueryUnload(); }

private:
    frmTableJoinTypesPresenter m_presenter;
};
