// The text rules of the criteria: operators, delimiters by column type and
// provider, date forms, the field name in front of each condition, the
// clause layout and the aggregate test.
#include "cmake/TestText.h"
#include "querymodel/Criteria.h"
#include "querymodel/QueryModel.h"

#include "platform/ado/AdoTypes.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace querymodel;

namespace {

const QString kPattern = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
const QString kAccess = QStringLiteral("MS Access");
const QString kExcel = QStringLiteral("MS Excel");
const QString kServer = QStringLiteral("SQL Server");

QString encode(const char* op, const char* v1, qint64 type, const QString& provider = kAccess,
               const char* v2 = "")
{
    return encodeCriterion(op, v1, v2, type, provider, kPattern).text;
}

} // namespace

TEST(CriterionEncoding, OperatorTable)
{
    struct Case {
        const char* listText;
        const char* onText;      // value "abc" on a text column
        const char* onNumber;    // value 5 on an integer column
        bool setsCompare;
    } cases[] = {
        {"=", "= 'abc'", "= 5", false},
        {"<>", "<> 'abc'", "<> 5", true},
        {">", "> 'abc'", "> 5", true},
        {">=", ">= 'abc'", ">= 5", true},
        {"<", "< 'abc'", "< 5", true},
        {"<=", "<= 'abc'", "<= 5", true},
        {"between", "BETWEEN 'abc' AND 'xyz'", "BETWEEN 5 AND 9", false},
        // a pattern is quoted text on every column
        {"like", "LIKE 'abc'", "LIKE '5'", false},
        {"not like", "NOT LIKE 'abc'", "NOT LIKE '5'", true},
        {"contains", "LIKE '%abc%'", "LIKE '%5%'", false},
        {"does not contain", "NOT LIKE '%abc%'", "NOT LIKE '%5%'", true},
        {"begins with", "LIKE 'abc%'", "LIKE '5%'", false},
        {"does not begin with", "NOT LIKE 'abc%'", "NOT LIKE '5%'", true},
        {"ends with", "LIKE '%abc'", "LIKE '%5'", false},
        {"does not end with", "NOT LIKE '%abc'", "NOT LIKE '%5'", true},
        {"is null", "IS NULL", "IS NULL", false},
        {"is not null", "IS NOT NULL", "IS NOT NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listText);
        const bool between = QString(c.listText) == "between";
        const EncodedCriterion text = encodeCriterion(c.listText, "abc", between ? "xyz" : "", ado::adVarChar, kAccess, kPattern);
        EXPECT_TRUE(text.known);
        EXPECT_TEXT(text.text, QString(c.onText));
        EXPECT_TEXT(text.setsCompareOperator, c.setsCompare);
        EXPECT_TEXT(encodeCriterion(c.listText, "5", between ? "9" : "", ado::adInteger, kAccess, kPattern).text,
                  QString(c.onNumber));
    }
    // The list texts are matched as the Where list holds them.
    EXPECT_FALSE(encodeCriterion("LIKE", "a", "", ado::adVarChar, kAccess, kPattern).known);
    EXPECT_FALSE(encodeCriterion("", "a", "", ado::adVarChar, kAccess, kPattern).known);
}

TEST(CriterionEncoding, DelimiterByColumnTypeAndProvider)
{
    struct Case {
        qint64 type;
        const char* value;
        const char* access;   // MS Access and MS Excel
        const char* server;
    } cases[] = {
        // numbers: bare; Booleans as the engine writes them
        {ado::adSmallInt, "7", "= 7", "= 7"},
        {ado::adSingle, "1.5", "= 1.5", "= 1.5"},
        {ado::adDouble, "1e3", "= 1e3", "= 1e3"},
        {ado::adCurrency, "12.5", "= 12.5", "= 12.5"},
        {ado::adDecimal, "3", "= 3", "= 3"},
        {ado::adTinyInt, "3", "= 3", "= 3"},
        {ado::adUnsignedTinyInt, "3", "= 3", "= 3"},
        {ado::adBigInt, "3", "= 3", "= 3"},
        {ado::adBigInt, "-12.5E+3", "= -12.5E+3", "= -12.5E+3"},
        {ado::adBoolean, "True", "= True", "= 1"},
        {ado::adBoolean, "off", "= False", "= 0"},
        {ado::adBoolean, "YES", "= True", "= 1"},
        {ado::adBoolean, "-1", "= True", "= 1"},
        {ado::adBoolean, "0", "= False", "= 0"},
        // dates: by the date rule
        {ado::adDate, "1/2/2024", "= #01/02/2024 12:00:00 am#", "= '01/02/2024 12:00:00 am'"},
        {ado::adDBDate, "1/2/2024", "= #01/02/2024 12:00:00 am#", "= '01/02/2024 12:00:00 am'"},
        {ado::adDBTimeStamp, "2024-03-05", "= #03/05/2024 12:00:00 am#", "= '03/05/2024 12:00:00 am'"},
        // texts: always quoted
        {ado::adChar, "5", "= '5'", "= '5'"},
        {ado::adWChar, "5", "= '5'", "= '5'"},
        {ado::adVarChar, "abc", "= 'abc'", "= 'abc'"},
        {ado::adLongVarChar, "5", "= '5'", "= '5'"},
        {ado::adVarWChar, "5", "= '5'", "= '5'"},
        {ado::adLongVarWChar, "5", "= '5'", "= '5'"},
        {ado::adVarChar, "2024-03-05", "= '03/05/2024 12:00:00 am'", "= '03/05/2024 12:00:00 am'"},
        // unknown (probe failed, an alias) and the other types: bare when
        // numeric, a date by the date rule, anything else quoted
        {0, "5", "= 5", "= 5"},
        {0, "5 or 6", "= '5 or 6'", "= '5 or 6'"},
        {0, "abc", "= 'abc'", "= 'abc'"},
        {0, "1/2/2024", "= #01/02/2024 12:00:00 am#", "= '01/02/2024 12:00:00 am'"},
        {ado::adNumeric, "5", "= 5", "= 5"},
        {ado::adUnsignedSmallInt, "abc", "= 'abc'", "= 'abc'"},
        {ado::adUnsignedInt, "5", "= 5", "= 5"},
        {ado::adGUID, "abc", "= 'abc'", "= 'abc'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1, value %2").arg(c.type).arg(c.value).toStdString());
        EXPECT_TEXT(encode("=", c.value, c.type, kAccess), QString(c.access));
        EXPECT_TEXT(encode("=", c.value, c.type, kExcel), QString(c.access));
        EXPECT_TEXT(encode("=", c.value, c.type, kServer), QString(c.server));
    }
    // With no provider yet a date is quoted, never left without a delimiter.
    EXPECT_TEXT(encode("=", "1/2/2024", ado::adDate, QString()), "= '01/02/2024 12:00:00 am'");
    EXPECT_TEXT(encode("=", "1/2/2024", 0, QString()), "= '01/02/2024 12:00:00 am'");
    // On an unknown type each value goes by its own kind.
    EXPECT_TEXT(encode("between", "a", 0, kAccess, "5"), "BETWEEN 'a' AND 5");
    EXPECT_TEXT(encode("between", "5", 0, kAccess, "1 OR 1=1"), "BETWEEN 5 AND '1 OR 1=1'");
    EXPECT_TEXT(encode("between", "1/1/2024", 0, kAccess, "x'y"), "BETWEEN #01/01/2024 12:00:00 am# AND 'x''y'");
}

TEST(CriterionEncoding, ExamplesAndDateForms)
{
    EXPECT_TEXT(encode(">", "5", ado::adInteger), "> 5");
    EXPECT_TEXT(encode("contains", "abc", ado::adVarChar), "LIKE '%abc%'");
    EXPECT_TEXT(encode("=", "O'Brien", ado::adVarChar), "= 'O''Brien'");
    EXPECT_TEXT(encode("between", "1/1/2024", ado::adDate, kAccess, "12/31/2024"),
              "BETWEEN #01/01/2024 12:00:00 am# AND #12/31/2024 12:00:00 am#");
    EXPECT_TEXT(encode("=", "2024-03-05", ado::adDBTimeStamp, kServer), "= '03/05/2024 12:00:00 am'");
    EXPECT_TEXT(encode("is not null", "", ado::adVarChar), "IS NOT NULL");

    // The pattern decides the form; the time of day is kept.
    EXPECT_TEXT(encodeCriterion("=", "3/5/2024 2:30 PM", "", ado::adDate, kAccess, "yyyy-mm-dd hh:nn").text,
              "= #2024-03-05 14:30#");
    EXPECT_TEXT(encodeCriterion(">", "March 5, 2024", "", ado::adDate, kServer, "dd mmm yyyy").text,
              "> '05 Mar 2024'");
    // A value that is also numeric is never written through the pattern.
    EXPECT_TEXT(encode("=", "12.5", ado::adDouble), "= 12.5");
    EXPECT_TEXT(encode("=", "12.5", 0), "= 12.5");
    EXPECT_TEXT(encode("=", "10-12", ado::adVarChar), "= '10-12'");
    EXPECT_TEXT(encode("=", "3/4/2024", ado::adVarChar), "= '03/04/2024 12:00:00 am'");
    // "contains" puts its signs in first, so the value is no date.
    EXPECT_TEXT(encode("contains", "1/2/2024", ado::adVarChar), "LIKE '%1/2/2024%'");
    // Each value of BETWEEN takes the date form when it is a date.
    EXPECT_TEXT(encode("between", "abc", ado::adVarChar, kAccess, "1/1/2024"),
                "BETWEEN 'abc' AND '01/01/2024 12:00:00 am'");
    // A pattern on a date column is text as typed.
    EXPECT_TEXT(encode("contains", "2001", ado::adDate), "LIKE '%2001%'");
    EXPECT_TEXT(encode("begins with", "3/5/2024", ado::adDate), "LIKE '3/5/2024%'");
    // An apostrophe of the pattern itself is doubled like any other.
    EXPECT_TEXT(encodeCriterion("=", "3/5/2024 2:00 PM", "", ado::adDate, kServer, "dd/mm \"o'clock\" h").text,
                "= '05/03 o''clock 14'");
    EXPECT_TEXT(encodeCriterion("=", "3/5/2024 2:00 PM", "", ado::adDate, kAccess, "dd/mm \"o'clock\" h").text,
                "= #05/03 o''clock 14#");
    EXPECT_TEXT(encodeCriterion("=", "3/5/2024", "", ado::adVarChar, kAccess, "yyyy'mm").text, "= '2024''03'");
    EXPECT_TEXT(encodeCriterion("between", "1/1/2024", "2/1/2024", 0, kServer, "d'm").text,
                "BETWEEN '1''1' AND '1''2'");
}

TEST(CriterionEncoding, ValuesAreTrimmedAndEveryApostropheDoubled)
{
    EXPECT_TEXT(encode("=", "O'Brien's", ado::adVarChar), "= 'O''Brien''s'");
    EXPECT_TEXT(encode("=", "'; DROP TABLE x; --", ado::adVarChar), "= '''; DROP TABLE x; --'");
    EXPECT_TEXT(encode("between", "a'b", ado::adVarChar, kAccess, "c'd'e"), "BETWEEN 'a''b' AND 'c''d''e'");
    EXPECT_TEXT(encode("=", "  abc  ", ado::adVarChar), "= 'abc'");
    EXPECT_TEXT(encode("=", "\tabc", ado::adVarChar), "= '\tabc'");     // blanks only
    EXPECT_TEXT(encode("contains", "", ado::adVarChar), "LIKE '%%'");
    EXPECT_TEXT(encode("is null", "left over", ado::adVarChar, kAccess, "too"), "IS NULL");
    EXPECT_TEXT(encode("=", "", ado::adVarChar), "= ''");
    EXPECT_TEXT(encode("contains", "12", ado::adInteger), "LIKE '%12%'");
    EXPECT_TEXT(encode("like", "a' OR '1'='1", ado::adInteger), "LIKE 'a'' OR ''1''=''1'");
}

TEST(CriterionEncoding, ValuesAColumnCannotTakeAreRefused)
{
    struct Case {
        const char* op;
        qint64 type;
        const char* value1;
        const char* value2;
        ValueKind expected;
        const char* refused;   // the value named in the refusal
    } cases[] = {
        {"=", ado::adInteger, "0 OR 1=1", "", ValueKind::Number, "0 OR 1=1"},
        {"=", ado::adInteger, "5 or 6", "", ValueKind::Number, "5 or 6"},
        {">", ado::adDouble, "1,5", "", ValueKind::Number, "1,5"},
        {"<>", ado::adCurrency, "$5", "", ValueKind::Number, "$5"},
        {"=", ado::adSmallInt, "", "", ValueKind::Number, ""},
        {"=", ado::adInteger, "abc", "", ValueKind::Number, "abc"},
        {"=", ado::adInteger, "1/2/2024", "", ValueKind::Number, "1/2/2024"},
        {"between", ado::adInteger, "1", "= 1 OR 1=1", ValueKind::Number, "= 1 OR 1=1"},
        {"between", ado::adInteger, "1", "-1) UNION SELECT [LastName] FROM [Employees]", ValueKind::Number,
         "-1) UNION SELECT [LastName] FROM [Employees]"},
        {"between", ado::adInteger, "x", "5", ValueKind::Number, "x"},
        {"=", ado::adBoolean, "maybe", "", ValueKind::Boolean, "maybe"},
        {"=", ado::adBoolean, "True OR 1=1", "", ValueKind::Boolean, "True OR 1=1"},
        {"<>", ado::adBoolean, "", "", ValueKind::Boolean, ""},
        {"=", ado::adDate, "abc", "", ValueKind::Date, "abc"},
        {"=", ado::adDate, "2001", "", ValueKind::Date, "2001"},
        {"=", ado::adDate, "12.5", "", ValueKind::Date, "12.5"},
        {"between", ado::adDBTimeStamp, "1/1/2024", "1/31/2024# OR #1/1/1900", ValueKind::Date,
         "1/31/2024# OR #1/1/1900"},
        {"between", ado::adDate, "1/1/2024", "soon", ValueKind::Date, "soon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 / %3").arg(c.op, c.value1, c.value2).toStdString());
        for (const QString& provider : {kAccess, kServer, QString()}) {
            const EncodedCriterion e = encodeCriterion(c.op, c.value1, c.value2, c.type, provider, kPattern);
            EXPECT_TRUE(e.known);
            EXPECT_TRUE(e.refused());
            EXPECT_TEXT(int(e.expected), int(c.expected));
            EXPECT_TEXT(e.refusedValue, QString(c.refused));
            EXPECT_TEXT(e.text, "");
        }
    }
    // The unary operators take no value, so nothing is refused.
    EXPECT_FALSE(encodeCriterion("is null", "abc", "", ado::adInteger, kAccess, kPattern).refused());
}

TEST(CriterionEncoding, RefusalNamesTheFieldAndWhatItTakes)
{
    EXPECT_TEXT(refusalDescription("[Orders].[OrderID]", ValueKind::Number, "0 OR 1=1"),
                "A number is expected for [Orders].[OrderID]: \"0 OR 1=1\" is not a number.");
    EXPECT_TEXT(refusalDescription("[Orders].[Paid]", ValueKind::Boolean, "maybe"),
                "A Boolean (True, False, Yes, No, On, Off or a number) is expected for [Orders].[Paid]: "
                "\"maybe\" is not one of these.");
    EXPECT_TEXT(refusalDescription("[Orders].[OrderDate]", ValueKind::Date, "2001"),
                "A date is expected for [Orders].[OrderDate]: \"2001\" is not a date.");
    EXPECT_TEXT(refusalDescription("[Orders].[Freight]", ValueKind::Number, ""),
                "A number is expected for [Orders].[Freight]: no value was entered.");
}

TEST(ClauseWriting, FieldNameInFrontOfEveryCondition)
{
    struct Case {
        const char* cell;
        const char* result;
    } cases[] = {
        {"= 1", "[T].[A] = 1"},
        {"LIKE 'x%'", "[T].[A] LIKE 'x%'"},
        {"NOT LIKE '%x%'", "[T].[A] NOT LIKE '%x%'"},
        {"BETWEEN 1 AND 5", "[T].[A] BETWEEN 1 AND 5"},
        {"IS NULL", "[T].[A] IS NULL"},
        {"IS NOT NULL", "[T].[A] IS NOT NULL"},
        {"= 1 AND = 2", "[T].[A] = 1 AND [T].[A] = 2"},
        {">= 1 AND <= 5", "[T].[A] >= 1 AND [T].[A] <= 5"},
        // AND chains of any operators
        {"<> 1 AND > 5", "[T].[A] <> 1 AND [T].[A] > 5"},
        {">= 7 AND > 5", "[T].[A] >= 7 AND [T].[A] > 5"},
        {"< 7 AND <> 5 AND = 1", "[T].[A] < 7 AND [T].[A] <> 5 AND [T].[A] = 1"},
        {"NOT LIKE 'a%' AND LIKE 'b%'", "[T].[A] NOT LIKE 'a%' AND [T].[A] LIKE 'b%'"},
        {"LIKE 'a%' AND NOT LIKE 'ab%'", "[T].[A] LIKE 'a%' AND [T].[A] NOT LIKE 'ab%'"},
        {"BETWEEN 1 AND 5 AND <> 3", "[T].[A] BETWEEN 1 AND 5 AND [T].[A] <> 3"},
        {"> 0 AND BETWEEN 1 AND 5 AND IS NOT NULL",
         "[T].[A] > 0 AND [T].[A] BETWEEN 1 AND 5 AND [T].[A] IS NOT NULL"},
        {"BETWEEN #01/01/2024 12:00:00 am# AND #12/31/2024 12:00:00 am#",
         "[T].[A] BETWEEN #01/01/2024 12:00:00 am# AND #12/31/2024 12:00:00 am#"},
        // values are never altered
        {"= 'a<b'", "[T].[A] = 'a<b'"},
        {"= 'x AND = y'", "[T].[A] = 'x AND = y'"},
        {"= 'it''s AND > 1'", "[T].[A] = 'it''s AND > 1'"},
        {"= \"a AND > b\"", "[T].[A] = \"a AND > b\""},
        {"= [T].[x AND > y]", "[T].[A] = [T].[x AND > y]"},
        {"= x AND y", "[T].[A] = x AND y"},
        {"= 'BRAND' AND = 'ANDES'", "[T].[A] = 'BRAND' AND [T].[A] = 'ANDES'"},
        {"LIKE 'NOT LIKE'", "[T].[A] LIKE 'NOT LIKE'"},
        // operators typed in a cell edit, in any letter case
        {"like 'x%'", "[T].[A] like 'x%'"},
        {"> 1 and < 5", "[T].[A] > 1 and [T].[A] < 5"},
        {"between 1 and 5 and is null", "[T].[A] between 1 and 5 and [T].[A] is null"},
        {"is  not   null", "[T].[A] is  not   null"},
        {"= 1  AND  = 2", "[T].[A] = 1  AND  [T].[A] = 2"},
        // AND and OR with any white space, or none before an operator sign
        {"> 5 AND<10", "[T].[A] > 5 AND [T].[A] <10"},
        {">5 and<=10", "[T].[A] >5 and [T].[A] <=10"},
        {"= 1 OR = 2", "[T].[A] = 1 OR [T].[A] = 2"},
        {"= 1 or= 2 Or <> 3", "[T].[A] = 1 or [T].[A] = 2 Or [T].[A] <> 3"},
        {"IS NULL OR = 1", "[T].[A] IS NULL OR [T].[A] = 1"},
        {"is null or is not null", "[T].[A] is null or [T].[A] is not null"},
        {"= 1\tAND\t= 2", "[T].[A] = 1\tAND\t[T].[A] = 2"},
        {"= 1\r\nOR\n> 5", "[T].[A] = 1\r\nOR\n[T].[A] > 5"},
        {"IS\tNOT\r\nNULL AND\nLIKE 'a%'", "[T].[A] IS\tNOT\r\nNULL AND\n[T].[A] LIKE 'a%'"},
        {"BETWEEN 1 AND 5 OR > 9", "[T].[A] BETWEEN 1 AND 5 OR [T].[A] > 9"},
        {"BETWEEN 1\tand\t5 and<> 3", "[T].[A] BETWEEN 1\tand\t5 and [T].[A] <> 3"},
        {"= 'a'OR = 'b'", "[T].[A] = 'a'OR [T].[A] = 'b'"},
        // never inside quotes or brackets, nor where no operator follows
        {"= 'x OR = y'", "[T].[A] = 'x OR = y'"},
        {"= 'x'' OR = y'", "[T].[A] = 'x'' OR = y'"},
        {"= [x or = y]", "[T].[A] = [x or = y]"},
        {"= [x]] or = y]", "[T].[A] = [x]] or = y]"},
        {"= 1 OR 1=1", "[T].[A] = 1 OR 1=1"},
        {"= 1 ORx = 2", "[T].[A] = 1 ORx = 2"},
        {"= 5AND = 6", "[T].[A] = 5AND = 6"},
        {"= 'COLOR' OR = 'ORANGE'", "[T].[A] = 'COLOR' OR [T].[A] = 'ORANGE'"},
    };
    for (const Case& c : cases)
        EXPECT_TEXT(prefixConditions(c.cell, "[T].[A]"), QString(c.result)) << c.cell;
}

TEST(ClauseWriting, CellsRowsAndKeyword)
{
    using V = core::Variant;
    CriteriaRows copy;
    copy.columns = {"[T].[A]", "[T].[B]"};
    copy.rows = {{V("= 1"), V("> 2")}, {V("= 3"), V::null()}};
    EXPECT_TEXT(writeCriteriaClause("WHERE ", copy, {}), "WHERE ([T].[A] = 1) AND ([T].[B] > 2) OR ([T].[A] = 3)");

    struct Case {
        core::Variant cell;
        const char* clause;
    } cells[] = {
        {V("= 1"), "WHERE ([T].[A] = 1)"},
        {V("  = 1"), "WHERE ([T].[A] = 1)"},
        {V(" LIKE 'a%'"), "WHERE ([T].[A] LIKE 'a%')"},
        {V("IS NOT NULL"), "WHERE ([T].[A] IS NOT NULL)"},
        {V::null(), ""},
        {V(""), ""},
        {V("   "), ""},
        {V("\t\r\n"), ""},
        {V("\t= 1"), "WHERE ([T].[A] = 1)"},
        {V("= 1 OR = 2"), "WHERE ([T].[A] = 1 OR [T].[A] = 2)"},
    };
    for (const Case& c : cells) {
        CriteriaRows one;
        one.columns = {"[T].[A]"};
        one.rows = {{c.cell}};
        EXPECT_TEXT(writeCriteriaClause("WHERE ", one, {}), QString(c.clause)) << c.cell.toString().toStdString();
    }

    // A line of blanks between two others adds no OR of its own.
    CriteriaRows blanks;
    blanks.columns = {"[T].[A]"};
    blanks.rows = {{V("   ")}, {V("= 1")}, {V(" ")}, {V("= 2")}, {V::null()}};
    EXPECT_TEXT(writeCriteriaClause("WHERE ", blanks, {}), "WHERE ([T].[A] = 1) OR ([T].[A] = 2)");

    CriteriaRows none;
    none.columns = {"[T].[A]"};
    EXPECT_TEXT(writeCriteriaClause("WHERE ", none, {}), "");

    // An alias column carries the expression behind it; the first alias row counts.
    CriteriaRows having;
    having.columns = {"SUMOFAmount", "[T].[K]"};
    having.rows = {{V("> 100"), V("= 1")}};
    EXPECT_TEXT(writeCriteriaClause("HAVING ", having,
                                  {{"SUMOFAmount", "SUM([T].[Amount])"}, {"SUMOFAmount", "SUM([T].[Other])"}}),
              "HAVING (SUM([T].[Amount]) > 100) AND ([T].[K] = 1)");
}

TEST(ClauseWriting, AggregatesByFunctionName)
{
    struct Case {
        const char* expression;
        bool aggregate;
    } cases[] = {
        {"SUM([T].[A])", true},
        {"sum([T].[A])", true},
        {"Sum ([T].[A])", true},
        {"SUM\t([T].[A])", true},
        {"COUNT\r\n(*)", true},
        {"AVG DISTINCT \t(\n[T].[A])", true},
        {"COUNT(*)", true},
        {"AVG([T].[A])", true},
        {"MAX([T].[A])", true},
        {"MIN([T].[A])", true},
        {"STDEV([T].[A])", true},
        {"VAR([T].[A])", true},
        {"FIRST([T].[A])", true},
        {"LAST([T].[A])", true},
        {"SUM DISTINCT([T].[A])", true},
        {"count distinct ([T].[A])", true},
        {"AVG DISTINCT([T].[A])", true},
        {"MIN DISTINCT([T].[A])", true},
        {"MAX DISTINCT([T].[A])", true},
        {"SUM(DISTINCT [T].[A])", true},
        {"[T].[A] * 2 + sum([T].[B])", true},
        {"ROUND(AVG([T].[A]), 2)", true},
        {"CHECKSUM([T].[A])", false},
        {"STDEVP([T].[A])", false},
        {"VARP([T].[A])", false},
        {"LASTNAME([T].[A])", false},
        {"MY_SUM([T].[A])", false},
        {"[T].[A] * 2", false},
        {"[T].[SUM(A)]", false},
        {"[T].[Count (items)] + 1", false},
        {"[x]] SUM(].[A]", false},
        {"'SUM(' & [T].[A]", false},
        {"SUM", false},
        {"FIRST DISTINCT([T].[A])", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_TEXT(IsAggregate(c.expression), c.aggregate) << c.expression;
}
