/*
 * Edits a criteria text in memory and reports the result through the shared globals. Form_Load
 * takes the text from sCriteriaText and remembers it; the handlers then change only txtCriteria.
 * OK compares the two and writes the global back only on a difference, while Cancel and the close
 * box just clear the changed flag.
 */
#include "dialogs/frmCriteriaBuilderPresenter.h"

#include "control/KelGlobalDeclarations.h"

const QString frmCriteriaBuilderPresenter::kCaption = QStringLiteral(" Build Field Value Criteria");

const std::array<frmCriteriaBuilderPresenter::InsertButton, frmCriteriaBuilderPresenter::kInsertButtons>&
frmCriteriaBuilderPresenter::insertButtons()
{
    // The order is fixed: the cmd..._Click handlers and the dialog's layout address these entries
    // by number, so new entries belong at the end.
    static const std::array<InsertButton, kInsertButtons> buttons = {{
        {"cmd0", "0", false},
        {"cmd1", "1", false},
        {"cmd2", "2", false},
        {"cmd3", "3", false},
        {"cmd4", "4", false},
        {"cmd5", "5", false},
        {"cmd6", "6", false},
        {"cmd7", "7", false},
        {"cmd8", "8", false},
        {"cmd9", "9", false},
        {"cmdPoint", ".", false},
        {"cmdApos", "'", false},
        {"cmdEquals", "=", false},
        {"cmdGreaterThan", ">", false},
        {"cmdLessThan", "<", false},
        {"cmdGreaterThanorEqual", ">=", false},
        {"cmdLessThanorEqual", "<=", false},
        {"cmdNotEqual", "<>", false},
        {"cmdWildCard1", "%", false},
        {"cmdWildCard2", "*", false},
        {"cmdWildCard3", "?", false},
        {"cmdAnd", "AND", true},
        {"cmdBetween", "BETWEEN", true},
        {"cmdLike", "LIKE", true},
    }};
    return buttons;
}

void frmCriteriaBuilderPresenter::Form_Load()
{
    m_openingText = kel().sCriteriaText;
    txtCriteria.text = m_openingText;
    txtCriteria.selStart = int(m_openingText.size());
    txtCriteria.selLength = 0;
}

void frmCriteriaBuilderPresenter::insertButton_Click(int index)
{
    if (index < 0 || index >= kInsertButtons)
        return;
    const InsertButton& b = insertButtons()[size_t(index)];
    const QString& t = txtCriteria.text;
    // The caret is forced into the text: a selStart of 9 in a text of 4 characters becomes 4.
    const int s = qBound(0, txtCriteria.selStart, int(t.size()));
    // A selection is kept: it moves behind the inserted piece.
    QString piece = QString::fromLatin1(b.text);
    // Pressing AND at the end of ">5" gives ">5 AND".
    if (b.blankBefore)
        piece.prepend(u' ');
    // t refers to the text being assigned; the right side is built whole before the assignment.
    txtCriteria.text = t.left(s) + piece + t.mid(s);
    // The caret goes to the end of the whole text, so the next press appends.
    txtCriteria.selStart = int(txtCriteria.text.size());
    txtCriteria.selLength = 0;
}

void frmCriteriaBuilderPresenter::cmdDelete_Click()
{
    txtCriteria.text.clear();
    txtCriteria.selStart = 0;
    txtCriteria.selLength = 0;
}

void frmCriteriaBuilderPresenter::cmdCriteriaOK_Click()
{
    auto& k = kel();
    // Text changed and then restored counts as unchanged, and a cleared box counts as a change
    // unless it opened empty.
    if (txtCriteria.text != m_openingText) {
        k.bCriteriaChanged = true;
        k.sCriteriaText = txtCriteria.text;
    } else {
        k.bCriteriaChanged = false;
    }
    m_unloaded = true;
}

void frmCriteriaBuilderPresenter::cmdCriteriaCancel_Click()
{
    // sCriteriaText keeps its value; the flag is cleared so that a true left from an earlier use
    // is not taken for a change.
    kel().bCriteriaChanged = false;
    m_unloaded = true;
}

void frmCriteriaBuilderPresenter::Form_QueryUnload()
{
    cmdCriteriaCancel_Click();
}
