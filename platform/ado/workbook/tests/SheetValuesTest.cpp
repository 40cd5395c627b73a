/*
 * Checks how cell values, column names and column types come out of an xlsx workbook once it is
 * loaded into a database. Two tests call serialToIsoDate and numberText directly; the others build
 * a package from raw XML with RawWorkbook, write it to a temporary directory, load it into a
 * MemoryDb and compare the tables, column declarations and rows found there. A sheet becomes a
 * table named after it with "$" appended, its first row gives the column names and the later rows
 * the data. Each load goes into a fresh MemoryDb, so no state passes from one test to another.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/SheetTable.h"
#include "platform/ado/workbook/WorkbookLoader.h"

#include <gtest/gtest.h>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

TEST(SerialDates, followTheTwoDateSystems)
{
    struct Case {
        double serial;
        bool system1904;
        const char* iso;
    };
    // In the 1900 system the base day depends on the serial. From 1 to 59 days count from
    // 1899-12-31, so 59 is 1900-02-28; from 61 on they count from 1899-12-30, so 61 is 1900-03-01.
    // Serial 60 falls between the two and shares 59's date. Below 1 the base is 1899-12-30 again.
    // The 1904 system starts at 0 and lies 1462 days later: 43538 there is the same day as 45000
    // here. Serials outside the range, -1 and 2958466, give an empty text.
    const Case cases[] = {
        {1, false, "1900-01-01 00:00:00"},
        {59, false, "1900-02-28 00:00:00"},
        {60, false, "1900-02-28 00:00:00"},   // the day that never was
        {61, false, "1900-03-01 00:00:00"},
        {0.5, false, "1899-12-30 12:00:00"},  // a time alone
        {45000.75, false, "2023-03-15 18:00:00"},
        {45000.999999, false, "2023-03-16 00:00:00"},  // rounds to the second
        {2958465.99998, false, "9999-12-31 23:59:58"},
        {0, true, "1904-01-01 00:00:00"},
        {43538.25, true, "2023-03-15 06:00:00"},
        {-1, false, ""},
        {2958466, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serialToIsoDate(c.serial, c.system1904), c.iso) << c.serial << (c.system1904 ? " (1904)" : "");
}

TEST(SerialDates, numbersReadBackAsTheyWere)
{
    // Whole numbers carry no decimal point, and 0.1 comes back as its short form rather than the
    // long expansion of the stored double. Large values may use an exponent.
    EXPECT_EQ(numberText(42), "42");
    EXPECT_EQ(numberText(-3), "-3");
    EXPECT_EQ(numberText(0.1), "0.1");
    EXPECT_EQ(numberText(1e20), "1e+20");
}

// One column per number format, each holding the serial 45000.5: the
// column is a date column exactly when the format shows a date or a time.
TEST(NumberFormats, decideWhichNumbersAreDates)
{
    struct Case {
        int id;
        const char* code;   // nullptr for a built-in format
        bool isDate;
    };
    // The letters of a date count only where they are format symbols. They do not count in quoted
    // text ("days"), in a colour or locale tag ([Red], [$-409]), after a backslash (\d) or after
    // an underscore (_m), while [h] does count. One section is enough: in 173 the first section
    // only quotes its letters, but the second shows hours.
    const Case cases[] = {
        {0, nullptr, false},      {2, nullptr, false},      {14, nullptr, true},  {18, nullptr, true},
        {22, nullptr, true},      {44, nullptr, false},     {45, nullptr, true},  {47, nullptr, true},
        {49, nullptr, false},     {164, "yyyy-mm-dd", true}, {165, "[h]:mm:ss", true},
        {166, "0.00 \"days\"", false}, {167, "[Red]#,##0", false}, {168, "[$-409]General", false},
        {169, "\\d0.0", false},   {170, "#,##0_m", false},  {171, "d-mmm", true},  {172, "0.0E+00", false},
        {173, "\"yy\"0;[Blue]h", true},
    };
    RawWorkbook wb;
    std::string header = "<row r=\"1\">", values = "<row r=\"2\">";
    // Style numbers start at 1 because the first entry added to cellXfs is reached as s="1"; the
    // other tests here rely on the same offset.
    int style = 1;
    for (const Case& c : cases) {
        // A built-in format is named by its id alone, so only the custom codes are declared. They
        // go into an attribute, where the quotes in a code such as 0.00 "days" would end the value
        // early unless escaped.
        if (c.code)
            wb.numFmts += "<numFmt numFmtId=\"" + std::to_string(c.id) + "\" formatCode=\""
                + QString::fromUtf8(c.code).toHtmlEscaped().toStdString() + "\"/>";
        wb.cellXfs.push_back(c.id);
        header += "<c t=\"inlineStr\"><is><t>f" + std::to_string(c.id) + "</t></is></c>";
        values += "<c s=\"" + std::to_string(style++) + "\"><v>45000.5</v></c>";
    }
    wb.sheets.push_back({QStringLiteral("Formats"), header + "</row>" + values + "</row>", {}});
    QTemporaryDir dir;
    const QString path = dir.filePath("formats.xlsx");
    wb.write(path);
    MemoryDb db;
    loadWorkbook(path, db.get());
    const QStringList columns = db.columns("Formats$");
    // An assertion that stops the test, since the loop below indexes the columns by case and would
    // run past the end of a shorter list.
    ASSERT_EQ(columns.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString expected = QStringLiteral("f%1 %2").arg(cases[i].id).arg(cases[i].isDate ? "DATETIME" : "DOUBLE");
        EXPECT_EQ(columns[int(i)], expected) << (cases[i].code ? cases[i].code : "built-in");
    }
    // Both cells hold the same serial; the format alone makes one a date with its time (.5 is
    // noon) and leaves the other a number.
    EXPECT_EQ(db.rows("SELECT f14, f2 FROM [Formats$]"), QStringList({"2023-03-15 12:00:00|45000.5"}));
}

TEST(RawSheets, readCellsAsTheFormatAllowsThem)
{
    RawWorkbook wb;
    // With this flag the serials 0 and 1 in the last column must read as 1904-01-01 and
    // 1904-01-02.
    wb.date1904 = true;
    wb.cellXfs = {14};
    // The second string joins its rich text runs, keeps the trailing space and leaves out the
    // phonetic hint. The third exercises the _xHHHH_ escapes: _x005F_ is an escaped underscore, so
    // what follows it stays as the literal _x0041_; D83D and DE00 combine into one emoji; the lone
    // DC00 becomes U+FFFD.
    wb.sharedStrings = {
        "<t>Key</t>",
        "<r><rPr><b/></rPr><t>Rich </t></r><r><t xml:space=\"preserve\">text </t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh>",
        "<t>tab_x0009_here _x005F_x0041_ \xF0\x9F\x98\x80_xD83D__xDE00_/_xDC00_/_x00E9_</t>",
        "<t>When</t>",
    };
    // Rows and cells without references follow the one before; the last row
    // comes first in the file; an error reads as Null; a repeated cell keeps
    // its last value.
    wb.sheets.push_back(
        {QStringLiteral("Raw"),
         "<row r=\"4\"><c r=\"A4\" t=\"e\"><v>#N/A</v></c><c r=\"B4\" t=\"b\"><v>0</v></c>"
         "<c r=\"C4\" t=\"d\"><v>2024-02-29T13:14:15</v></c><c r=\"D4\" s=\"1\"><v>1</v></c></row>"
         "<row r=\"1\"><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>Flag</t></is></c>"
         "<c t=\"s\"><v>3</v></c><c t=\"inlineStr\"><is><t>Serial</t></is></c></row>"
         "<row><c t=\"s\"><v>1</v></c><c t=\"b\"><v>1</v></c><c t=\"d\"><v>2023-01-01</v></c>"
         "<c s=\"1\"><v>0</v></c></row>"
         "<row><c t=\"s\"><v>1</v></c><c r=\"B3\" t=\"str\"><f>X()</f></c>"
         "<c r=\"A3\" t=\"s\"><v>2</v></c></row>",
         {}});
    // The name holds a bracket and an apostrophe, which must survive as part of the table name,
    // and the part lies at an absolute path outside the usual worksheets folder.
    wb.sheets.push_back({QStringLiteral("a]b's"), "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>"
                                                  "<row r=\"2\"><c r=\"A2\"><v>8</v></c></row>",
                         "/xl/sheets/odd.xml"});
    QTemporaryDir dir;
    const QString path = dir.filePath("raw.xlsx");
    wb.write(path);
    MemoryDb db;
    loadWorkbook(path, db.get());

    EXPECT_EQ(db.tables(), QStringList({"Raw$", "a]b's$"}));
    EXPECT_EQ(db.columns("Raw$"), QStringList({"Key VARCHAR(255)", "Flag BOOLEAN", "When DATETIME", "Serial DATETIME"}));
    // Rows come out in sheet order, not file order: row 4, first in the file, is last here. In the
    // middle row A3 appears twice and the later string wins, and the formula in B3 has no cached
    // value, so it is Null. True is stored as -1.
    EXPECT_EQ(db.rows("SELECT * FROM \"Raw$\""),
              QStringList({"Rich text |-1|2023-01-01 00:00:00|1904-01-01 00:00:00",
                           "tab\there _x0041_ \xF0\x9F\x98\x80\xF0\x9F\x98\x80/\xEF\xBF\xBD/\xC3\xA9|<null>|<null>|<null>",
                           "<null>|0|2024-02-29 13:14:15|1904-01-02 00:00:00"}));
    EXPECT_EQ(db.columns("a]b's$"), QStringList({"7 INTEGER"}));
    EXPECT_EQ(db.rows("SELECT * FROM \"a]b's$\""), QStringList({"8"}));
}

} // namespace

namespace {

// The cells carry no references, so an empty name must still write a cell to hold its column's
// place. Names go in unescaped: a caller has to write & or < as an entity.
std::string headerRow(const std::vector<std::string>& names)
{
    std::string xml = "<row r=\"1\">";
    for (const std::string& n : names)
        xml += n.empty() ? "<c/>" : "<c t=\"inlineStr\"><is><t>" + n + "</t></is></c>";
    return xml + "</row>";
}

TEST(RawSheets, nameColumnsAsTheDriverDoes)
{
    struct Case {
        const char* name;
        std::string xml;
        QStringList columns;
    };
    std::string wide = "<row r=\"1\">";
    for (int c = 0; c < 300; ++c)
        wide += "<c><v>" + std::to_string(c) + "</v></c>";
    wide += "</row>";
    // An empty name, or one already used in any letter case, becomes F and the column's position:
    // "A" after "a" turns into F3. If that name is taken too, a suffix follows, as in F3_2. A
    // column without data is VARCHAR(255). Two columns of empty cells leave a single F1.
    const Case cases[] = {
        {"EmptyAndRepeated", headerRow({"a", "", "A", "b"}),
         {"a VARCHAR(255)", "F2 VARCHAR(255)", "F3 VARCHAR(255)", "b VARCHAR(255)"}},
        {"GeneratedNameTaken", headerRow({"F3", "", ""}) + "<row r=\"2\"><c r=\"C2\"><v>1</v></c></row>",
         {"F3 VARCHAR(255)", "F2 VARCHAR(255)", "F3_2 INTEGER"}},
        {"QuotesAndBrackets", headerRow({"say \"hi\"", "[x]", "it's"}),
         {"say \"hi\" VARCHAR(255)", "[x] VARCHAR(255)", "it's VARCHAR(255)"}},
        {"NumbersAsNames", "<row><c><v>2024</v></c><c><v>1.5</v></c><c t=\"b\"><v>1</v></c></row>",
         {"2024 VARCHAR(255)", "1.5 VARCHAR(255)", "TRUE VARCHAR(255)"}},
        {"OnlyEmptyCells", "<row r=\"1\"><c r=\"A1\" s=\"0\"/><c r=\"B1\"/></row>", {"F1 VARCHAR(255)"}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        RawWorkbook wb;
        wb.sheets.push_back({QStringLiteral("S"), c.xml, {}});
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".xlsx");
        wb.write(path);
        MemoryDb db;
        loadWorkbook(path, db.get());
        EXPECT_EQ(db.columns("S$"), c.columns) << c.name;
    }

    // A sheet wider than the driver reads keeps its first 255 columns.
    RawWorkbook wb;
    wb.sheets.push_back({QStringLiteral("Wide"), wide, {}});
    const QString path = dir.filePath("wide.xlsx");
    wb.write(path);
    MemoryDb db;
    loadWorkbook(path, db.get());
    const QStringList columns = db.columns("Wide$");
    ASSERT_EQ(columns.size(), 255);
    // The names count from 0, so the 255th column is called 254.
    EXPECT_EQ(columns.last(), "254 VARCHAR(255)");
}

TEST(RawSheets, typeColumnsByTheirCells)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;   // the <c> elements below the name, one per row
        const char* type;
        const char* values;               // the column's values joined by "|"
    };
    const std::string date = "<c s=\"1\"><v>45000</v></c>";
    // 3000000000 is beyond a 32-bit integer (at most 2147483647), hence BIGINT. Dates or flags
    // mixed with numbers fall back to text, each value written in its own form. An empty inline
    // string stays an empty string, while a shared-string cell without an index is Null.
    const Case cases[] = {
        {"whole", {"<c><v>1</v></c>", "<c><v>-2</v></c>"}, "INTEGER", "1|-2"},
        {"wide", {"<c><v>1</v></c>", "<c><v>3000000000</v></c>"}, "BIGINT", "1|3000000000"},
        {"decimal", {"<c><v>1</v></c>", "<c><v>2.5</v></c>"}, "DOUBLE", "1|2.5"},
        {"flag", {"<c t=\"b\"><v>1</v></c>", "<c t=\"b\"><v>0</v></c>"}, "BOOLEAN", "-1|0"},
        {"when", {date, "<c/>"}, "DATETIME", "2023-03-15 00:00:00|<null>"},
        {"dateAndNumber", {date, "<c><v>5</v></c>"}, "VARCHAR(255)", "2023-03-15 00:00:00|5"},
        {"flagAndNumber", {"<c t=\"b\"><v>1</v></c>", "<c><v>0.25</v></c>"}, "VARCHAR(255)", "TRUE|0.25"},
        {"errors", {"<c t=\"e\"><v>#N/A</v></c>", "<c t=\"e\"><v>#REF!</v></c>"}, "VARCHAR(255)", "<null>|<null>"},
        {"empty", {"<c t=\"inlineStr\"><is><t></t></is></c>", "<c t=\"s\"></c>"}, "VARCHAR(255)", "|<null>"},
    };
    RawWorkbook wb;
    wb.cellXfs = {14};
    std::string xml = "<row>";
    for (const Case& c : cases)
        xml += std::string("<c t=\"inlineStr\"><is><t>") + c.name + "</t></is></c>";
    xml += "</row>";
    // The cases are columns, so the sheet is written crosswise: row r takes cell r of every case.
    // Each case must therefore list exactly two cells, as the index is not checked.
    for (int r = 0; r < 2; ++r) {
        xml += "<row>";
        for (const Case& c : cases)
            xml += c.cells[size_t(r)];
        xml += "</row>";
    }
    wb.sheets.push_back({QStringLiteral("Types"), xml, {}});
    QTemporaryDir dir;
    const QString path = dir.filePath("types.xlsx");
    wb.write(path);
    MemoryDb db;
    loadWorkbook(path, db.get());
    const QStringList columns = db.columns("Types$");
    ASSERT_EQ(columns.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(columns[int(i)], QStringLiteral("%1 %2").arg(c.name, c.type));
        EXPECT_EQ(db.rows(QStringLiteral("SELECT [%1] FROM [Types$]").arg(c.name)).join('|'), QString(c.values))
            << c.name;
    }
}

TEST(RawSheets, skipSheetsThatHoldNoCells)
{
    RawWorkbook wb;
    // The chart sheet is listed in the workbook like the other one but must leave no table. A
    // sheet with only a header row still gets its table.
    wb.sheets.push_back({QStringLiteral("Chart"), {}, "chartsheets/sheet1.xml", "chartsheet"});
    wb.sheets.push_back({QStringLiteral("Cells"), headerRow({"x"}), {}});
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.xlsx");
    wb.write(path);
    MemoryDb db;
    loadWorkbook(path, db.get());
    EXPECT_EQ(db.tables(), QStringList({"Cells$"}));
}

} // namespace

namespace {

// The file goes with its temporary directory when this returns, so later queries see only what the
// load put into db.
void loadRaw(MemoryDb& db, const RawWorkbook& wb)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("raw.xlsx");
    wb.write(path);
    loadWorkbook(path, db.get());
}

// The workbook part written by hand, over the one RawWorkbook writes, for
// sheet entries it would not write; its sheets' relationships are rId10,
// rId11...
std::string workbookPart(const std::string& sheets)
{
    // The sheet entries are inserted as they are, so callers supply valid XML; the r prefix has to
    // be declared here because the entries use r:id.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        + sheets + "</sheets></workbook>";
}

TEST(RawSheets, resolveReferencesInSheetNames)
{
    RawWorkbook wb;
    for (int i = 0; i < 3; ++i)
        wb.sheets.push_back({QStringLiteral("S%1").arg(i), headerRow({"x"}), {}});
    // References are resolved once only: "&#38;&amp;amp;" gives "&" and then "&amp;", which must
    // not shrink further to "&&".
    wb.extraParts["xl/workbook.xml"] = workbookPart(
        "<sheet name=\"P&amp;L\" sheetId=\"1\" r:id=\"rId10\"/>"
        "<sheet name=\"a&lt;b&gt; &quot;q&quot; &apos;s&apos;\" sheetId=\"2\" r:id=\"rId11\"/>"
        "<sheet name=\"caf&#233; &#x65E5;&#26412; &#38;&amp;amp;\" sheetId=\"3\" r:id=\"rId12\"/>");
    MemoryDb db;
    loadRaw(db, wb);
    EXPECT_EQ(db.tables(), QStringList({"P&L$", "a<b> \"q\" 's'$", QString::fromUtf8("café 日本 &&amp;$")}));
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM [P&L$]"), QStringList({"0"}));
}

TEST(RawSheets, passOverSheetsWithoutAPart)
{
    RawWorkbook wb;
    wb.sheets.push_back({QStringLiteral("Kept"), headerRow({"x"}), {}});
    wb.sheets.push_back({QStringLiteral("Gone"), headerRow({"y"}), {}});
    wb.skipParts = {"xl/worksheets/sheet2.xml"};
    // Three entries lead nowhere: an empty id, a relationship whose part is left out of the
    // package, and an id with no relationship. They are passed over without failing the load.
    wb.extraParts["xl/workbook.xml"] = workbookPart("<sheet name=\"NoId\" sheetId=\"1\" r:id=\"\"/>"
                                                    "<sheet name=\"Kept\" sheetId=\"2\" r:id=\"rId10\"/>"
                                                    "<sheet name=\"Gone\" sheetId=\"3\" r:id=\"rId11\"/>"
                                                    "<sheet name=\"Unrelated\" sheetId=\"4\" r:id=\"rId99\"/>");
    MemoryDb db;
    loadRaw(db, wb);
    EXPECT_EQ(db.tables(), QStringList({"Kept$"}));
}

TEST(RawSheets, readCellsOfEveryReferenceAndDateKind)
{
    struct Case {
        const char* cell;     // the <c> element under the name, in column A
        const char* value;
    };
    // References are in lower case. Times and durations count from 1899-12-30, so PT36H is noon of
    // the next day, and fractions round to the nearest second, even across a year's end. An
    // impossible date and a duration in years keep their text. The serial 1.5 depends on its
    // format: as elapsed hours it counts from 1899-12-30, as a date from 1899-12-31.
    const Case cases[] = {
        {"<c r=\"a2\" t=\"d\"><v>13:14:15</v></c>", "1899-12-30 13:14:15"},
        {"<c r=\"a2\" t=\"d\"><v>T06:00:00Z</v></c>", "1899-12-30 06:00:00"},
        {"<c r=\"a2\" t=\"d\"><v>PT36H</v></c>", "1899-12-31 12:00:00"},
        {"<c r=\"a2\" t=\"d\"><v>P1DT2H30M</v></c>", "1899-12-31 02:30:00"},
        {"<c r=\"a2\" t=\"d\"><v>PT1.6S</v></c>", "1899-12-30 00:00:02"},
        {"<c r=\"a2\" t=\"d\"><v>2024-02-29T13:14:15.6</v></c>", "2024-02-29 13:14:16"},
        {"<c r=\"a2\" t=\"d\"><v>2023-12-31T23:59:59.7</v></c>", "2024-01-01 00:00:00"},
        {"<c r=\"a2\" t=\"d\"><v>12:00:00.4</v></c>", "1899-12-30 12:00:00"},
        {"<c r=\"a2\" t=\"d\"><v>2023-02-30</v></c>", "2023-02-30"},
        {"<c r=\"a2\" t=\"d\"><v>P1Y</v></c>", "P1Y"},
        {"<c r=\"a2\" s=\"1\"><v>1.5</v></c>", "1899-12-31 12:00:00"},   // [h]:mm
        {"<c r=\"a2\" s=\"2\"><v>1.5</v></c>", "1900-01-01 12:00:00"},   // a date and time
        {"<c r=\"a2\"><v>7</v></c>", "7"},
    };
    RawWorkbook wb;
    wb.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"[h]:mm\"/>";
    wb.cellXfs = {164, 22};
    // One sheet per case, since mixed kinds in a single column would turn it into text.
    for (size_t i = 0; i < std::size(cases); ++i)
        wb.sheets.push_back({QStringLiteral("S%1").arg(i), "<row r=\"1\"><c r=\"a1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                                                           "</row><row r=\"2\">" + std::string(cases[i].cell) + "</row>",
                             {}});
    MemoryDb db;
    loadRaw(db, wb);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(db.rows(QStringLiteral("SELECT x FROM [S%1$]").arg(i)), QStringList({cases[i].value})) << cases[i].cell;
}

TEST(RawSheets, leaveNulOutOfColumnNamesOnly)
{
    RawWorkbook wb;
    wb.sheets.push_back({QStringLiteral("S"), headerRow({"a_x0000_b"})
                             + "<row r=\"2\"><c t=\"inlineStr\"><is><t>c_x0000_d</t></is></c></row>", {}});
    MemoryDb db;
    loadRaw(db, wb);
    EXPECT_EQ(db.columns("S$"), QStringList({"ab VARCHAR(255)"}));
    // SQLite's length() of a text stops at the first NUL, so the value is cast to a blob to count
    // all three bytes: 63 00 64 is c, NUL, d.
    EXPECT_EQ(db.rows("SELECT length(CAST(ab AS BLOB)), hex(ab) FROM [S$]"), QStringList({"3|630064"}));
}

} // namespace
