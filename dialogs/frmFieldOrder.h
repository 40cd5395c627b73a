/*
 * Declares the window that lists query entries for reordering, deletion and output choice, with
 * its presenter held by value. The protected overrides link the two: they copy state each way,
 * report that a handler has ended the dialog, and pass on the close box.
 */
#pragma once

#include "dialogs/EditingDialog.h"
#include "dialogs/frmFieldOrderPresenter.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The field-order dialog as a Qt dialog over its presenter. Its edit button
// shows the calculated-field dialog over it.
class frmFieldOrder : public dialogs::EditingDialog {
    Q_OBJECT
public:
    explicit frmFieldOrder(QWidget* opener = nullptr);

    frmFieldOrderPresenter& presenter() { return m_presenter; }

    // Qt's parent widgets own these; they are null until the constructor has made them.
    QGroupBox* fraOrder = nullptr;
    QListWidget* lstFields = nullptr;
    QLabel* lblAlias = nullptr;
    QLineEdit* txtAlias = nullptr;
    QGroupBox* fraMove = nullptr;
    QPushButton* cmdUpDown[2] = {};
    QGroupBox* Frame1 = nullptr;
    QPushButton* cmdDelete = nullptr;
    QCheckBox* chkOutput = nullptr;
    QPushButton* cmdEdit = nullptr;
    QListWidget* lstAlias = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void pull() override;
    void push() override;
    bool presenterUnloaded() const override { return m_presenter.unloaded(); }
    void closeBox() override { m_presenter.Form_QueryUnload(); }
    // A pointer to the presenter's own string, so the request can be cleared through it.
    QString* focusRequest() override { return &m_presenter.focusRequest; }

private:
    frmFieldOrderPresenter m_presenter;
    // One marker per list, handed to applyList() by push().
    quint64 m_fieldsSeen = ~0ull;
    quint64 m_aliasSeen = ~0ull;
};
