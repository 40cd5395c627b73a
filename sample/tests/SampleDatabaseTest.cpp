// The bundled sample database as the demo and the tests rely on it.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;

namespace {

// The connection string names the Jet provider although the file is an SQLite database, as
// KeysHold shows by opening it directly. The macro has to be a string literal, because it is
// joined to the text before it at compile time.
ConnectionPtr sample()
{
    ConnectionPtr c = Connection::create();
    c->open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" TESSERA_SAMPLE_DB));
    return c;
}

RecordsetPtr open(const ConnectionPtr& c, const QString& sql)
{
    RecordsetPtr rs = Recordset::create();
    rs->open(sql, c, adOpenStatic, adLockReadOnly);
    return rs;
}

TEST(SampleDatabase, HasTheEightTablesWithRows)
{
    ConnectionPtr c = sample();
    const char* const tables[] = {"Orders", "Order Details", "Products", "Customers",
                                  "Employees", "Shippers", "Suppliers", "Categories"};
    for (const char* t : tables) {
        SCOPED_TRACE(t);
        // The brackets let a name with a space, such as Order Details, stand in the statement.
        // COUNT(*) yields a row even for an empty table, so the value can be read and an empty
        // table fails on the comparison.
        RecordsetPtr rs = open(c, QStringLiteral("SELECT COUNT(*) AS n FROM [%1]").arg(QLatin1String(t)));
        EXPECT_GT(rs->value(QStringLiteral("n")).toLongLong(), 0);
    }
    EXPECT_EQ(open(c, QStringLiteral("SELECT COUNT(*) AS n FROM [Orders]"))->value(QStringLiteral("n")).toLongLong(), 400);
}

TEST(SampleDatabase, KeysHold)
{
    // Goes to SQLite directly, beneath the data layer, and read-only, so the check cannot alter
    // the sample.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(TESSERA_SAMPLE_DB, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA foreign_key_check", -1, &st, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << "a row refers to a key that is not there";
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SampleDatabase, DeclaredTypesGiveThePlatformsTypes)
{
    ConnectionPtr c = sample();
    struct Column {
        const char* table;
        const char* column;
        DataType type;
    };
    const Column columns[] = {
        {"Orders", "OrderID", adInteger},        {"Orders", "OrderDate", adDate},
        {"Orders", "Freight", adCurrency},       {"Orders", "Paid", adBoolean},
        {"Orders", "ShipName", adVarWChar},      {"Order Details", "Quantity", adSmallInt},
        {"Order Details", "Discount", adDouble}, {"Products", "Discontinued", adBoolean},
        {"Employees", "Home Phone", adVarWChar}, {"Employees", "Salary", adDouble},
        {"Employees", "BirthDate", adDate},
    };
    for (const Column& k : columns) {
        SCOPED_TRACE(std::string(k.table) + "." + k.column);
        // The condition is false for all rows, so no value is there to infer a type from: it has
        // to come from the column's declaration.
        RecordsetPtr rs = open(c, QStringLiteral("SELECT [%1] FROM [%2] WHERE 1 = 0")
                                      .arg(QLatin1String(k.column), QLatin1String(k.table)));
        EXPECT_EQ(rs->field(0).type(), k.type);
    }
}

// OROUR is picked because its row covers two awkward cases at once: an apostrophe in the name and
// a null Region.
TEST(SampleDatabase, ValuesOfEveryKind)
{
    ConnectionPtr c = sample();
    RecordsetPtr rs = open(c, QStringLiteral(
        "SELECT [Customers].[CompanyName], [Customers].[Region], [Orders].[OrderDate], [Orders].[Paid], [Orders].[Freight] "
        "FROM ([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID]) "
        "WHERE [Customers].[CustomerID] = 'OROUR' ORDER BY [Orders].[OrderID]"));
    // An assertion that ends the test, since the reads below need a current row.
    ASSERT_GT(rs->recordCount(), 0);
    EXPECT_EQ(rs->value(QStringLiteral("CompanyName")).toString(), QStringLiteral("O'Rourke Garden Supply"));
    EXPECT_TRUE(rs->value(QStringLiteral("Region")).isNull());
    EXPECT_TRUE(rs->value(QStringLiteral("OrderDate")).toDateTime().isValid());
    // The variant's own type is compared, because a 0 or 1 delivered as an integer would still
    // convert to a Boolean.
    EXPECT_EQ(rs->value(QStringLiteral("Paid")).qvariant().typeId(), QMetaType::Bool);
    EXPECT_GT(rs->value(QStringLiteral("Freight")).toDouble(), 0.0);
    // Unshipped orders, a time of day on some orders, and both Boolean values.
    RecordsetPtr counts = open(c, QStringLiteral(
        "SELECT SUM(IIF([ShippedDate] IS NULL, 1, 0)) AS unshipped, SUM(IIF(HOUR([OrderDate]) > 0, 1, 0)) AS timed, "
        "SUM(IIF([Paid], 1, 0)) AS paid, SUM(IIF([Paid], 0, 1)) AS unpaid FROM [Orders]"));
    // Each sum adds 1 for a matching order and 0 for the others, so it is a count. The exact
    // numbers are tied to the sample's contents. An order placed at 00:30 has hour 0 and would not
    // count as timed.
    EXPECT_EQ(counts->value(QStringLiteral("unshipped")).toLongLong(), 12);
    EXPECT_EQ(counts->value(QStringLiteral("timed")).toLongLong(), 80);
    EXPECT_GT(counts->value(QStringLiteral("paid")).toLongLong(), 0);
    EXPECT_GT(counts->value(QStringLiteral("unpaid")).toLongLong(), 0);
}

} // namespace
