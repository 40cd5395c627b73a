// The criteria keypad without widgets: the insert rule of its buttons, Clear,
// and what OK, Cancel and the close box hand back.
#include "dialogs/frmCriteriaBuilderPresenter.h"

#include "QtPrint.h"
#include "control/KelGlobalDeclarations.h"

#include <gtest/gtest.h>

namespace {

// Each test starts and ends with a reset kel(), because the presenter takes its text from that
// shared object and reports back through it; a text or flag left by one test would otherwise reach
// the next.
class CriteriaBuilder : public ::testing::Test {
protected:
    void SetUp() override { resetKel(); }
    void TearDown() override { resetKel(); }

    // The text goes into kel() first, since Form_Load() takes it from there. The presenter comes
    // back by value, loaded and not yet closed.
    frmCriteriaBuilderPresenter open(const QString& text)
    {
        kel().sCriteriaText = text;
        frmCriteriaBuilderPresenter p;
        p.Form_Load();
        return p;
    }
};

// Finds a button by its control name, so the cases don't depend on the order of the presenter's
// table. An unknown name gives -1, which is no valid index.
int buttonIndex(const char* name)
{
    const auto& table = frmCriteriaBuilderPresenter::insertButtons();
    for (int i = 0; i < frmCriteriaBuilderPresenter::kInsertButtons; ++i) {
        if (qstrcmp(table[size_t(i)].name, name) == 0)
            return i;
    }
    return -1;
}

TEST_F(CriteriaBuilder, LoadPutsTheTextInTheBoxWithTheCaretAtItsEnd)
{
    auto p = open(QStringLiteral("= 5"));
    EXPECT_EQ(p.txtCriteria.text, QStringLiteral("= 5"));
    EXPECT_EQ(p.txtCriteria.selStart, 3);
    auto empty = open(QString());
    EXPECT_EQ(empty.txtCriteria.text, QString());
    EXPECT_EQ(empty.txtCriteria.selStart, 0);
}

TEST_F(CriteriaBuilder, EveryButtonInsertsItsCaptionAndOnlyTheThreeKeywordsABlankBeforeIt)
{
    const char* const expected[][2] = {
        {"cmd0", "0"}, {"cmd1", "1"}, {"cmd2", "2"}, {"cmd3", "3"}, {"cmd4", "4"}, {"cmd5", "5"},
        {"cmd6", "6"}, {"cmd7", "7"}, {"cmd8", "8"}, {"cmd9", "9"}, {"cmdPoint", "."}, {"cmdApos", "'"},
        {"cmdEquals", "="}, {"cmdGreaterThan", ">"}, {"cmdLessThan", "<"}, {"cmdGreaterThanorEqual", ">="},
        {"cmdLessThanorEqual", "<="}, {"cmdNotEqual", "<>"}, {"cmdWildCard1", "%"}, {"cmdWildCard2", "*"},
        {"cmdWildCard3", "?"}, {"cmdAnd", " AND"}, {"cmdBetween", " BETWEEN"}, {"cmdLike", " LIKE"},
    };
    // Ties the list to the presenter's table: a button added there without an entry here fails at
    // once instead of going untested.
    ASSERT_EQ(std::size(expected), size_t(frmCriteriaBuilderPresenter::kInsertButtons));
    for (const auto& [name, text] : expected) {
        // A new presenter for each button keeps the box empty, so the result is the inserted piece
        // alone: cmdAnd must give " AND", with the caret at 4.
        auto p = open(QString());
        const int i = buttonIndex(name);
        ASSERT_GE(i, 0) << name;
        p.insertButton_Click(i);
        EXPECT_EQ(p.txtCriteria.text, QString::fromLatin1(text)) << name;
        EXPECT_EQ(p.txtCriteria.selStart, p.txtCriteria.text.size()) << name;
    }
}

// One run of presses on an opened keypad. The name becomes part of the test's name, so it has to
// be unique in the suite and hold only letters, digits or underscores.
struct InsertCase {
    const char* name;
    const char* opening;
    // -1 leaves the caret where the load put it, and selLength is then ignored.
    int selStart;
    int selLength;
    std::vector<const char*> presses;
    const char* expected;
};

class CriteriaBuilderInserts : public CriteriaBuilder, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(CriteriaBuilderInserts, PiecesGoInAtTheCaretAndTheCaretToTheEnd)
{
    const InsertCase& c = GetParam();
    auto p = open(QString::fromUtf8(c.opening));
    if (c.selStart >= 0) {
        p.txtCriteria.selStart = c.selStart;
        p.txtCriteria.selLength = c.selLength;
    }
    // Only the first press uses the caret set above. From "= 5" with the caret at 1, cmd1 gives
    // "=1 5" and moves the caret to 4, so cmd2 appends and the result is "=1 52".
    for (const char* button : c.presses)
        p.insertButton_Click(buttonIndex(button));
    EXPECT_EQ(p.txtCriteria.text, QString::fromUtf8(c.expected));
    EXPECT_EQ(p.txtCriteria.selStart, p.txtCriteria.text.size());
    EXPECT_EQ(p.txtCriteria.selLength, 0);
}

// Two cases mark the edges of the rule: a selected "5" in "= 5" is not replaced, the 6 goes in
// before it to give "= 65"; and a caret at 9 in the two-character "ab" counts as the end, giving
// "ab.".
INSTANTIATE_TEST_SUITE_P(
    Cases, CriteriaBuilderInserts,
    ::testing::Values(
        InsertCase{"SevenOnEmpty", "", -1, 0, {"cmd7"}, "7"},
        InsertCase{"AndAtTheStart", "= 5", 0, 0, {"cmdAnd"}, " AND= 5"},
        InsertCase{"DigitBeforeTheSelectionWhichStays", "= 5", 2, 1, {"cmd6"}, "= 65"},
        InsertCase{"BetweenOnEmpty", "", -1, 0, {"cmdBetween"}, " BETWEEN"},
        InsertCase{"SecondPressAppends", "= 5", 1, 0, {"cmd1", "cmd2"}, "=1 52"},
        InsertCase{"LikeWithWildcards", "", -1, 0, {"cmdLike", "cmdApos", "cmdWildCard1", "cmdApos"}, " LIKE'%'"},
        InsertCase{"CaretBeyondTheText", "ab", 9, 0, {"cmdPoint"}, "ab."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CriteriaBuilder, ClearEmptiesTheBoxAndLeavesTheHandOverAlone)
{
    auto p = open(QStringLiteral("> 3"));
    p.cmdDelete_Click();
    EXPECT_EQ(p.txtCriteria.text, QString());
    EXPECT_EQ(p.txtCriteria.selStart, 0);
    EXPECT_FALSE(p.unloaded());
    EXPECT_EQ(kel().sCriteriaText, QStringLiteral("> 3"));
}

struct CloseCase {
    const char* name;
    const char* opening;
    const char* typed;      // the box's text when the window is closed
    int close;              // 0 OK, 1 Cancel, 2 the close box
    bool changed;
    const char* handedBack;
};

class CriteriaBuilderCloses : public CriteriaBuilder, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CriteriaBuilderCloses, OkHandsBackOnlyAChangedText)
{
    const CloseCase& c = GetParam();
    // An earlier showing that ended with a changed OK must not leak into this one.
    kel().bCriteriaChanged = true;
    auto p = open(QString::fromUtf8(c.opening));
    // The box is emptied before the final text goes in, so RetypedTheSame shows that OK compares
    // the closing text with the opening one; edits in between don't count as a change.
    p.cmdDelete_Click();
    p.txtCriteria.text = QString::fromUtf8(c.typed);
    if (c.close == 0)
        p.cmdCriteriaOK_Click();
    else if (c.close == 1)
        p.cmdCriteriaCancel_Click();
    else
        p.Form_QueryUnload();
    EXPECT_TRUE(p.unloaded());
    EXPECT_EQ(kel().bCriteriaChanged, c.changed);
    EXPECT_EQ(kel().sCriteriaText, QString::fromUtf8(c.handedBack));
}

// The comparison is exact: letter case alone or one trailing blank counts as a change, and an
// emptied box is handed back as an empty text. Nor is the syntax checked, as "))) '" is passed on
// unaltered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriteriaBuilderCloses,
    ::testing::Values(CloseCase{"RetypedTheSame", "= 5", "= 5", 0, false, "= 5"},
                      CloseCase{"OnlyLetterCase", "like 'A%'", "LIKE 'A%'", 0, true, "LIKE 'A%'"},
                      CloseCase{"OnlyABlank", "= 5", "= 5 ", 0, true, "= 5 "},
                      CloseCase{"ClearedAlone", "= 5", "", 0, true, ""},
                      CloseCase{"CancelAfterEdits", "= 5", "> 7", 1, false, "= 5"},
                      CloseCase{"CloseBoxAfterEdits", "= 5", "> 7", 2, false, "= 5"},
                      CloseCase{"AnyTextAtAll", "", "))) '", 0, true, "))) '"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
