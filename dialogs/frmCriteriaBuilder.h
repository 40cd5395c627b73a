#pragma once

#include "dialogs/EditingDialog.h"
#include "dialogs/frmCriteriaBuilderPresenter.h"

#include <array>

class QPushButton;

namespace forms {
class RichTextBox;
}

// The criteria keypad as a Qt dialog over its presenter.
class frmCriteriaBuilder : public dialogs::EditingDialog {
    Q_OBJECT
public:
    explicit frmCriteriaBuilder(QWidget* opener = nullptr);

    frmCriteriaBuilderPresenter& presenter() { return m_presenter; }

    forms::RichTextBox* txtCriteria = nullptr;
    // In the order of frmCriteriaBuilderPresenter::insertButtons(); each is
    // named after its button (cmd0 ... cmdLike).
    std::array<QPushButton*, frmCriteriaBuilderPresenter::kInsertButtons> insertButton{};
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCriteriaOK = nullptr;
    QPushButton* cmdCriteriaCancel = nullptr;

protected:
    void pull() override;
    void push() override;
    bool presenterUnloaded() const override { return m_presenter.unloaded(); }
    void closeBox() override { m_presenter.Form_QueryUnload(); }

private:
    frmCriteriaBuilderPresenter m_presenter;
};
