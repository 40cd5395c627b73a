// The calculated-field dialog without widgets: its lists, the inserts, the
// aggregate check, the alias rules, the store and the edit mode.
#include "DialogFixture.h"

#include "control/OpenDatabaseConnection.h"
#include "control/clsFieldRetrieval.h"
#include "dialogs/frmCalcFieldsPresenter.h"

#include <gtest/gtest.h>

namespace {

// Group rows store this exact text as their aggregate, and the field list and the alias rows are
// compared with the same constant, so setup and expectation cannot drift apart in spelling.
const QString kSumAmount = QStringLiteral("SUM([Orders].[Amount])");

// Holds no presenter itself. What outlives one dialog sits in the state behind kel(), so a test
// can open a second dialog and see what the first one left there.
class CalcFields : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Three columns from two tables, with the column name Id in both. Tests that need other
        // columns call setQueryFields again before open().
        setQueryFields({"[Orders].[Amount]", "[Orders].[Id]", "[Customers].[Id]"});
    }

    // Stands for one showing of the dialog. Form_Load takes the provider, the query fields, the
    // group and calculated rows and the sEdit... values from kel(), so a test has to set these
    // before it calls open().
    std::unique_ptr<frmCalcFieldsPresenter> open()
    {
        auto p = std::make_unique<frmCalcFieldsPresenter>();
        p->Form_Load();
        return p;
    }

    // Types an expression and an alias as the user would and presses OK.
    void store(frmCalcFieldsPresenter& p, const QString& expression, const QString& alias)
    {
        // Assigning the text does not stand for the typing event, so txtCriteria_Change is called
        // by hand. The alias comes second because typing an expression enables nothing, while
        // setting the alias enables OK once both are filled.
        p.txtCriteria.text = expression;
        p.txtCriteria_Change();
        p.setTxtAliasText(alias);
        p.cmdOK_Click();
    }

    // The aliases in row order of rsAlias, which holds those of calculated fields and of
    // aggregates alike.
    static QStringList aliases() { return column(kel().rsAlias, QStringLiteral("Alias")); }
};

TEST_F(CalcFields, LoadCaptionsItsControlsByTagAndStartsOnTheTextFunctions)
{
    auto p = open();
    EXPECT_EQ(p->Label2.caption, QStringLiteral("'Double-Click' list item to select it"));
    EXPECT_EQ(p->fraFunctionType.caption, QStringLiteral("Function Types"));
    EXPECT_EQ(p->fraFields.caption, QStringLiteral("Fields"));
    EXPECT_EQ(p->fraOperands.caption, QStringLiteral("Operators"));
    EXPECT_EQ(p->optFunctionType[1].caption, QStringLiteral("Text"));
    // The option indexes do not follow the reading order: 0 is Date and 1 is Text, and the load
    // starts on index 1.
    EXPECT_EQ(p->optFunctionType[0].caption, QStringLiteral("Date"));
    EXPECT_EQ(p->optFunctionType[2].caption, QStringLiteral("Math"));
    EXPECT_EQ(p->optFunctionType[3].caption, QStringLiteral("Logical"));
    EXPECT_EQ(p->fraCriteria.caption, QStringLiteral("Criteria"));
    EXPECT_EQ(p->cmdClear.caption, QStringLiteral("Clear"));
    EXPECT_EQ(p->chkShowField.caption, QStringLiteral("Show Calculated Field in Query Results"));
    EXPECT_EQ(p->Label1.caption, QStringLiteral("Calculated Field Alias:"));
    EXPECT_EQ(p->cmdCancel.caption, QStringLiteral("&Cancel"));
    EXPECT_EQ(p->cmdOK.caption, QStringLiteral("&OK"));
    EXPECT_TRUE(p->optFunctionType[1].value);
    EXPECT_EQ(p->lstFunctions.items(), p->colTextFunctions);
    EXPECT_EQ(p->chkShowField.value, 1);
    // Expression and alias are both empty at the load of a new field, so there is nothing to
    // confirm yet.
    EXPECT_FALSE(p->cmdOK.enabled);
    EXPECT_TRUE(p->txtAlias.enabled);
    EXPECT_EQ(p->txtAlias.maxLength, 254);
    EXPECT_EQ(p->lstOperators.items(),
              QStringList({"+", "-", "/", "*", "&", "=", ">", "<", "(", ")", "'"}));
}

// The expected lists for one provider name. The members run text, date, math, logical, which
// differs from the order of the option buttons.
struct ProviderCase {
    const char* provider;
    QStringList text, date, math, logical;
};

// The part between << and >> is a placeholder that the user selects and overwrites. In
// LEFT(<<string,n>>) it starts at position 5 and is 12 characters long, which is the selection the
// insert cases below use.
const QStringList kJetText = {"LEFT(<<string,n>>)", "RIGHT(<<string,n>>)", "MID(<<string,start n,length n>>)",
                              "TRIM(<<string>>)", "LTRIM(<<string>>)", "RTRIM(<<string>>)", "LEN(<<string>>)",
                              "UCASE(<<string>>)", "LCASE(<<string>>)"};
const QStringList kJetDate = {"MINUTE(<<number>>)", "HOUR(<<number>>)", "DAY(<<number>>)", "MONTH(<<number>>)",
                              "YEAR(<<number>>)", "TIME()", "NOW()", "WEEKDAY()"};
const QStringList kJetMath = {"ABS(<<number>>)", "ATN(<<number>>)", "COS(<<number>>)", "EXP(<<number>>)",
                              "FIX(<<number>>)", "INT(<<number>>)", "LOG(<<number>>)", "RND(<<number>>)",
                              "SGN(<<number>>)", "SIN(<<angle>>)", "SQR(<<number>>)", "TAN(<<number>>)"};
const QStringList kJetLogical = {"IIF(<<expr,true part,false part>>)", "AND", "OR", "NOT"};

class CalcFieldsByProvider : public CalcFields, public ::testing::WithParamInterface<ProviderCase> {};

TEST_P(CalcFieldsByProvider, TheFourFunctionListsFollowTheKindOfDatabase)
{
    const ProviderCase& c = GetParam();
    // Has to be set before open(), because the four function collections are compared right after
    // the load.
    kel().sDatabaseProvider = QString::fromLatin1(c.provider);
    auto p = open();
    EXPECT_EQ(p->colTextFunctions, c.text);
    EXPECT_EQ(p->colDateFunctions, c.date);
    EXPECT_EQ(p->colMathFunctions, c.math);
    EXPECT_EQ(p->colLogicalFunctions, c.logical);
    // Arranged by option index, so date comes before text here. With the order of ProviderCase the
    // first two clicks would be compared with each other's list.
    const QStringList* byIndex[] = {&c.date, &c.text, &c.math, &c.logical};
    for (int i = 0; i < 4; ++i) {
        p->optFunctionType_Click(i);
        EXPECT_EQ(p->lstFunctions.items(), *byIndex[i]) << i;
        // The buttons behave as one group: after a click on index i that one is set and the other
        // three are off, without the test clearing the previous one.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(p->optFunctionType[j].value, i == j);
    }
    // The field and operator lists work whatever the kind.
    EXPECT_EQ(p->lstCalcFields.listCount(), 3);
    EXPECT_EQ(p->lstOperators.listCount(), 11);
}

// Access and Excel share the same lists, SQL Server has its own, and a name outside these, such as
// Oracle or an empty one, gives four empty lists. The comparison is exact to the character: the
// blank at the end of the CAST entry belongs to the entry.
INSTANTIATE_TEST_SUITE_P(
    Providers, CalcFieldsByProvider,
    ::testing::Values(
        ProviderCase{"MS Access", kJetText, kJetDate, kJetMath, kJetLogical},
        ProviderCase{"MS Excel", kJetText, kJetDate, kJetMath, kJetLogical},
        ProviderCase{"SQL Server",
                     {"LEFT(<<string,n>>)", "RIGHT(<<string,n>>)", "LTRIM(<<string>>)", "RTRIM(<<string>>)",
                      "LEN(<<string>>)"},
                     {"DAY(<<number>>)", "MONTH(<<number>>)", "YEAR(<<number>>)", "GETDATE()",
                      "CAST(expression AS data_type) ", "CONVERT(data_type, expression, style)"},
                     {"ABS(<<number>>)", "COS(<<number>>)", "EXP(<<number>>)", "LOG(<<number>>)", "SIN(<<angle>>)",
                      "TAN(<<number>>)"},
                     {"CASE", "WHEN", "THEN", "ELSE", "END", "AND", "OR", "NOT", "IS", "AS", "NULL",
                      "CHAR(<<number>>)"}},
        ProviderCase{"Oracle", {}, {}, {}, {}}, ProviderCase{"", {}, {}, {}, {}}),
    [](const auto& info) {
        // GoogleTest accepts only non-empty names of letters, digits and underscores. "MS Access"
        // becomes MSAccess, and the empty provider needs a name of its own.
        std::string n = info.param.provider;
        std::erase(n, ' ');
        return n.empty() ? std::string("None") : n;
    });

TEST_F(CalcFields, TheFieldListShowsColumnsThenAggregatesThenCalculatedFields)
{
    // Two of these names have a point inside the brackets. The split between table and column must
    // happen at the point between the brackets: [Order Details].[Unit.Price] is listed as
    // [Unit.Price], not as Price].
    setQueryFields({"[Orders].[Amount]", "[Sales.2024].[Amount]", "[Order Details].[Unit.Price]"});
    // Three group rows add a single line to the list, since the field list takes up a group row
    // only for its aggregate.
    addGroupRow("[Orders].[Amount]", kSumAmount, "SUMOFAmount");
    addGroupRow("[Orders].[Id]", "[Orders].[Id]", "");          // a plain grouping lists nothing
    addGroupRow("[Orders].[Amount]*2", "", "");                  // nor does a grouped calculated field
    addCalcRow("[Orders].[Amount]*2", "Twice");
    auto p = open();
    EXPECT_EQ(p->lstCalcFields.items(),
              QStringList({"[Amount]", "[Amount]", "[Unit.Price]", kSumAmount, "[Orders].[Amount]*2"}));
    // Each line inserts its own table and column; later lines their own text.
    const QStringList inserted = {"[Orders].[Amount]", "[Sales.2024].[Amount]", "[Order Details].[Unit.Price]",
                                  kSumAmount, "[Orders].[Amount]*2"};
    // The first two lines both read [Amount] but insert different tables, so a line has to be
    // resolved by its position and not by its text.
    for (int i = 0; i < inserted.size(); ++i) {
        // An insert goes into the text already present, so without clearing, each pass would add
        // to the expression of the pass before.
        p->cmdClear_Click();
        p->lstCalcFields.listIndex = i;
        p->lstCalcFields_Click();
        EXPECT_EQ(p->lstCalcFields.toolTip, inserted.at(i));
        p->lstCalcFields_DblClick();
        EXPECT_EQ(p->txtCriteria.text, inserted.at(i));
    }
    // ADO positions count from 1. After the load and all the inserts both shared recordsets stand
    // on their first row, so reading them for the list leaves no cursor at the end for the next
    // user.
    EXPECT_EQ(kel().rsGroupBy->absolutePosition(), 1);
    EXPECT_EQ(kel().rsCalcFields->absolutePosition(), 1);
}

TEST_F(CalcFields, TheSampleDatabaseGivesTheAccessListsAndItsColumns)
{
    // Runs against a real database file, whose path the build supplies as a string literal in
    // TESSERA_SAMPLE_DB. The returned collection holds the errors, so a count of 0 means that the
    // connection is open.
    const core::Collection errors = OpenDatabaseConnection(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QStringLiteral(TESSERA_SAMPLE_DB), 15, 30,
        {}, {});
    ASSERT_EQ(errors.count(), 0);
    ASSERT_EQ(kel().sDatabaseProvider, QStringLiteral("MS Access"));
    core::Collection tables;
    tables.add(QStringLiteral("[Customers]"));
    tables.add(QStringLiteral("[Orders]"));
    clsFieldRetrieval retrieval;
    auto fields = retrieval.FieldCollection(kel().oActiveConnection, tables);
    // The result is dereferenced in the next step, so the test has to stop here when it is null.
    ASSERT_TRUE(fields);
    // kel() owns a copy of its own, which leaves fields usable for the count below.
    kel().colQueryFields = std::make_unique<core::Collection>(*fields);
    auto p = open();
    EXPECT_EQ(p->colTextFunctions, kJetText);
    ASSERT_EQ(p->lstCalcFields.listCount(), fields->count());
    // Both tables have a CustomerID; each line inserts its own.
    const int first = int(p->lstCalcFields.items().indexOf(QStringLiteral("[CustomerID]")));
    // Searching from both ends finds the two lines of equal text. The assertions after it make
    // sure that they really are two different lines; with a single match first and second would be
    // the same index.
    const int second = int(p->lstCalcFields.items().lastIndexOf(QStringLiteral("[CustomerID]")));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    p->lstCalcFields.listIndex = first;
    p->lstCalcFields_DblClick();
    p->lstOperators.listIndex = p->lstOperators.items().indexOf(QStringLiteral("="));
    p->lstOperators_DblClick();
    p->lstCalcFields.listIndex = second;
    p->lstCalcFields_DblClick();
    // The tables were added as Customers, then Orders, and the field lines follow that order, so
    // the first match belongs to Customers.
    EXPECT_EQ(p->txtCriteria.text, QStringLiteral("[Customers].[CustomerID]=[Orders].[CustomerID]"));
}

// One insert: the text and selection beforehand, the line that is double-clicked and the text
// afterwards. A selLength of 0 is a bare caret at selStart, counted from 0.
struct InsertCase {
    const char* name;
    const char* text;
    int selStart;
    int selLength;
    int list;       // 0 functions, 1 operators, 2 fields
    const char* line;
    const char* expected;
};

class CalcFieldsInserts : public CalcFields, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(CalcFieldsInserts, ADoubleClickReplacesTheSelectionAndPutsTheCaretAtTheEnd)
{
    const InsertCase& c = GetParam();
    auto p = open();
    p->txtCriteria.text = QString::fromUtf8(c.text);
    p->txtCriteria.selStart = c.selStart;
    p->txtCriteria.selLength = c.selLength;
    dialogs::ListState* lists[] = {&p->lstFunctions, &p->lstOperators, &p->lstCalcFields};
    dialogs::ListState& l = *lists[c.list];
    // The line is looked up by its text. The assertion after it catches -1, so that a misspelt
    // case fails here and not as a double click without a chosen line.
    l.listIndex = int(l.items().indexOf(QString::fromUtf8(c.line)));
    ASSERT_GE(l.listIndex, 0);
    if (c.list == 0)
        p->lstFunctions_DblClick();
    else if (c.list == 1)
        p->lstOperators_DblClick();
    else
        p->lstCalcFields_DblClick();
    EXPECT_EQ(p->txtCriteria.text, QString::fromUtf8(c.expected));
    // The caret goes to the end of the whole text, not behind the inserted part. In
    // FieldAtTheStart the field takes 17 characters, but the caret ends at 19, after the *2 as
    // well.
    EXPECT_EQ(p->txtCriteria.selStart, p->txtCriteria.text.size());
    EXPECT_EQ(p->txtCriteria.selLength, 0);
}

// A function put at a bare caret gets a blank before it, while one that replaces a selection gets
// none, so it can be nested: LEN over the placeholder gives LEFT(LEN(<<string>>)). Operators and
// fields go in without a blank. In "1 - 2" the selection at 2 with length 1 is the minus sign
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcFieldsInserts,
    ::testing::Values(
        InsertCase{"FunctionOnEmptyGetsABlank", "", 0, 0, 0, "LEFT(<<string,n>>)", " LEFT(<<string,n>>)"},
        InsertCase{"FunctionOverASelectionGetsNone", "LEFT(<<string,n>>)", 5, 12, 0, "LEN(<<string>>)",
                   "LEFT(LEN(<<string>>))"},
        InsertCase{"OperatorAtTheCaret", "[A][B]", 3, 0, 1, "+", "[A]+[B]"},
        InsertCase{"OperatorOverASelection", "1 - 2", 2, 1, 1, "*", "1 * 2"},
        InsertCase{"FieldOverAPlaceholder", "LEFT(<<string,n>>)", 5, 12, 2, "[Amount]", "LEFT([Orders].[Amount])"},
        InsertCase{"FieldAtTheStart", "*2", 0, 0, 2, "[Amount]", "[Orders].[Amount]*2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcFields, OkIsEnabledOnlyWhileExpressionAndAliasAreBothFilled)
{
    auto p = open();
    p->lstFunctions.listIndex = 0;
    p->lstFunctions_DblClick();
    EXPECT_FALSE(p->cmdOK.enabled) << "no alias yet";
    p->setTxtAliasText(QStringLiteral("Left"));
    EXPECT_TRUE(p->cmdOK.enabled);
    p->setTxtAliasText(QStringLiteral("   "));
    EXPECT_FALSE(p->cmdOK.enabled) << "an alias of blanks";
    p->setTxtAliasText(QStringLiteral("Left"));
    // Clear empties the expression but leaves the alias, which is why the operator inserted next
    // is enough to enable OK again.
    p->cmdClear_Click();
    EXPECT_FALSE(p->cmdOK.enabled);
    p->lstOperators.listIndex = 0;
    p->lstOperators_DblClick();
    EXPECT_TRUE(p->cmdOK.enabled);
    // Typing the expression away disables OK; typing alone enables nothing.
    p->txtCriteria.text = QStringLiteral("  ");
    p->txtCriteria_Change();
    EXPECT_FALSE(p->cmdOK.enabled);
    p->txtCriteria.text = QStringLiteral("1");
    p->txtCriteria_Change();
    EXPECT_FALSE(p->cmdOK.enabled);
    // A single click on a field inserts nothing, yet it checks the two boxes again: the expression
    // "1" and the alias "Left" are both there, so OK comes back.
    p->lstCalcFields.listIndex = 0;
    p->lstCalcFields_Click();
    EXPECT_TRUE(p->cmdOK.enabled);
}

// One expression put through the aggregate check on OK. passes tells whether it is stored and the
// dialog closes.
struct AggregateCase {
    const char* name;
    const char* expression;
    bool withGroupRow;      // a group row aggregating SUM([Orders].[Amount]) as SUMOFAmount
    bool passes;
};

class CalcFieldsAggregates : public CalcFields, public ::testing::WithParamInterface<AggregateCase> {};

TEST_P(CalcFieldsAggregates, AnAggregateMustStandInTheGroupListFirst)
{
    const AggregateCase& c = GetParam();
    // A plain grouping is there in every case, so the group list is never empty. This row must not
    // count as an aggregate, which the cases without the second row depend on.
    addGroupRow("[Orders].[Id]", "[Orders].[Id]", "");
    if (c.withGroupRow)
        addGroupRow("[Orders].[Amount]", kSumAmount, "SUMOFAmount");
    auto p = open();
    store(*p, QString::fromUtf8(c.expression), QStringLiteral("Calc"));
    // A refusal leaves the dialog open and rsCalcFields empty; an accepted expression closes it
    // and adds one row.
    EXPECT_EQ(p->unloaded(), c.passes);
    EXPECT_EQ(kel().rsCalcFields->recordCount(), c.passes ? 1 : 0);
    if (c.passes) {
        EXPECT_TRUE(boxes.boxes.isEmpty());
        return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Calc Field Creation Error"));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbOKOnly | core::vbCritical);
    EXPECT_EQ(boxes.boxes[0].prompt,
              QStringLiteral("Unable to create Calculated Field : ") + QString::fromUtf8(c.expression)
                  + QStringLiteral(".\r\nField is using an unknown Aggregate.\r\nYou must first create the Aggregate "
                                   "using the Group function before using the Aggregate in a Calculated field."));
}

// Names are matched without regard to letter case, and blanks, tabs or line breaks may stand
// before the bracket. One aggregate found in the group list is enough, even beside an ungrouped
// AVG. A name counts only as a whole word: CHECKSUM([Orders].[Amount]) ends in the very text of
// the group row but is neither an aggregate nor a match for it. An aggregate name inside quotes is
// plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcFieldsAggregates,
    ::testing::Values(
        AggregateCase{"NoAggregate", "[Orders].[Amount]*2", false, true},
        AggregateCase{"ItsGroupRow", "SUM([Orders].[Amount])/2", true, true},
        AggregateCase{"LowerCase", "sum([Orders].[Amount])/2", true, true},
        AggregateCase{"BlankBeforeTheBracket", "SUM ([Orders].[Amount])/2", true, true},
        AggregateCase{"TabBeforeTheBracket", "SUM\t([Orders].[Amount])/2", true, true},
        AggregateCase{"LineBreakBeforeTheBracket", "SUM\r\n([Orders].[Amount])/2", true, true},
        AggregateCase{"BlankWithoutGroupRow", "SUM ([Orders].[Amount])", false, false},
        AggregateCase{"TabWithoutGroupRow", "SUM\t([Orders].[Amount])", false, false},
        AggregateCase{"LowerCaseWithoutGroupRow", "sum([Orders].[Amount])", false, false},
        AggregateCase{"OneGroupedSuffices", "SUM([Orders].[Amount]) + AVG([Orders].[Amount])", true, true},
        AggregateCase{"AnotherAggregate", "AVG([Orders].[Amount])", true, false},
        AggregateCase{"DistinctForm", "COUNT DISTINCT([Orders].[Id])", true, false},
        AggregateCase{"NotAnAggregateName", "CHECKSUM([Orders].[Amount])", false, true},
        AggregateCase{"GroupRowOnlyInsideALongerName", "SUM([Orders].[Id]) + CHECKSUM([Orders].[Amount])", true,
                      false},
        AggregateCase{"InsideQuotes", "'SUM(' & [Orders].[Id]", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcFields, TheStoreWritesTheRowAndItsAliasWithoutLeadingBlanks)
{
    auto p = open();
    p->chkShowField.value = 0;
    // The blank in front is what a function inserted at a bare caret leaves behind. Leading blanks
    // are dropped from expression and alias before anything is written, so both recordsets and
    // sStoredCalcField hold the same trimmed text.
    store(*p, QStringLiteral(" LEFT([Orders].[Id], 2)"), QStringLiteral("  Net"));
    EXPECT_TRUE(p->unloaded());
    EXPECT_EQ(rows(kel().rsCalcFields), QStringList({"LEFT([Orders].[Id], 2)|Net|No"}));
    EXPECT_EQ(rows(kel().rsAlias), QStringList({"LEFT([Orders].[Id], 2)|Net|rsCalcFields"}));
    EXPECT_TRUE(kel().bCalcFieldOK);
    EXPECT_EQ(kel().sStoredCalcField, QStringLiteral("LEFT([Orders].[Id], 2)"));

    auto shown = open();
    store(*shown, QStringLiteral("[Orders].[Id]+1"), QStringLiteral("Next"));
    // The column holds "No" for an unticked box and "YES" in capitals for a ticked one. The second
    // dialog did not touch the box, so its row shows the default.
    EXPECT_EQ(column(kel().rsCalcFields, QStringLiteral("OutputYes/No")), QStringList({"No", "YES"}));
}

TEST_F(CalcFields, AnAliasLeftFromAnEarlierQueryIsTakenOverNotRepeated)
{
    // This alias row has no calculated field behind it. It therefore does not block the alias, and
    // the store writes the new expression into it; a second row would leave Net listed twice.
    addAliasRow("[Old].[X]", "Net", "rsCalcFields");
    auto p = open();
    store(*p, QStringLiteral("[Orders].[Id]"), QStringLiteral("Net"));
    EXPECT_EQ(rows(kel().rsAlias), QStringList({"[Orders].[Id]|Net|rsCalcFields"}));
}

struct AliasCase {
    const char* name;
    const char* alias;
    bool refused;
};

class CalcFieldsAliases : public CalcFields, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(CalcFieldsAliases, ATakenAliasIsRefusedWhateverItsLetterCase)
{
    const AliasCase& c = GetParam();
    // Aliases can be taken from two sides, by a calculated field and by an aggregate of the group
    // list, so the setup has one of each.
    addCalcRow("[Orders].[Id]*2", "Total");
    addGroupRow("[Orders].[Amount]", kSumAmount, "SUMOFAmount");
    auto p = open();
    store(*p, QStringLiteral("[Orders].[Id]*3"), QString::fromUtf8(c.alias));
    EXPECT_EQ(p->unloaded(), !c.refused);
    // One row exists from the start, so a refused store leaves 1 and an accepted one makes 2.
    EXPECT_EQ(kel().rsCalcFields->recordCount(), c.refused ? 1 : 2);
    if (!c.refused) {
        EXPECT_TRUE(boxes.boxes.isEmpty());
        return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Alias already exists.\r\nAll Alias must be unique."));
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbOKOnly | core::vbExclamation);
    EXPECT_EQ(boxes.boxes[0].title, kCaption);
    EXPECT_EQ(p->focusRequest, QStringLiteral("txtAlias"));
    // The whole alias is selected and focused, so the user's next keystroke replaces it.
    EXPECT_EQ(p->txtAlias.selStart, 0);
    EXPECT_EQ(p->txtAlias.selLength, p->txtAlias.text.size());
    EXPECT_EQ(aliases(), QStringList({"Total", "SUMOFAmount"}));
    EXPECT_FALSE(kel().bCalcFieldOK);
}

// Blanks in front are dropped before comparing, so "  Total" collides with Total. The whole alias
// is compared, which leaves Totals free. A closing bracket, a semicolon or a point in an alias is
// accepted and does not upset the comparison.
INSTANTIATE_TEST_SUITE_P(Cases, CalcFieldsAliases,
                         ::testing::Values(AliasCase{"SameAlias", "Total", true},
                                           AliasCase{"OtherLetterCase", "total", true},
                                           AliasCase{"LeadingBlanks", "  Total", true},
                                           AliasCase{"AnAggregatesAlias", "sumofamount", true},
                                           AliasCase{"Free", "Totals", false},
                                           AliasCase{"WithAClosingBracket", "To]tal", false},
                                           AliasCase{"WithASemicolon", "a;b", false},
                                           AliasCase{"WithAPoint", "a.b", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcFields, ARefusedAliasCanBeChangedAndEveryRowIsComparedAgain)
{
    addCalcRow("[Orders].[Id]*2", "A");
    addCalcRow("[Orders].[Id]*3", "B");
    auto p = open();
    // B matches the second row and the next try, a, matches the first. A search that went on from
    // where the refusal stopped would miss row A and let the duplicate in.
    store(*p, QStringLiteral("[Orders].[Id]*4"), QStringLiteral("B"));
    ASSERT_FALSE(p->unloaded());
    p->setTxtAliasText(QStringLiteral("a"));
    p->cmdOK_Click();
    ASSERT_FALSE(p->unloaded());
    p->setTxtAliasText(QStringLiteral("C"));
    p->cmdOK_Click();
    EXPECT_TRUE(p->unloaded());
    EXPECT_EQ(column(kel().rsCalcFields, QStringLiteral("Alias")), QStringList({"A", "B", "C"}));
}

// Uniqueness applies to the alias, not to the expression. An alias row must therefore be told
// apart by its alias too: looked up by the expression alone, storing B would overwrite the row of
// A.
TEST_F(CalcFields, OneExpressionMayStandUnderTwoAliases)
{
    auto first = open();
    store(*first, QStringLiteral("[Orders].[Id]*2"), QStringLiteral("A"));
    auto second = open();
    store(*second, QStringLiteral("[Orders].[Id]*2"), QStringLiteral("B"));
    EXPECT_EQ(rows(kel().rsCalcFields), QStringList({"[Orders].[Id]*2|A|YES", "[Orders].[Id]*2|B|YES"}));
    EXPECT_EQ(rows(kel().rsAlias),
              QStringList({"[Orders].[Id]*2|A|rsCalcFields", "[Orders].[Id]*2|B|rsCalcFields"}));
}

// One input that OK has to turn down, with the start of its message and the box that gets the
// focus. The expression is a QString because one case builds 8001 characters at run time.
struct RefusalCase {
    const char* name;
    QString expression;
    const char* alias;
    const char* message;
    const char* focus;
};

class CalcFieldsRefusals : public CalcFields, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CalcFieldsRefusals, NothingIsStoredThatTheStatementCouldNotCarry)
{
    const RefusalCase& c = GetParam();
    addCalcRow("[Orders].[Id]*2", "A");
    auto p = open();
    // OK pressed although its enabling said no (typed after the last event).
    p->txtCriteria.text = c.expression;
    // Set directly and not through setTxtAliasText, so no enabling runs. cmdOK_Click has to check
    // both boxes itself and cannot rely on the button having been disabled.
    p->txtAlias.text = QString::fromUtf8(c.alias);
    p->cmdOK_Click();
    EXPECT_FALSE(p->unloaded());
    EXPECT_EQ(rows(kel().rsCalcFields), QStringList({"[Orders].[Id]*2|A|YES"}));
    EXPECT_EQ(rows(kel().rsAlias), QStringList({"[Orders].[Id]*2|A|rsCalcFields"}));
    EXPECT_FALSE(kel().bCalcFieldOK);
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The table holds only the beginning of each message, so the rest of the wording is left open
    // here.
    EXPECT_TRUE(boxes.boxes[0].prompt.startsWith(QString::fromUtf8(c.message))) << boxes.boxes[0].prompt.toStdString();
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbOKOnly | core::vbExclamation);
    EXPECT_EQ(boxes.boxes[0].title, kCaption);
    EXPECT_EQ(p->focusRequest, QString::fromUtf8(c.focus));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalcFieldsRefusals,
    ::testing::Values(
        RefusalCase{"EmptyExpression", "", "B", "Enter an expression for the calculated field.", "txtCriteria"},
        RefusalCase{"BlankExpression", "   ", "B", "Enter an expression for the calculated field.", "txtCriteria"},
        RefusalCase{"EmptyAlias", "[Orders].[Id]", "", "Enter an alias for the calculated field.", "txtAlias"},
        RefusalCase{"BlankAlias", "[Orders].[Id]", "  ", "Enter an alias for the calculated field.", "txtAlias"},
        RefusalCase{"OverEightThousand", QString(8001, u'1'), "B",
                    "The expression of a calculated field can hold at most 8000 characters", "txtCriteria"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalcFields, EightThousandCharactersAfterTheLeadingBlanksAreStored)
{
    auto p = open();
    // 8002 characters are typed, 8000 remain after trimming, and that is exactly the limit.
    // Measuring before trimming would refuse this expression.
    store(*p, QStringLiteral("  ") + QString(8000, u'1'), QStringLiteral("Long"));
    EXPECT_TRUE(p->unloaded());
    EXPECT_EQ(querymodel::textOf(kel().rsCalcFields, QStringLiteral("CalcField")).size(), 8000);
}

TEST_F(CalcFields, AnEditReplacesItsRowAtTheEndAndKeepsOneAliasRow)
{
    addCalcRow("[Orders].[Id]*2", "Twice", "No");
    addCalcRow("[Orders].[Id]*3", "Thrice");
    auto& k = kel();
    // These three values put the next opening into edit mode. Expression and alias name the row to
    // be replaced, and iEditCalcShow fills the check box.
    k.sEditCalcField = QStringLiteral("[Orders].[Id]*2");
    k.sEditCalcAlias = QStringLiteral("Twice");
    k.iEditCalcShow = 0;
    auto p = open();
    EXPECT_EQ(p->txtCriteria.text, QStringLiteral("[Orders].[Id]*2"));
    EXPECT_EQ(p->txtAlias.text, QStringLiteral("Twice"));
    // The alias is fixed during an edit. It is also still in use by the row being edited, so the
    // check for taken aliases must not count that row, or no edit could be stored.
    EXPECT_FALSE(p->txtAlias.enabled);
    EXPECT_TRUE(p->cmdOK.enabled);
    EXPECT_EQ(p->chkShowField.value, 0);
    p->txtCriteria.text = QStringLiteral(" [Orders].[Id]*4");
    p->chkShowField.value = 1;
    p->cmdOK_Click();
    ASSERT_TRUE(p->unloaded());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The two recordsets behave differently: the edited calculated field moves behind Thrice,
    // while its alias row gets the new expression and keeps its place.
    EXPECT_EQ(rows(k.rsCalcFields), QStringList({"[Orders].[Id]*3|Thrice|YES", "[Orders].[Id]*4|Twice|YES"}));
    EXPECT_EQ(rows(k.rsAlias),
              QStringList({"[Orders].[Id]*4|Twice|rsCalcFields", "[Orders].[Id]*3|Thrice|rsCalcFields"}));
    EXPECT_TRUE(k.bCalcFieldOK);
    EXPECT_EQ(k.sStoredCalcField, QStringLiteral("[Orders].[Id]*4"));
    // Expression and alias are emptied so that the next opening starts a new field. iEditCalcShow
    // keeps the value it came with: 0 here, although the box was ticked before OK.
    EXPECT_EQ(k.sEditCalcField, QString());
    EXPECT_EQ(k.sEditCalcAlias, QString());
    EXPECT_EQ(k.iEditCalcShow, 0);
}

TEST_F(CalcFields, AnEditOfOneOfTwoEqualAliasesReplacesTheRowOfItsExpression)
{
    // Two rows of one alias, as an older query may hold them.
    addCalcRow("[Orders].[Id]*2", "Twice");
    // The edited row is the second one on purpose. Looking for the alias alone would stop at the
    // first row and replace [Orders].[Id]*2 instead.
    addCalcRow("[Orders].[Id]*5", "Twice");
    auto& k = kel();
    k.sEditCalcField = QStringLiteral("[Orders].[Id]*5");
    k.sEditCalcAlias = QStringLiteral("Twice");
    k.iEditCalcShow = 1;
    auto p = open();
    p->txtCriteria.text = QStringLiteral("[Orders].[Id]*6");
    p->cmdOK_Click();
    EXPECT_EQ(column(k.rsCalcFields, QStringLiteral("CalcField")), QStringList({"[Orders].[Id]*2", "[Orders].[Id]*6"}));
}

TEST_F(CalcFields, TheAliasRowOfACurrentAggregateIsLeftAlone)
{
    // A calculated field that shares its alias with an aggregate (stored
    // before such aliases were refused) is edited.
    addGroupRow("[Orders].[Amount]", kSumAmount, "Total");
    // Added with addRow because addCalcRow writes an alias row as well. This way the one alias row
    // for Total belongs to the aggregate.
    addRow(kel().rsCalcFields, {{"CalcField", "[Orders].[Id]*2"}, {"Alias", "Total"}, {"OutputYes/No", "YES"}});
    auto& k = kel();
    k.sEditCalcField = QStringLiteral("[Orders].[Id]*2");
    k.sEditCalcAlias = QStringLiteral("Total");
    k.iEditCalcShow = 1;
    auto p = open();
    p->txtCriteria.text = QStringLiteral("[Orders].[Id]*3");
    p->cmdOK_Click();
    ASSERT_TRUE(p->unloaded());
    // The alias row of the aggregate keeps its expression and its source rsGroupBy, and the edited
    // field gets a row of its own. Taking over the row by its alias alone would cut the aggregate
    // off from its alias.
    EXPECT_EQ(rows(k.rsAlias),
              QStringList({kSumAmount + QStringLiteral("|Total|rsGroupBy"), "[Orders].[Id]*3|Total|rsCalcFields"}));
}

TEST_F(CalcFields, CancelAndTheCloseBoxStoreNothingAndEndTheEdit)
{
    addCalcRow("[Orders].[Id]*2", "Twice");
    // The first pass leaves through Cancel, the second through the close box. The second pass
    // edits the same row again, so it also relies on the first having changed nothing.
    for (int close = 0; close < 2; ++close) {
        auto& k = kel();
        k.sEditCalcField = QStringLiteral("[Orders].[Id]*2");
        k.sEditCalcAlias = QStringLiteral("Twice");
        k.iEditCalcShow = 1;
        // Set to true beforehand, as after an earlier successful store, so that the check below
        // proves that closing resets it.
        k.bCalcFieldOK = true;
        auto p = open();
        p->txtCriteria.text = QStringLiteral("[Orders].[Id]*9");
        if (close == 0)
            p->cmdCancel_Click();
        else
            p->Form_QueryUnload();
        EXPECT_TRUE(p->unloaded());
        EXPECT_FALSE(k.bCalcFieldOK);
        EXPECT_EQ(k.sEditCalcField, QString());
        EXPECT_EQ(k.sEditCalcAlias, QString());
        EXPECT_EQ(k.iEditCalcShow, 1);
        EXPECT_EQ(rows(k.rsCalcFields), QStringList({"[Orders].[Id]*2|Twice|YES"}));
        // The next opening is a new field again, with the alias box enabled.
        auto next = open();
        EXPECT_EQ(next->txtCriteria.text, QString());
        EXPECT_EQ(next->txtAlias.text, QString());
        EXPECT_TRUE(next->txtAlias.enabled);
        // The edit is over, so the function list is filled as for a new field, with the nine text
        // functions that the load starts on.
        EXPECT_EQ(next->lstFunctions.listCount(), kJetText.size());
    }
}

} // namespace
