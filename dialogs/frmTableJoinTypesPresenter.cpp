/*
 * Holds the join-type dialog's behaviour: Form_Load fills captions by tag and clears the options,
 * a click selects one option and its comparison text, and either button or the close box clears
 * that text and marks the dialog unloaded.
 */
#include "dialogs/frmTableJoinTypesPresenter.h"

const QString frmTableJoinTypesPresenter::kCaption = QStringLiteral(" Join Properties");

frmTableJoinTypesPresenter::frmTableJoinTypesPresenter()
{
    Label4.tag = 152;
    Label1.tag = 153;
    Label2.tag = 154;
    cmdOK.tag = 231;
    cmdCancel.tag = 230;
}

void frmTableJoinTypesPresenter::Form_Load()
{
    // Labels and command buttons only: the frame and the options have no
    // caption of their own.
    dialogs::captionByTag({&Label4, &Label1, &Label2, &cmdOK, &cmdCancel}, 101, 231);
    for (dialogs::OptionState& o : optJoinType)
        o.value = false;
}

void frmTableJoinTypesPresenter::optJoinType_Click(int Index)
{
    static const char* const comparisons[] = {"=", "=>", "<="};
    // An index outside 0 to 2 changes nothing.
    if (Index < 0 || Index > 2)
        return;
    // Index 1 gives false, true, false and the text "=>".
    for (int i = 0; i < 3; ++i)
        optJoinType[i].value = i == Index;
    m_joinType = QString::fromLatin1(comparisons[Index]);
}

void frmTableJoinTypesPresenter::cmdOK_Click()
{
    m_joinType.clear();
    m_unloaded = true;
}

void frmTableJoinTypesPresenter::cmdCancel_Click()
{
    m_joinType.clear();
    m_unloaded = true;
}

void frmTableJoinTypesPresenter::Form_QueryUnload()
{
    cmdCancel_Click();
}
