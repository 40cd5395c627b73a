/*
 * Declares the calculated-field window, which owns its presenter by value, so both live and end
 * together. The overrides are the base class's way in: it copies state with pull and push, asks
 * whether the presenter has unloaded, and passes on the close box. The widgets are children of the
 * dialog, which deletes them.
 */
#pragma once

#include "dialogs/EditingDialog.h"
#include "dialogs/frmCalcFieldsPresenter.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace forms {
class RichTextBox;
}

// The calculated-field dialog as a Qt dialog over its presenter.
class frmCalcFields : public dialogs::EditingDialog {
    Q_OBJECT
public:
    explicit frmCalcFields(QWidget* opener = nullptr);

    frmCalcFieldsPresenter& presenter() { return m_presenter; }

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* fraFunctionType = nullptr;
    // Indexed as in the presenter: 0 date, 1 text, 2 maths, 3 logical.
    QRadioButton* optFunctionType[4] = {};
    QListWidget* lstFunctions = nullptr;
    QGroupBox* fraFields = nullptr;
    QListWidget* lstCalcFields = nullptr;
    QGroupBox* fraOperands = nullptr;
    QListWidget* lstOperators = nullptr;
    QGroupBox* fraCriteria = nullptr;
    forms::RichTextBox* txtCriteria = nullptr;
    QPushButton* cmdClear = nullptr;
    QCheckBox* chkShowField = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtAlias = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void pull() override;
    void push() override;
    bool presenterUnloaded() const override { return m_presenter.unloaded(); }
    void closeBox() override { m_presenter.Form_QueryUnload(); }
    // Hands out the presenter's own string, so that clearing it through the pointer ends the
    // request.
    QString* focusRequest() override { return &m_presenter.focusRequest; }

private:
    frmCalcFieldsPresenter m_presenter;
    // One marker for each list that push refills, since their items change independently.
    quint64 m_functionsSeen = ~0ull;
    quint64 m_fieldsSeen = ~0ull;
    quint64 m_operatorsSeen = ~0ull;
};
