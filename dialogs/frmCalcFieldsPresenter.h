#pragma once

#include "dialogs/ControlState.h"

#include <QString>
#include <QStringList>

// The calculated-field dialog without its widgets. A new field when
// sEditCalcField is "" at its load, else an edit of that field; OK stores the
// field in rsCalcFields and rsAlias and leaves bCalcFieldOK and
// sStoredCalcField behind.
class frmCalcFieldsPresenter {
public:
    static const QString kCaption;
    static const QString kErrorTitle;
    // The longest expression a calculated field holds (its column's size).
    static constexpr int kMaxExpression = 8000;
    static constexpr int kMaxAlias = 254;

    frmCalcFieldsPresenter();

    void Form_Load();
    void optFunctionType_Click(int Index);
    void lstFunctions_Click();
    void lstFunctions_DblClick();
    void lstCalcFields_Click();
    void lstCalcFields_DblClick();
    void lstOperators_DblClick();
    void txtAlias_Change();
    // Typing in the expression: OK never stays enabled over a blank one.
    void txtCriteria_Change();
    void cmdClear_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The window's close box: as Cancel.
    void Form_QueryUnload();

    void StoreCalcField();
    bool CheckCalcFieldAggregates();
    bool FindGroupedAggregate();

    // Code setting the alias runs its change handling, as typing does.
    void setTxtAliasText(const QString& text);

    bool unloaded() const { return m_unloaded; }
    // The control that a handler gave the focus to last ("" for none); the
    // Qt dialog moves the focus there and clears it.
    QString focusRequest;

    // The four function lists of the load, by the kind of database.
    QStringList colTextFunctions;
    QStringList colDateFunctions;
    QStringList colMathFunctions;
    QStringList colLogicalFunctions;

    dialogs::ControlState Label2;
    dialogs::ControlState fraFunctionType;
    dialogs::OptionState optFunctionType[4];
    dialogs::ListState lstFunctions;
    dialogs::ControlState fraFields;
    dialogs::ListState lstCalcFields;
    dialogs::ControlState fraOperands;
    dialogs::ListState lstOperators;
    dialogs::ControlState fraCriteria;
    dialogs::TextState txtCriteria;
    dialogs::ControlState cmdClear;
    dialogs::CheckState chkShowField;
    dialogs::ControlState Label1;
    dialogs::TextState txtAlias;
    dialogs::ControlState cmdCancel;
    dialogs::ControlState cmdOK;

private:
    // The text a line of the field list inserts: the whole query field for
    // a line of one, the line itself for an aggregate or calculated field.
    QString fieldText(int line) const;
    void insertPiece(const QString& piece);
    void setOkFromTexts();
    bool refuse(const QString& message, const QString& focus);

    bool m_unloaded = false;
};
