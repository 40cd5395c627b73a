/*
 * Writes small .xlsx workbooks and damaged files to temporary directories, then opens them by
 * connection string and checks what the data layer reports. The fixture tests share one sales
 * workbook, rebuilt for each test, so the expected rows, types and column order all follow from
 * the data written in writeSalesWorkbook. Reading goes from an open Connection to a Recordset, by
 * a statement or a schema request, and then row by row until eof. The remaining tests expect
 * opening to fail and compare the error's number, source and text.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/TestSupport.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MemoryBudget.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace ado;
using namespace ado::workbook::test;
using core::Variant;

// The workbook through the data layer, as the builder sees it: the
// connection string of the spreadsheet driver, the schema rowsets and Jet
// statements.
namespace {

// Returns void because ASSERT_EQ leaves the function with a plain return. A failed assertion ends
// only this helper, not its caller. Changing a value here changes the results expected by the
// fixture's tests.
void writeSalesWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* date = workbook_add_format(wb);
    // A workbook stores a date as a plain number, so this built-in date format is what marks the
    // Sold cells as dates.
    format_set_num_format_index(date, 14);
    lxw_worksheet* sales = workbook_add_worksheet(wb, "Sales");
    const char* headers[] = {"Region", "Rep", "Amount", "Units", "Sold", "Paid"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sales, 0, lxw_col_t(c), headers[c], nullptr);
    struct Row {
        const char* region;
        const char* rep;
        double amount;
        int units;
        lxw_datetime sold;
        bool paid;
    };
    // Several values sit on the edges of the test queries: West's 4 units just miss "> 4", and the
    // sales of 1 February and 5 March are the two ends of the BETWEEN range.
    const Row rows[] = {
        {"North", "Ann", 120.5, 3, {2024, 1, 15, 0, 0, 0}, true},
        {"North", "Bob", 80, 2, {2024, 2, 1, 0, 0, 0}, false},
        {"South", "Cy", 200, 5, {2024, 2, 20, 0, 0, 0}, true},
        {"South", "Di", 45.25, 1, {2024, 3, 5, 0, 0, 0}, true},
        {"West", "Ed", 99.75, 4, {2024, 3, 30, 0, 0, 0}, false},
    };
    lxw_row_t r = 1;
    for (const Row& row : rows) {
        worksheet_write_string(sales, r, 0, row.region, nullptr);
        worksheet_write_string(sales, r, 1, row.rep, nullptr);
        worksheet_write_number(sales, r, 2, row.amount, nullptr);
        worksheet_write_number(sales, r, 3, row.units, nullptr);
        // The row is const and the library takes a non-const pointer, so it is given a copy.
        lxw_datetime sold = row.sold;
        worksheet_write_datetime(sales, r, 4, &sold, date);
        worksheet_write_boolean(sales, r, 5, row.paid, nullptr);
        ++r;
    }
    // The apostrophe tests quoting of the name, and the single row for Ann means a join on Rep can
    // match only one sale.
    lxw_worksheet* reps = workbook_add_worksheet(wb, "Rep's List");
    worksheet_write_string(reps, 0, 0, "Rep", nullptr);
    worksheet_write_string(reps, 0, 1, "Since", nullptr);
    worksheet_write_string(reps, 1, 0, "Ann", nullptr);
    worksheet_write_number(reps, 1, 1, 2019, nullptr);
    // Left without cells: it must still be listed as a table, and selecting from it gives no rows.
    workbook_add_worksheet(wb, "Notes");
    // The file is written only on closing, so this result also covers failures to write it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

class WorkbookConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("sales.xlsx");
        writeSalesWorkbook(path);
        connection = Connection::create();
        // The driver name mentions only *.xls while the file is an .xlsx, so the pattern in the
        // name must not restrict what can be opened.
        connection->open(QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=%1").arg(path));
    }

    // Every row of a statement's recordset, its values joined by "|".
    QStringList rowsOf(const QString& sql)
    {
        RecordsetPtr rs = connection->execute(sql);
        QStringList out;
        while (!rs->eof()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i) {
                const Variant v = rs->field(i).value();
                // Null gets its own mark so that it can't be mistaken for an empty text.
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << values.join(QLatin1Char('|'));
            rs->moveNext();
        }
        return out;
    }

    // Members are destroyed in reverse order, so the connection is let go before the directory and
    // the workbook in it are removed.
    QTemporaryDir dir;
    QString path;
    ConnectionPtr connection;
};

TEST_F(WorkbookConnection, listsEverySheetAsATable)
{
    RecordsetPtr rs = connection->openSchema(adSchemaTables);
    QStringList tables;
    while (!rs->eof()) {
        tables << rs->value("TABLE_NAME").toString() + "=" + rs->value("TABLE_TYPE").toString();
        rs->moveNext();
    }
    // The tables come sorted by name, not in sheet order, which is Sales, Rep's List, Notes.
    EXPECT_EQ(tables, QStringList({"Notes$=TABLE", "Rep's List$=TABLE", "Sales$=TABLE"}));
}

TEST_F(WorkbookConnection, listsTheColumnsWithTheirTypes)
{
    // The restrictions stand for catalog, schema, table and column; an empty Variant leaves its
    // position unrestricted.
    RecordsetPtr rs = connection->openSchema(adSchemaColumns, {Variant(), Variant(), "Sales$", Variant()});
    QStringList columns;
    while (!rs->eof()) {
        columns << QStringLiteral("%1 %2 %3")
                       .arg(rs->value("COLUMN_NAME").toString())
                       .arg(rs->value("DATA_TYPE").toLongLong())
                       .arg(rs->value("CHARACTER_MAXIMUM_LENGTH").isNull()
                                ? QStringLiteral("-")
                                : rs->value("CHARACTER_MAXIMUM_LENGTH").toString());
        rs->moveNext();
    }
    // Columns keep their sheet order. Units holds whole numbers only and becomes an integer, while
    // fractions such as 120.5 make Amount a double.
    EXPECT_EQ(columns, QStringList({QStringLiteral("Region %1 255").arg(adVarWChar),
                                    QStringLiteral("Rep %1 255").arg(adVarWChar),
                                    QStringLiteral("Amount %1 -").arg(adDouble),
                                    QStringLiteral("Units %1 -").arg(adInteger),
                                    QStringLiteral("Sold %1 -").arg(adDate),
                                    QStringLiteral("Paid %1 -").arg(adBoolean)}));
}

TEST_F(WorkbookConnection, runsJetStatements)
{
    struct Case {
        const char* sql;
        QStringList rows;
    };
    // Rows are compared in order. Date literals are month first: #2/1/2024# to #3/5/2024# gives
    // Bob, Cy and Di, whereas day first would span 2 January to 3 May and return all five. The
    // grouped sums are North 3+2=5, South 5+1=6 and West 4, so HAVING drops West. TOP applies
    // after sorting, hence 200 and 120.5.
    const Case cases[] = {
        {"SELECT [Sales$].[Rep] FROM [Sales$] WHERE [Sales$].[Amount] > 90 AND [Sales$].[Paid] = True "
         "ORDER BY [Sales$].[Rep]",
         {"Ann", "Cy"}},
        {"SELECT [Rep] FROM [Sales$] WHERE [Sold] BETWEEN #2/1/2024# AND #3/5/2024# ORDER BY [Sold]",
         {"Bob", "Cy", "Di"}},
        {"SELECT [Rep] FROM [Sales$] WHERE [Region] LIKE 'S%' ORDER BY [Rep] DESC", {"Di", "Cy"}},
        {"SELECT [Region], COUNT([Rep]) AS CountOfRep, SUM([Units]) AS SUMOFUnits FROM [Sales$] "
         "GROUP BY [Region] HAVING SUM([Units]) > 4 ORDER BY [Region]",
         {"North|2|5", "South|2|6"}},
        {"SELECT TOP 2 [Rep], [Amount] FROM [Sales$] ORDER BY [Amount] DESC", {"Cy|200", "Ann|120.5"}},
        {"SELECT DISTINCT TOP 1 [Region] FROM [Sales$] ORDER BY [Region] DESC", {"West"}},
        {"SELECT [Sales$].[Rep], [Rep's List$].[Since] FROM [Sales$] INNER JOIN [Rep's List$] "
         "ON [Sales$].[Rep] = [Rep's List$].[Rep]",
         {"Ann|2019"}},
        {"SELECT * FROM [Notes$]", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(QString::fromUtf8(c.sql)), c.rows) << c.sql;
}

TEST_F(WorkbookConnection, givesDatesAndBooleansTheirTypes)
{
    RecordsetPtr rs = connection->execute("SELECT [Sold], [Paid] FROM [Sales$] WHERE [Rep] = 'Ann'");
    EXPECT_EQ(rs->field("Sold").type(), adDate);
    EXPECT_EQ(rs->value("Sold").toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    EXPECT_EQ(rs->field("Paid").type(), adBoolean);
    EXPECT_TRUE(rs->value("Paid").toBool());
}

TEST_F(WorkbookConnection, stopsAResultBeyondTheMemoryBudget)
{
    // Eight copies of the five sales joined by nothing: 390,625 rows.
    QStringList from;
    // Each copy needs its own alias, since all eight name the same sheet; the row count is 5 to
    // the 8th power.
    for (int i = 0; i < 8; ++i)
        from << QStringLiteral("[Sales$] AS s%1").arg(i);
    const QString sql = QStringLiteral("SELECT s0.Rep FROM ") + from.join(QStringLiteral(", "));
    // One mebibyte, far too little for the joined rows. The budget is set outside the recordset,
    // so it has to be put back before the second open and before other tests run.
    core::setMemoryBudget(qint64(1) << 20);
    RecordsetPtr rs = Recordset::create();
    const core::RuntimeError e = errorOf([&] { rs->open(sql, connection, adOpenStatic, adLockReadOnly); });
    core::setMemoryBudget(0);
    EXPECT_EQ(e.number(), err::OutOfMemory);
    EXPECT_TRUE(e.description().contains(QLatin1String(" rows"))) << e.description().toStdString();
    EXPECT_EQ(rs->state(), adStateClosed);
    // The same recordset and statement now succeed with the budget at 0, which shows that the
    // failed open left both recordset and connection usable.
    rs->open(sql, connection, adOpenStatic, adLockReadOnly);
    EXPECT_EQ(rs->recordCount(), 390625);
}

TEST(WorkbookConnectionErrors, reportTheDriversError)
{
    QTemporaryDir dir;
    const QString notAWorkbook = dir.filePath("notes.xlsx");
    writeFile(notAWorkbook, "just text");
    struct Case {
        QString connectionString;
        const char* description;
    };
    // One file doesn't exist; the other exists under an .xlsx name but holds plain text. Both give
    // the same number and source, so only the description tells them apart.
    const Case cases[] = {
        {QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=%1").arg(dir.filePath("missing.xlsx")),
         "could not be found"},
        {QStringLiteral("Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};DBQ=%1").arg(notAWorkbook),
         "is not a workbook"},
    };
    for (const Case& c : cases) {
        ConnectionPtr connection = Connection::create();
        try {
            connection->open(c.connectionString);
            // Reached only when open doesn't throw; without it, a wrongly accepted file would go
            // unnoticed here.
            ADD_FAILURE() << c.connectionString.toStdString() << " opened";
        } catch (const core::RuntimeError& e) {
            EXPECT_EQ(e.number(), -2147467259);
            EXPECT_EQ(e.source(), QStringLiteral("Microsoft Excel Driver"));
            EXPECT_TRUE(e.description().contains(QLatin1String(c.description))) << e.description().toStdString();
        }
        EXPECT_EQ(connection->state(), adStateClosed);
    }
}

TEST(AccessConnection, readsADamagedAccessFileAsAccessNotAsSQLite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("orders.mdb");
    QByteArray bytes(4 * 4096, '\0');
    // The length is passed explicitly because the signature contains zero bytes and would
    // otherwise end at the first one. Replacing 20 bytes with 20 keeps the buffer's size.
    bytes.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\0", 20));
    bytes[0x14] = 1;
    // Keeps 12,298 of 16,384 bytes, so the file ends 10 bytes into its fourth 4096-byte block.
    writeFile(path, bytes.left(3 * 4096 + 10));
    ConnectionPtr connection = Connection::create();
    try {
        connection->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path));
        ADD_FAILURE() << "the damaged file opened";
    } catch (const core::RuntimeError& e) {
        EXPECT_EQ(e.number(), -2147467259);
        // The source shows which engine took the file: an intact signature must lead to the Jet
        // reader even though the rest is damaged.
        EXPECT_EQ(e.source(), QStringLiteral("Microsoft JET Database Engine"));
        EXPECT_TRUE(e.description().contains(QLatin1String("is damaged"))) << e.description().toStdString();
    }
}

} // namespace
