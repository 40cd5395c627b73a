/*
 * Loads a binary workbook made in memory by the fixtures into SQLite and checks the tables, column
 * types and values that come out.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <gtest/gtest.h>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

TEST(XlsWorkbook, loadsItsSheetsAsTables)
{
    using C = BiffCell;
    // Each cell gives its kind, row, column, number and style; for a string the number is an index
    // into the list below. Serial 45000.5 is noon on 15 March 2023. Bob has no Ok cell, so Null is
    // expected there.
    std::vector<BiffSheet> sheets = {
        {QStringLiteral("Data"),
         {
             {C::String, 0, 0, 0, 0}, {C::String, 0, 1, 1, 0}, {C::String, 0, 2, 2, 0}, {C::String, 0, 3, 3, 0},
             {C::String, 1, 0, 4, 0}, {C::Number, 1, 1, 3, 0}, {C::Number, 1, 2, 45000.5, 1}, {C::Boolean, 1, 3, 1, 0},
             {C::String, 2, 0, 5, 0}, {C::Number, 2, 1, 2.5, 0}, {C::Number, 2, 2, 45001, 1},
         }},
        {QStringLiteral("It's]"), {{C::String, 0, 0, 1, 0}, {C::String, 0, 1, 1, 0}, {C::Number, 1, 1, 7, 0}}},
        {QStringLiteral("Blank"), {}},
    };
    const QStringList strings = {"Name", "Qty", "When", "Ok", "Ann", "Bob"};
    QTemporaryDir dir;
    const QString path = dir.filePath("old.xls");
    writeFile(path, compoundFile({{QStringLiteral("Workbook"), biffWorkbook(sheets, strings)}}));

    MemoryDb db;
    loadWorkbook(path, db.get());
    EXPECT_EQ(db.tables(), QStringList({"Data$", "It's]$", "Blank$"}));
    EXPECT_EQ(db.columns("Data$"), QStringList({"Name VARCHAR(255)", "Qty DOUBLE", "When DATETIME", "Ok BOOLEAN"}));
    // A date keeps its time whatever its format shows; Booleans are -1 and 0.
    EXPECT_EQ(db.rows("SELECT * FROM [Data$]"),
              QStringList({"Ann|3|2023-03-15 12:00:00|-1", "Bob|2.5|2023-03-16 00:00:00|<null>"}));
    // Both headers say "Qty", so the second column is named F2 by its position. The first has no
    // values and becomes text.
    EXPECT_EQ(db.columns("It's]$"), QStringList({"Qty VARCHAR(255)", "F2 INTEGER"}));
    EXPECT_EQ(db.columns("Blank$"), QStringList({"F1 VARCHAR(255)"}));
}

} // namespace
