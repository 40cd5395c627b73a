// The whole road: a Jet statement through Connection and Recordset on the sample database.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/TestSupport.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ado;

namespace {

// The path goes last in the connection string, so it needs no separator after it.
ConnectionPtr connectTo(const QString& file)
{
    ConnectionPtr c = Connection::create();
    c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
    return c;
}

// The cursor location has to be set before the recordset opens. A client-side static cursor holds
// the rows itself, which is why the tests can read recordCount at once.
RecordsetPtr open(const ConnectionPtr& c, const QString& sql)
{
    RecordsetPtr rs = Recordset::create();
    rs->setCursorLocation(adUseClient);
    rs->open(sql, c, adOpenStatic, adLockReadOnly);
    return rs;
}

// Puts TOP, UCASE, &, date literals and a bracketed join into one statement, then checks the
// column types as well as the values, since SQLite itself has no date, Boolean or currency type.
TEST(JetThroughConnection, BuilderStatementGivesTypedRows)
{
    ConnectionPtr c = connectTo(QStringLiteral(TESSERA_SAMPLE_DB));
    RecordsetPtr rs = open(c, QStringLiteral(
        "SELECT TOP 3 [Orders].[OrderID], [Orders].[OrderDate], [Orders].[Paid], [Orders].[Freight], "
        "UCASE([Customers].[CompanyName]) & ' / ' & [Customers].[City] AS Label\r\n"
        "FROM ([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID])\r\n"
        "WHERE ([Orders].[OrderDate] BETWEEN #01/01/2023 12:00:00 am# AND #12/31/2023 12:00:00 am#) "
        "AND ([Customers].[CompanyName] = 'O''Rourke Garden Supply')\r\n"
        "ORDER BY [Orders].[OrderDate] ASC"));
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->field(QStringLiteral("OrderDate")).type(), adDate);
    EXPECT_EQ(rs->field(QStringLiteral("Paid")).type(), adBoolean);
    EXPECT_EQ(rs->field(QStringLiteral("Freight")).type(), adCurrency);
    // Invalid until the first row has been read, which lets that row pass; equal dates pass too.
    QDateTime previous;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QDateTime d = rs->value(QStringLiteral("OrderDate")).toDateTime();
        EXPECT_EQ(d.date().year(), 2023);
        EXPECT_TRUE(!previous.isValid() || previous <= d);
        previous = d;
        // UCASE covers the company name alone, so the city keeps its small letters. The doubled
        // apostrophe in the statement is one in the data.
        EXPECT_EQ(rs->value(QStringLiteral("Label")).toString(), QStringLiteral("O'ROURKE GARDEN SUPPLY / Dublin"));
    }
}

TEST(JetThroughConnection, DateLiteralMeetsStoredDates)
{
    ConnectionPtr c = connectTo(QStringLiteral(TESSERA_SAMPLE_DB));
    RecordsetPtr rs = open(c, QStringLiteral("SELECT [Orders].[OrderID], [Orders].[OrderDate] FROM [Orders] "
                                             "WHERE [Orders].[OrderDate] = #1/16/2022 1:05:00 PM#"));
    ASSERT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("OrderDate")).toDateTime(),
              QDateTime(QDate(2022, 1, 16), QTime(13, 5)));
}

// Works on a copy, because a statement that slipped through would delete rows the other tests
// count on.
TEST(JetThroughConnection, RefusedStatementsReportAndChangeNothing)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("sample.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSERA_SAMPLE_DB), copy));
    ConnectionPtr c = connectTo(copy);
    struct Bad {
        const char* sql;
        const char* says;
    };
    // `says` is a piece the message must hold; in the last three cases it is the very part of the
    // statement that is refused.
    const Bad cases[] = {
        {"SELECT * FROM [Shippers]; DELETE FROM [Shippers]", "after end"},
        {"DELETE FROM [Shippers] WHERE [ShipperID] = Foo(1)", "Foo"},
        {"DELETE FROM [Shippers] WHERE [Phone] < #2/30/2001#", "#2/30/2001#"},
        {"SELECT TOP 1.5 * FROM [Shippers]", "1.5"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.sql);
        const core::RuntimeError e = errorOf([&] { c->execute(QString::fromUtf8(b.sql)); });
        EXPECT_EQ(e.number(), err::StatementRejected);
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(b.says))) << qPrintable(e.description());
        EXPECT_FALSE(e.source().isEmpty());
    }
    // Three rows are left if neither the DELETE after the semicolon nor the two that stand alone
    // has run.
    RecordsetPtr rs = open(c, QStringLiteral("SELECT COUNT(*) AS n FROM [Shippers]"));
    EXPECT_EQ(rs->value(QStringLiteral("n")).toLongLong(), 3);
}

TEST(JetThroughConnection, FailingFunctionReportsTheRuntimeMessage)
{
    ConnectionPtr c = connectTo(QStringLiteral(TESSERA_SAMPLE_DB));
    // MID counts from 1, so a start of 0 is refused when the function runs, and the error has to
    // come out of open().
    const core::RuntimeError e = errorOf([&] { open(c, QStringLiteral("SELECT MID([CompanyName], 0) FROM [Shippers]")); });
    EXPECT_NE(e.number(), 0);
    EXPECT_TRUE(e.description().contains(QStringLiteral("Invalid procedure call"))) << qPrintable(e.description());
}

} // namespace
