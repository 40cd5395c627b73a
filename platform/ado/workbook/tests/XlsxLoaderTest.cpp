/*
 * Builds a workbook with libxlsxwriter, loads it into a database and checks the resulting tables,
 * column types and values through SQL. The fixture writes and loads a fresh file in a temporary
 * folder before the body of a test runs, so the tests mostly just query. The suite runs twice,
 * with shared and with inline strings, and expects the same answers both times. Expectations
 * follow the written cells one by one, so changing a cell in the writer means changing them too.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

lxw_datetime dateTime(int y, int m, int d, int h = 0, int mi = 0, double s = 0)
{
    return lxw_datetime{y, m, d, h, mi, s};
}

// The workbook most tests read: every kind of cell the writing library
// produces, names that need quoting, repeated and empty headers, an empty
// sheet. With constantMemory the strings are written inline in the sheets.
QString writePeopleWorkbook(const QString& path, bool constantMemory)
{
    lxw_workbook_options options{};
    // In constant-memory mode the library flushes a row as soon as a later one is started. The
    // cells of a sheet must therefore be written in ascending row order, which is why the extra
    // cells of rows 1 and 2 directly follow their row() call.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format_index(date, 14);
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
    lxw_format* money = workbook_add_format(wb);
    // The quoted literal holds the letters d and m, which are date codes outside quotes. The Price
    // column must still come out as DOUBLE, with 9.99 as its first value.
    format_set_num_format(money, "#,##0.00 \"dm\"");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);

    lxw_worksheet* people = workbook_add_worksheet(wb, "People");
    const char* headers[] = {"Name", "Age", "Score", "Active", "Born", "Updated", "Note", "", "Age", "Price"};
    for (int c = 0; c < 10; ++c) {
        // Column 7 gets no header cell at all and is expected under its position, counted from
        // one, as F8. The second "Age", at index 8, is expected as F9 for being a repeat.
        if (*headers[c])
            worksheet_write_string(people, 0, lxw_col_t(c), headers[c], nullptr);
    }
    auto row = [&](int r, const char* name, double age, double score, bool active, lxw_datetime born,
                   lxw_datetime updated, double f8, double age2, double price) {
        worksheet_write_string(people, lxw_row_t(r), 0, name, nullptr);
        worksheet_write_number(people, lxw_row_t(r), 1, age, nullptr);
        worksheet_write_number(people, lxw_row_t(r), 2, score, nullptr);
        worksheet_write_boolean(people, lxw_row_t(r), 3, active, nullptr);
        worksheet_write_datetime(people, lxw_row_t(r), 4, &born, date);
        worksheet_write_datetime(people, lxw_row_t(r), 5, &updated, stamp);
        worksheet_write_number(people, lxw_row_t(r), 7, f8, nullptr);
        worksheet_write_number(people, lxw_row_t(r), 8, age2, nullptr);
        worksheet_write_number(people, lxw_row_t(r), 9, price, money);
    };
    row(1, "Ann", 34, 12.5, true, dateTime(1990, 5, 17), dateTime(2024, 1, 2, 3, 4, 5), 1, 10, 9.99);
    // The library does not calculate formulas, so the result "ab" is stored beside the formula,
    // and that is the text the tests expect to read.
    worksheet_write_formula_str(people, 1, 6, "=\"a\"&\"b\"", nullptr, "ab");
    row(2, "Bob", 41, 7, false, dateTime(1983, 11, 30), dateTime(2024, 2, 3, 10, 0, 0), 2, 20, 100);
    lxw_rich_string_tuple plain{nullptr, const_cast<char*>("plain ")};
    lxw_rich_string_tuple strong{bold, const_cast<char*>("bold")};
    // The library finds the end of the fragments by the null pointer. The two runs must be read
    // back joined, as "plain bold".
    lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
    worksheet_write_rich_string(people, 2, 6, rich, nullptr);
    // Row 3 is left empty: a row of Nulls inside the table.
    worksheet_write_string(people, 4, 0, "Cy", nullptr);
    // A cell with a format but no value: it must read as Null, and its date format must not turn
    // the INTEGER column Age into a date.
    worksheet_write_blank(people, 4, 1, date);
    worksheet_write_number(people, 4, 2, 3.25, nullptr);
    // A number in a column that otherwise holds texts: Note stays VARCHAR and the value is
    // expected as the text 5.
    worksheet_write_number(people, 4, 6, 5, nullptr);

    lxw_worksheet* odd = workbook_add_worksheet(wb, "It's \"odd\"");
    worksheet_write_string(odd, 0, 0, "Qty", nullptr);
    worksheet_write_string(odd, 0, 1, "Item", nullptr);
    worksheet_write_string(odd, 0, 2, "Qty", nullptr);
    worksheet_write_number(odd, 1, 0, 1, nullptr);
    // 300 characters exceed the 255 of a VARCHAR column, so this single cell makes Item a
    // LONGTEXT.
    worksheet_write_string(odd, 1, 1, std::string(300, 'x').c_str(), nullptr);
    worksheet_write_number(odd, 1, 2, 2, nullptr);

    workbook_add_worksheet(wb, "Empty");

    // The cells start at B3, so neither the two empty rows above nor the empty column A may show
    // up in the table. The last row has no Value cell and must give a Null.
    lxw_worksheet* offset = workbook_add_worksheet(wb, "Offset");
    worksheet_write_string(offset, 2, 1, "Code", nullptr);
    worksheet_write_string(offset, 2, 2, "Value", nullptr);
    worksheet_write_string(offset, 3, 1, "a", nullptr);
    worksheet_write_number(offset, 3, 2, 1.5, nullptr);
    worksheet_write_string(offset, 4, 1, "b", nullptr);

    // Closing is what writes the file and frees the workbook, so nothing can be loaded from the
    // path before this.
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    return path;
}

class PeopleWorkbook : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        path = writePeopleWorkbook(dir.filePath(QStringLiteral("people.xlsx")), GetParam());
        loadWorkbook(path, db.get());
    }
    // Declared before the database, so it is destroyed after it and the folder goes last.
    QTemporaryDir dir;
    QString path;
    MemoryDb db;
};

TEST_P(PeopleWorkbook, listsOneTablePerSheetNamedWithDollar)
{
    EXPECT_EQ(db.tables(), QStringList({"People$", "It's \"odd\"$", "Empty$", "Offset$"}));
}

TEST_P(PeopleWorkbook, namesAndTypesColumnsFromTheCells)
{
    EXPECT_EQ(db.columns("People$"),
              QStringList({"Name VARCHAR(255)", "Age INTEGER", "Score DOUBLE", "Active BOOLEAN", "Born DATETIME",
                           "Updated DATETIME", "Note VARCHAR(255)", "F8 INTEGER", "F9 INTEGER", "Price DOUBLE"}));
    // A repeated name, and a text longer than a text field holds.
    EXPECT_EQ(db.columns("It's \"odd\"$"), QStringList({"Qty INTEGER", "Item LONGTEXT", "F3 INTEGER"}));
    // A sheet without cells still is a table, of one empty text column.
    EXPECT_EQ(db.columns("Empty$"), QStringList({"F1 VARCHAR(255)"}));
    EXPECT_TRUE(db.rows("SELECT * FROM [Empty$]").isEmpty());
    // The used range starts where the cells start.
    EXPECT_EQ(db.columns("Offset$"), QStringList({"Code VARCHAR(255)", "Value DOUBLE"}));
    EXPECT_EQ(db.rows("SELECT * FROM [Offset$]"), QStringList({"a|1.5", "b|<null>"}));
}

TEST_P(PeopleWorkbook, readsEveryKindOfValue)
{
    EXPECT_EQ(db.rows("SELECT * FROM [People$]"),
              QStringList({
                  "Ann|34|12.5|-1|1990-05-17 00:00:00|2024-01-02 03:04:05|ab|1|10|9.99",
                  "Bob|41|7|0|1983-11-30 00:00:00|2024-02-03 10:00:00|plain bold|2|20|100",
                  "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
                  "Cy|<null>|3.25|<null>|<null>|<null>|5|<null>|<null>|<null>",
              }));
    // Dates are stored as ISO text, which is why they can be compared with date literals as plain
    // strings.
    EXPECT_EQ(db.rows("SELECT typeof(Age), typeof(Score), typeof(Born) FROM [People$] WHERE Name = 'Ann'"),
              QStringList({"integer|real|text"}));
}

TEST_P(PeopleWorkbook, answersStatementsWithCriteriaAndGrouping)
{
    // Text order decides here: "1983-11-30 00:00:00" sorts before "1985-01-01", while Ann's 1990
    // does not. False is stored as 0.
    EXPECT_EQ(db.rows("SELECT [Name] FROM [People$] WHERE [Born] < '1985-01-01' AND [Active] = 0"),
              QStringList({"Bob"}));
    // The name criterion drops the empty row 3 but keeps Cy, whose Active and Age are Null. Cy
    // forms the first group, with a count of 1 and a Null sum, and True sorts before False because
    // it is -1.
    EXPECT_EQ(db.rows("SELECT [Active], COUNT(*), SUM([Age]) FROM [People$] WHERE [Name] IS NOT NULL "
                      "GROUP BY [Active] ORDER BY [Active]"),
              QStringList({"<null>|1|<null>", "-1|1|34", "0|1|41"}));
    EXPECT_EQ(db.rows("SELECT [Item] FROM [It's \"odd\"$]").first().size(), 300);
}

TEST_P(PeopleWorkbook, leavesTheFileAsItWas)
{
    // Taken after the load in SetUp, so the comparison covers the second load, which goes into a
    // database of its own.
    const QByteArray before = fileDigest(path);
    MemoryDb again;
    loadWorkbook(path, again.get());
    EXPECT_EQ(fileDigest(path), before);
}

INSTANTIATE_TEST_SUITE_P(SharedAndInlineStrings, PeopleWorkbook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InlineStrings" : "SharedStrings"; });

} // namespace
