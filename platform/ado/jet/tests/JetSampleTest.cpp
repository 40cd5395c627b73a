// Jet statements on the sample database, each against rows that plain SQLite
// SQL gives for the same question (never the adapter's own output).
#include "SqliteHelpers.h"

#include "platform/ado/AdoTypes.h"
#include "platform/core/ErrorInfo.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace jettest;

namespace {

// One question asked twice: `jet` goes through the adapter, `expected` straight to SQLite. `name`
// serves the failure trace alone.
struct Case {
    const char* name;
    const char* jet;
    const char* expected;   // plain SQLite SQL
};

// Takes a half-open range, `end` being one past the last case. The checks are EXPECTs, so a case
// that fails them does not keep the later ones from running.
void runCases(sqlite3* db, const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        QString error;
        const Rows actual = runJet(db, QString::fromUtf8(c->jet), &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        const Rows expected = run(db, QString::fromUtf8(c->expected));
        // Two empty results would agree and prove nothing, so an expectation must give at least
        // one row. A row that holds just Null, as from SELECT NULL, is enough.
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(sameRows(actual, expected));
    }
}

// N is taken from the array, so a case can be added to a table without a count to keep in step.
// The call inside has three arguments and therefore goes to the function above, not back to this
// one.
template <size_t N>
void runCases(sqlite3* db, const Case (&cases)[N])
{
    runCases(db, cases, cases + N);
}

// Positions count from 1, as in SQLite's substr: MID('abcdefgh', 3, 5) is 'cdefg'. A length beyond
// the end gives the whole text, and a length of 0 gives empty text, but a Null phone stays Null
// even then.
TEST(JetOnSample, TextFunctions)
{
    SampleDb s;
    // The & operator treats Null as empty text as long as one side has a value, while SQLite's ||
    // turns the whole result into Null; hence coalesce in the expectations. In the trim case the
    // blanks joined to a Null region make it text, so the result is '' and not Null. The last case
    // needs a customer whose contact name and phone are both Null, where & has nothing to join and
    // gives Null.
    const Case cases[] = {
        {"LEFT", "SELECT LEFT([Customers].[CompanyName], 3) FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT substr(CompanyName, 1, 3) FROM Customers ORDER BY CustomerID"},
        {"LEFT longer than the text", "SELECT LEFT([Shippers].[CompanyName], 100), LEFT([Shippers].[Phone], 0) FROM [Shippers] ORDER BY 1",
         "SELECT CompanyName, CASE WHEN Phone IS NULL THEN NULL ELSE '' END FROM Shippers ORDER BY 1"},
        {"RIGHT", "SELECT RIGHT([Customers].[CompanyName], 4) FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT substr(CompanyName, -4) FROM Customers ORDER BY CustomerID"},
        {"MID with and without length",
         "SELECT MID([Products].[ProductName], 3, 5), MID([Products].[ProductName], 6) FROM [Products] ORDER BY [Products].[ProductID]",
         "SELECT substr(ProductName, 3, 5), substr(ProductName, 6) FROM Products ORDER BY ProductID"},
        {"TRIM, LTRIM, RTRIM keep Null apart",
         "SELECT TRIM('  ' & [Customers].[Region] & ' '), LTRIM('  ' & [Customers].[City]), RTRIM([Customers].[Region] & '   ') FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT trim('  ' || coalesce(Region, '') || ' '), '' || City, coalesce(Region, '') FROM Customers ORDER BY CustomerID"},
        {"LEN", "SELECT LEN([Customers].[ContactName]) FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT length(ContactName) FROM Customers ORDER BY CustomerID"},
        {"UCASE and LCASE", "SELECT UCASE([Customers].[CompanyName]), LCASE([Customers].[CompanyName]) FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT upper(CompanyName), lower(CompanyName) FROM Customers ORDER BY CustomerID"},
        {"& joins text and numbers, Null counts as nothing",
         "SELECT [Customers].[City] & ', ' & [Customers].[Region] & ' ' & [Customers].[PostalCode] & 7 FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT City || ', ' || coalesce(Region, '') || ' ' || PostalCode || '7' FROM Customers ORDER BY CustomerID"},
        {"& of Nulls only is Null", "SELECT [Customers].[ContactName] & [Customers].[Phone] FROM [Customers] WHERE [Customers].[CustomerID] = 'QUAYS'",
         "SELECT NULL"},
    };
    runCases(s.db, cases);
}

// Covers date parts from columns, from literals and from plain numbers. The Null case selects the
// orders that have not shipped and expects a row of Nulls for each, so a function that failed on
// Null or dropped rows would show.
TEST(JetOnSample, DateFunctions)
{
    SampleDb s;
    // strftime's %w runs from 0 for Sunday to 6 for Saturday, so adding 1 gives WEEKDAY's default,
    // where Sunday is 1. With Monday as first day, Monday is (1 + 6) % 7 + 1 = 1 and Sunday (0 +
    // 6) % 7 + 1 = 7. A number used as a date counts days from 30 December 1899: 45000 is 15 March
    // 2023, and the .75 is three quarters of a day, so the hour is 18. A literal may hold a time
    // alone, as #11:45 PM# does.
    const Case cases[] = {
        {"YEAR MONTH DAY", "SELECT YEAR([Orders].[OrderDate]), MONTH([Orders].[OrderDate]), DAY([Orders].[OrderDate]) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT CAST(strftime('%Y', OrderDate) AS INTEGER), CAST(strftime('%m', OrderDate) AS INTEGER), CAST(strftime('%d', OrderDate) AS INTEGER) FROM Orders ORDER BY OrderID"},
        {"HOUR MINUTE", "SELECT HOUR([Orders].[OrderDate]), MINUTE([Orders].[OrderDate]) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT CAST(strftime('%H', OrderDate) AS INTEGER), CAST(strftime('%M', OrderDate) AS INTEGER) FROM Orders ORDER BY OrderID"},
        {"date functions pass Null", "SELECT YEAR([Orders].[ShippedDate]), HOUR([Orders].[ShippedDate]) FROM [Orders] WHERE [Orders].[ShippedDate] IS NULL",
         "SELECT NULL, NULL FROM Orders WHERE ShippedDate IS NULL"},
        {"WEEKDAY from Sunday", "SELECT WEEKDAY([Orders].[OrderDate]) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT CAST(strftime('%w', OrderDate) AS INTEGER) + 1 FROM Orders ORDER BY OrderID"},
        {"WEEKDAY from Monday", "SELECT WEEKDAY([Orders].[OrderDate], 2) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT (CAST(strftime('%w', OrderDate) AS INTEGER) + 6) % 7 + 1 FROM Orders ORDER BY OrderID"},
        {"date parts of a literal", "SELECT YEAR(#2/29/2024 11:45:30 PM#), MONTH(#2/29/2024#), DAY(#2/29/2024#), HOUR(#2/29/2024 11:45:30 PM#), MINUTE(#11:45 PM#)",
         "SELECT 2024, 2, 29, 23, 45"},
        {"serial numbers are dates", "SELECT YEAR(45000), MONTH(45000.75), DAY(45000), HOUR(45000.75)", "SELECT 2023, 3, 15, 18"},
    };
    runCases(s.db, cases);
}

// The clock cannot be compared with a fixed expectation, so the values are read back and held
// against Qt's local time. A result in UTC would be off by the zone's offset wherever that is not
// zero.
TEST(JetOnSample, NowAndTimeAreTheLocalClock)
{
    SampleDb s;
    const Rows r = runJet(s.db, QStringLiteral("SELECT NOW(), TIME(), YEAR(NOW()), HOUR(TIME())"));
    // ASSERT and not EXPECT, because the lines below index the first row.
    ASSERT_EQ(r.size(), 1u);
    // Parsing with a fixed pattern checks the text form too: a value with a "T" between date and
    // time, or with fractions of a second, would come out invalid.
    const QDateTime now = QDateTime::fromString(r[0][0].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(now.isValid()) << qPrintable(r[0][0].toString());
    // Five seconds leave room for the time between running the query and reading the clock here.
    EXPECT_LE(std::abs(now.secsTo(QDateTime::currentDateTime())), 5);
    const QTime time = QTime::fromString(r[0][1].toString(), QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(time.isValid()) << qPrintable(r[0][1].toString());
    EXPECT_LE(std::abs(time.secsTo(QTime::currentTime())), 5);
    // Held against the NOW() and TIME() of the same row, not against the clock again, so the time
    // the test itself takes plays no part.
    EXPECT_EQ(r[0][2].toInt(), now.date().year());
    EXPECT_EQ(r[0][3].toInt(), time.hour());
}

// Many of these cases sit where Jet and SQLite give the same spelling another meaning: LOG, /, +
// and text in double quotes. The expectations therefore spell the meaning out with other functions
// or operands instead of repeating the Jet text.
TEST(JetOnSample, MathAndLogicalFunctions)
{
    SampleDb s;
    // LOG is compared with ln, because SQLite's own log is to base 10. FIX and INT differ below
    // zero: for -2.5 FIX gives -2 and INT -3. With + two texts are joined, so '4' + '3' is '43',
    // while one number among them makes it a sum, so '4' + 3 is 7; a Null region stays Null here,
    // unlike with &. Dates count in days, so subtracting 0.5 goes back 12 hours. SQLite divides
    // whole numbers without a fraction, 7 / 2 being 3, which is why the expectations write 8.0,
    // 10.0 and 3.5.
    const Case cases[] = {
        {"ABS SGN", "SELECT ABS(100 - [Orders].[Freight]), SGN([Orders].[Freight] - 100), SGN(0) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT abs(100 - Freight), sign(Freight - 100), 0 FROM Orders ORDER BY OrderID"},
        {"ATN COS SIN TAN", "SELECT ATN([Products].[UnitPrice]), COS([Products].[UnitPrice]), SIN([Products].[UnitPrice]), TAN([Products].[UnitPrice]) FROM [Products] ORDER BY [Products].[ProductID]",
         "SELECT atan(UnitPrice), cos(UnitPrice), sin(UnitPrice), tan(UnitPrice) FROM Products ORDER BY ProductID"},
        {"EXP LOG SQR: LOG is the natural logarithm", "SELECT EXP([Products].[UnitPrice] / 10), LOG([Products].[UnitPrice]), SQR([Products].[UnitPrice]) FROM [Products] ORDER BY [Products].[ProductID]",
         "SELECT exp(UnitPrice / 10.0), ln(UnitPrice), sqrt(UnitPrice) FROM Products ORDER BY ProductID"},
        {"FIX drops the fraction, INT rounds down", "SELECT FIX(-[Orders].[Freight]), INT(-[Orders].[Freight]), FIX([Orders].[Freight]), INT([Orders].[EmployeeID]) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT trunc(-Freight), floor(-Freight), trunc(Freight), EmployeeID FROM Orders ORDER BY OrderID"},
        {"IIF", "SELECT IIF([Orders].[Freight] > 100, 'high', \"low\"), IIF([Orders].[ShippedDate] IS NULL, 1, 0) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT CASE WHEN Freight > 100 THEN 'high' ELSE 'low' END, ShippedDate IS NULL FROM Orders ORDER BY OrderID"},
        {"IIF on a Boolean column", "SELECT IIF([Products].[Discontinued], 'gone', 'sold') FROM [Products] ORDER BY [Products].[ProductID]",
         "SELECT CASE WHEN Discontinued <> 0 THEN 'gone' ELSE 'sold' END FROM Products ORDER BY ProductID"},
        {"+ joins texts, adds numbers, passes Null", "SELECT [Customers].[City] + ', ' + [Customers].[Country], [Customers].[Region] + 'x', "
         "'4' + 3, '4' + '3', 2 - 5.5 FROM [Customers] ORDER BY [Customers].[CustomerID]",
         "SELECT City || ', ' || Country, Region || 'x', 7, '43', -3.5 FROM Customers ORDER BY CustomerID"},
        {"dates with + and -", "SELECT [Orders].[ShippedDate] - [Orders].[OrderDate], [Orders].[OrderDate] + 30, [Orders].[OrderDate] - 0.5, "
         "DAY([Orders].[RequiredDate] - 28) FROM [Orders] ORDER BY [Orders].[OrderID]",
         "SELECT julianday(ShippedDate) - julianday(OrderDate), datetime(OrderDate, '+30 days'), datetime(OrderDate, '-12 hours'), "
         "CAST(strftime('%d', OrderDate) AS INTEGER) FROM Orders ORDER BY OrderID"},
        {"division keeps the fraction", "SELECT [Products].[UnitsInStock] / 8, 7 / 2 FROM [Products] ORDER BY [Products].[ProductID]",
         "SELECT UnitsInStock / 8.0, 3.5 FROM Products ORDER BY ProductID"},
    };
    runCases(s.db, cases);
}

// Random numbers have no expected rows, so the test checks their rules: the range from 0 up to but
// not including 1, the effect of the argument's sign, and that the numbers change from row to row.
TEST(JetOnSample, RndStaysBetweenZeroAndOne)
{
    SampleDb s;
    const Rows r = runJet(s.db, QStringLiteral("SELECT RND(), RND(1), RND(-3), RND(-3), RND(0) FROM [Orders]"));
    // One row for each of the 400 orders in the sample. The order of the columns matters: RND(0)
    // comes after RND(-3) because it repeats the number drawn just before it.
    ASSERT_EQ(r.size(), 400u);
    bool varies = false;
    for (const auto& row : r) {
        for (const QVariant& v : row) {
            EXPECT_GE(v.toDouble(), 0.0);
            EXPECT_LT(v.toDouble(), 1.0);
        }
        EXPECT_EQ(row[2].toDouble(), row[3].toDouble());   // the same negative seed, the same number
        EXPECT_EQ(row[4].toDouble(), row[3].toDouble());   // 0 repeats the last one
        // One row that differs from the first is enough. If SQLite took RND() for a function with
        // a constant result, it could compute it once and give the same number in every row.
        varies = varies || row[0] != r[0][0];
    }
    EXPECT_TRUE(varies);
}

// The expectations build the sample variance from sums, as (sum of squares - square of the sum /
// n) / (n - 1). For 2, 4 and 6 that is (56 - 144 / 3) / 2 = 4, and the standard deviation is 2;
// dividing by n instead would give about 2.67 and 1.63.
TEST(JetOnSample, Aggregates)
{
    SampleDb s;
    // With a single value n - 1 is 0, so the variance of one salary is Null. The stock numbers are
    // whole, so their count is cast to REAL to keep the division's fraction. FIRST and LAST take
    // the value of the first and last row even when it is Null, unlike MIN and MAX, which pass
    // over Nulls: the subquery runs from the highest OrderID down, so FIRST meets an order not yet
    // shipped and LAST meets order 20001.
    const Case cases[] = {
        {"STDEV and VAR are the sample forms",
         "SELECT [Orders].[ShipVia], STDEV([Orders].[Freight]) AS STDEVOFFreight, VAR([Orders].[Freight]) AS VAROFFreight FROM [Orders] GROUP BY [Orders].[ShipVia]",
         "SELECT ShipVia, sqrt((sum(Freight * Freight) - sum(Freight) * sum(Freight) / count(Freight)) / (count(Freight) - 1)),"
         " (sum(Freight * Freight) - sum(Freight) * sum(Freight) / count(Freight)) / (count(Freight) - 1) FROM Orders GROUP BY ShipVia"},
        {"STDEV leaves out Nulls, and one value has none", "SELECT STDEV([Products].[UnitsInStock]), (SELECT VAR([Employees].[Salary]) FROM [Employees] WHERE [Employees].[EmployeeID] = 1) FROM [Products]",
         "SELECT (SELECT sqrt((sum(UnitsInStock * UnitsInStock) - sum(UnitsInStock) * sum(UnitsInStock) / CAST(count(UnitsInStock) AS REAL)) / (count(UnitsInStock) - 1)) FROM Products), NULL"},
        {"FIRST and LAST in the order of the rows (the key's order here)",
         "SELECT [Order Details].[OrderID], FIRST([Order Details].[ProductID]) AS FIRSTOFProductID, LAST([Order Details].[ProductID]) AS LASTOFProductID FROM [Order Details] GROUP BY [Order Details].[OrderID]",
         "SELECT OrderID, min(ProductID), max(ProductID) FROM \"Order Details\" GROUP BY OrderID"},
        {"FIRST and LAST keep a Null",
         "SELECT FIRST([ShippedDate]), LAST([ShippedDate]) FROM (SELECT [OrderID], [ShippedDate] FROM [Orders] ORDER BY [OrderID] DESC)",
         "SELECT NULL, (SELECT ShippedDate FROM Orders WHERE OrderID = 20001)"},
        {"the other Group operators", "SELECT [Orders].[EmployeeID], SUM([Orders].[Freight]), COUNT([Orders].[ShipName]), AVG([Orders].[Freight]), MIN([Orders].[OrderDate]), MAX([Orders].[OrderDate]), COUNT(DISTINCT [Orders].[CustomerID]) FROM [Orders] GROUP BY [Orders].[EmployeeID]",
         "SELECT EmployeeID, total(Freight), count(ShipName), total(Freight) / count(Freight), min(OrderDate), max(OrderDate), count(DISTINCT CustomerID) FROM Orders GROUP BY EmployeeID"},
    };
    runCases(s.db, cases);
}

// The expectations put LIMIT in place of TOP, which fits as long as no tie in the ORDER BY crosses
// the cut; ties have a test of their own below. Without an ORDER BY it is open which rows come
// back, so those cases compare the number of rows and not the rows.
TEST(JetOnSample, Top)
{
    SampleDb s;
    // A percentage is taken of the rows the query would give without TOP, after WHERE, GROUP BY
    // and DISTINCT, and rounded up. So 10 percent of 400 orders is 40, and 15 percent of the
    // customers is 5 for any number of them from 27 to 33. The expectations round up in whole
    // numbers: (n * 10 + 99) / 100 gives 1 for 10 countries and 2 for 11, and (n + 1) / 2 gives 4
    // for 7. Counting before DISTINCT would take half of 400 orders, far more than the half of the
    // countries that is asked for.
    const Case cases[] = {
        {"TOP n with ORDER BY", "SELECT TOP 5 [Orders].[OrderID], [Orders].[Freight]\r\nFROM [Orders]\r\nORDER BY [Orders].[Freight] DESC",
         "SELECT OrderID, Freight FROM Orders ORDER BY Freight DESC, OrderID LIMIT 5"},
        {"TOP n without ORDER BY gives n rows", "SELECT COUNT(*) FROM (SELECT TOP 7 [Orders].[OrderID] FROM [Orders])", "SELECT 7"},
        {"TOP more than there are", "SELECT COUNT(*) FROM (SELECT TOP 1000 * FROM [Shippers])", "SELECT 3"},
        {"TOP 0", "SELECT COUNT(*) FROM (SELECT TOP 0 * FROM [Shippers])", "SELECT 0"},
        {"TOP n PERCENT with ORDER BY", "SELECT TOP 10 PERCENT [Orders].[OrderID] FROM [Orders] ORDER BY [Orders].[Freight], [Orders].[OrderID]",
         "SELECT OrderID FROM Orders ORDER BY Freight, OrderID LIMIT 40"},
        {"PERCENT rounds a part of a row up", "SELECT COUNT(*) FROM (SELECT TOP 15 PERCENT [Customers].[CustomerID] FROM [Customers])", "SELECT 5"},
        {"PERCENT of a filtered query", "SELECT TOP 50 PERCENT [Orders].[OrderID] FROM [Orders] WHERE ([Orders].[ShippedDate] IS NULL) ORDER BY [Orders].[OrderID] DESC",
         "SELECT OrderID FROM Orders WHERE ShippedDate IS NULL ORDER BY OrderID DESC LIMIT 6"},
        {"DISTINCT TOP n", "SELECT DISTINCT TOP 4 [Customers].[Country] FROM [Customers] ORDER BY [Customers].[Country]",
         "SELECT DISTINCT Country FROM Customers ORDER BY Country LIMIT 4"},
        {"DISTINCT TOP n PERCENT counts the distinct rows",
         "SELECT DISTINCT TOP 50 PERCENT [Orders].[ShipCountry] FROM [Orders] ORDER BY [Orders].[ShipCountry]",
         "SELECT DISTINCT ShipCountry FROM Orders ORDER BY ShipCountry LIMIT (SELECT (count(DISTINCT ShipCountry) + 1) / 2 FROM Orders)"},
        {"DISTINCT TOP n PERCENT without ORDER BY", "SELECT COUNT(*) FROM (SELECT DISTINCT TOP 10 PERCENT [Customers].[Country] FROM [Customers])",
         "SELECT (count(DISTINCT Country) * 10 + 99) / 100 FROM Customers"},
        {"TOP of a grouped query", "SELECT TOP 3 [Orders].[CustomerID], SUM([Orders].[Freight]) AS SUMOFFreight FROM [Orders] GROUP BY [Orders].[CustomerID] ORDER BY SUM([Orders].[Freight]) DESC",
         "SELECT CustomerID, sum(Freight) FROM Orders GROUP BY CustomerID ORDER BY sum(Freight) DESC LIMIT 3"},
        {"TOP PERCENT of a grouped query", "SELECT TOP 20 PERCENT [Orders].[CustomerID], COUNT([Orders].[OrderID]) AS COUNTOFOrderID FROM [Orders] GROUP BY [Orders].[CustomerID] ORDER BY [Orders].[CustomerID]",
         "SELECT CustomerID, count(OrderID) FROM Orders GROUP BY CustomerID ORDER BY CustomerID LIMIT 6"},
    };
    runCases(s.db, cases);
}

// Jet's TOP keeps every row that ties with the last one in the ORDER BY.
TEST(JetOnSample, TopKeepsTies)
{
    SampleDb s;
    // A type of its own, because rows that tie have no fixed order among themselves; both sides
    // are sorted before they are compared.
    struct Tie {
        const char* name;
        const char* jet;
        const char* expected;   // the same rows, in any order
    };
    // The first expectation looks up the count of the third group (OFFSET 2) and takes every group
    // that reaches it: with counts of 9, 8, 7 and 7 that is four rows for TOP 3. In the second, 20
    // percent of 400 orders is 80 rows, and the 80th still has ShipVia 1, so all orders with that
    // value belong to the result. This holds while the sample has at least 80 of them.
    const Tie cases[] = {
        {"TOP n",
         "SELECT TOP 3 [Employees].[LastName], COUNT([Orders].[OrderID]) AS COUNTOFOrderID\r\n"
         "FROM ([Orders] INNER JOIN [Employees] ON [Orders].[EmployeeID] = [Employees].[EmployeeID])\r\n"
         "WHERE ([Orders].[Paid] = True)\r\nGROUP BY [Employees].[LastName]\r\nORDER BY COUNT([Orders].[OrderID]) DESC",
         "WITH c AS (SELECT e.LastName AS n, count(*) AS k FROM Orders o JOIN Employees e ON o.EmployeeID = e.EmployeeID WHERE o.Paid <> 0 GROUP BY e.LastName)"
         " SELECT n, k FROM c WHERE k >= (SELECT k FROM c ORDER BY k DESC LIMIT 1 OFFSET 2)"},
        {"TOP n PERCENT",
         "SELECT TOP 20 PERCENT [Orders].[ShipVia], [Orders].[OrderID] FROM [Orders] ORDER BY [Orders].[ShipVia]",
         "SELECT ShipVia, OrderID FROM Orders WHERE ShipVia = 1"},
    };
    for (const Tie& c : cases) {
        SCOPED_TRACE(c.name);
        auto sorted = [](Rows r) {
            std::sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
                // The key is made of the first two columns, so a case here must select at least
                // two. It sorts as text, where 10 comes before 9; that does not matter, since both
                // sides are sorted the same way.
                return show(a[0]) + u'|' + show(a[1]) < show(b[0]) + u'|' + show(b[1]);
            });
            return r;
        };
        const Rows actual = sorted(runJet(s.db, QString::fromUtf8(c.jet)));
        const Rows expected = sorted(run(s.db, QString::fromUtf8(c.expected)));
        // A fourth row for TOP 3 shows that the sample really has a tie at the cut. Without one, a
        // plain LIMIT would pass this test as well.
        EXPECT_GT(expected.size(), 3u);
        EXPECT_TRUE(sameRows(actual, expected));
    }
}

// Literals are read as month/day/year: #01/06/2022# is 6 January and #3/1/22# is 1 March 2022.
// 12:00:00 am is the midnight that begins the day, so a BETWEEN that ends at #12/31/2023 12:00:00
// am# leaves out an order placed at nine that morning. julianday makes numbers of both sides;
// compared as text, '2022-01-06' and '2022-01-06 00:00:00' would not be equal.
TEST(JetOnSample, DateCriteria)
{
    SampleDb s;
    // Expectations compare days as numbers, the way Jet compares dates.
    const Case cases[] = {
        {"BETWEEN two dates leaves out the last day after midnight",
         "SELECT [Orders].[OrderID] FROM [Orders] WHERE ([Orders].[OrderDate] BETWEEN #01/01/2023 12:00:00 am# AND #12/31/2023 12:00:00 am#) ORDER BY [Orders].[OrderID]",
         "SELECT OrderID FROM Orders WHERE julianday(OrderDate) BETWEEN julianday('2023-01-01') AND julianday('2023-12-31') ORDER BY OrderID"},
        {"BETWEEN short forms", "SELECT COUNT(*) FROM [Orders] WHERE [Orders].[OrderDate] BETWEEN #3/1/22# AND #6/30/2022 11:59:59 PM#",
         "SELECT count(*) FROM Orders WHERE julianday(OrderDate) BETWEEN julianday('2022-03-01') AND julianday('2022-06-30 23:59:59')"},
        {"= on a day without time", "SELECT [Orders].[OrderID] FROM [Orders] WHERE ([Orders].[OrderDate] = #01/06/2022#)",
         "SELECT OrderID FROM Orders WHERE julianday(OrderDate) = julianday('2022-01-06')"},
        {"= on a time of day with pm", "SELECT [Orders].[OrderID] FROM [Orders] WHERE [Orders].[OrderDate] = #1/16/2022 1:05:00 PM#",
         "SELECT OrderID FROM Orders WHERE julianday(OrderDate) = julianday('2022-01-16 13:05:00')"},
        {"> and <= with times", "SELECT COUNT(*) FROM [Orders] WHERE ([Orders].[OrderDate] > #7/1/2023 10:00 AM# AND [Orders].[OrderDate] <= #9/30/2023 4:30 PM#)",
         "SELECT count(*) FROM Orders WHERE julianday(OrderDate) > julianday('2023-07-01 10:00') AND julianday(OrderDate) <= julianday('2023-09-30 16:30')"},
        {"dates of other columns", "SELECT [Employees].[LastName] FROM [Employees] WHERE [Employees].[BirthDate] < #1/1/1980# ORDER BY [Employees].[LastName]",
         "SELECT LastName FROM Employees WHERE julianday(BirthDate) < julianday('1980-01-01') ORDER BY LastName"},
    };
    runCases(s.db, cases);
    // The first case is worth nothing unless the range really cuts through a day with times.
    const Rows edge = run(s.db, QStringLiteral("SELECT count(*) FROM Orders WHERE OrderDate LIKE '2023-12-31 %' AND OrderDate > '2023-12-31 00:00:00'"));
    // Orders on either end day of the short-form range serve the same purpose; it is enough that
    // one of the two ranges has such an order.
    const Rows edge2 = run(s.db, QStringLiteral("SELECT count(*) FROM Orders WHERE OrderDate LIKE '2022-06-30%' OR OrderDate LIKE '2022-03-01%'"));
    EXPECT_TRUE(edge[0][0].toInt() > 0 || edge2[0][0].toInt() > 0);
}

// Whole statements with the builder's line breaks, brackets and repeated expressions, where the
// parts tested one by one above have to work together. HAVING and ORDER BY repeat the aggregate
// instead of using its alias, and joins are nested in brackets, two deep for three tables.
TEST(JetOnSample, StatementsAsTheBuilderWritesThem)
{
    SampleDb s;
    // The expectations take another road where the adapter could go wrong unseen. Paid = True is
    // checked as Paid <> 0, which holds whatever number stands for true, as Jet's True is -1 and
    // SQLite's is 1. The comparison with 'uk' is checked with upper, since SQLite's = tells
    // capitals from small letters unless told otherwise, and the search for Cheese with instr on
    // lowered text. LIKE patterns use % and not the * of Access, and they too disregard case.
    const Case cases[] = {
        {"join in brackets, a name with an apostrophe",
         "SELECT [Customers].[CompanyName], [Orders].[OrderID]\r\n"
         "FROM ([Orders] INNER JOIN [Customers] ON [Orders].[CustomerID] = [Customers].[CustomerID])\r\n"
         "WHERE ([Customers].[CompanyName] = 'O''Rourke Garden Supply')\r\n"
         "ORDER BY [Orders].[OrderID] ASC",
         "SELECT c.CompanyName, o.OrderID FROM Orders o JOIN Customers c ON o.CustomerID = c.CustomerID WHERE c.CustomerID = 'OROUR' ORDER BY o.OrderID"},
        {"three tables, two blanks before the join kind, a name with a blank",
         "SELECT [Order Details].[OrderID], [Products].[ProductName], [Categories].[CategoryName]\r\n"
         "FROM (([Order Details] INNER JOIN [Products] ON [Order Details].[ProductID] = [Products].[ProductID])  LEFT OUTER JOIN [Categories] ON [Products].[CategoryID] = [Categories].[CategoryID])\r\n"
         "WHERE ([Categories].[CategoryName] LIKE 'S%') OR ([Products].[ProductName] LIKE '%Cheese%')\r\n"
         "ORDER BY [Order Details].[OrderID] ASC, [Products].[ProductName] DESC",
         "SELECT d.OrderID, p.ProductName, c.CategoryName FROM \"Order Details\" d JOIN Products p ON d.ProductID = p.ProductID"
         " LEFT JOIN Categories c ON p.CategoryID = c.CategoryID WHERE c.CategoryName LIKE 's%' OR instr(lower(p.ProductName), 'cheese') > 0"
         " ORDER BY d.OrderID, p.ProductName DESC"},
        {"grouped with HAVING on an aggregate",
         "SELECT [Order Details].[OrderID], SUM([Order Details].[Quantity]) AS SUMOFQuantity\r\n"
         "FROM [Order Details]\r\n"
         "GROUP BY [Order Details].[OrderID]\r\n"
         "HAVING (SUM([Order Details].[Quantity]) > 60)\r\n"
         "ORDER BY SUM([Order Details].[Quantity]) DESC",
         "SELECT OrderID, sum(Quantity) FROM \"Order Details\" GROUP BY OrderID HAVING sum(Quantity) > 60 ORDER BY sum(Quantity) DESC, OrderID"},
        {"grouped join with STDEV, FIRST and a criterion on a Boolean",
         "SELECT TOP 3 [Employees].[LastName], COUNT([Orders].[OrderID]) AS COUNTOFOrderID, STDEV([Orders].[Freight]) AS STDEVOFFreight\r\n"
         "FROM ([Orders] INNER JOIN [Employees] ON [Orders].[EmployeeID] = [Employees].[EmployeeID])\r\n"
         "WHERE ([Orders].[Paid] = True)\r\n"
         "GROUP BY [Employees].[LastName]\r\n"
         "HAVING (COUNT([Orders].[OrderID]) >= 30)\r\n"
         "ORDER BY COUNT([Orders].[OrderID]) DESC, [Employees].[LastName]",
         "SELECT e.LastName, count(o.OrderID), sqrt((sum(o.Freight * o.Freight) - sum(o.Freight) * sum(o.Freight) / count(o.Freight)) / (count(o.Freight) - 1))"
         " FROM Orders o JOIN Employees e ON o.EmployeeID = e.EmployeeID WHERE o.Paid <> 0 GROUP BY e.LastName"
         " HAVING count(o.OrderID) >= 30 ORDER BY count(o.OrderID) DESC, e.LastName LIMIT 3"},
        {"criteria of several kinds and a column with a blank",
         "SELECT [Employees].[FirstName], [Employees].[Home Phone]\r\n"
         "FROM [Employees]\r\n"
         "WHERE ([Employees].[Home Phone] IS NOT NULL AND [Employees].[Home Phone] NOT LIKE '020%') AND ([Employees].[Salary] BETWEEN 40000 AND 50000)",
         "SELECT FirstName, \"Home Phone\" FROM Employees WHERE \"Home Phone\" IS NOT NULL AND \"Home Phone\" NOT LIKE '020%' AND Salary BETWEEN 40000 AND 50000"},
        {"calculated fields with operators of the dialog",
         "SELECT TOP 5 [Products].[ProductName], [Products].[UnitPrice]*[Products].[UnitsInStock] AS Total, [Products].[ProductName] & ' (' & [Products].[QuantityPerUnit] & ')' AS Label\r\n"
         "FROM [Products]\r\n"
         "WHERE ([Products].[Discontinued] = False)\r\n"
         "ORDER BY [Products].[UnitPrice]*[Products].[UnitsInStock] DESC",
         "SELECT ProductName, UnitPrice * UnitsInStock, ProductName || ' (' || QuantityPerUnit || ')' FROM Products WHERE Discontinued = 0"
         " ORDER BY UnitPrice * UnitsInStock DESC LIMIT 5"},
        {"text compares without regard to case", "SELECT [Customers].[CustomerID] FROM [Customers] WHERE ([Customers].[Country] = 'uk') ORDER BY [Customers].[CustomerID]",
         "SELECT CustomerID FROM Customers WHERE upper(Country) = 'UK' ORDER BY CustomerID"},
    };
    runCases(s.db, cases);
}

// These statements are well formed and fail when a function meets a value it cannot take: a start
// of 0, a negative length, the root of a negative number, a company name where a date or a number
// is needed. The query must end with a message, not give Null or 0 in that place.
TEST(JetOnSample, FailingFunctionsEndTheQueryWithAMessage)
{
    SampleDb s;
    // LOG fails here on a stock of zero or less, so the sample must keep a product like that for
    // this case to mean anything. The other statements fail on ordinary rows.
    const char* const statements[] = {
        "SELECT MID([Customers].[CompanyName], 0, 2) FROM [Customers]",
        "SELECT LEFT([Customers].[CompanyName], -1) FROM [Customers]",
        "SELECT LOG([Products].[UnitsInStock]) FROM [Products]",
        "SELECT SQR(-[Products].[UnitPrice]) FROM [Products]",
        "SELECT YEAR([Customers].[CompanyName]) FROM [Customers]",
        "SELECT ABS([Customers].[CompanyName]) FROM [Customers]",
        "SELECT [Customers].[CompanyName] + 1 FROM [Customers]",
        "SELECT STDEV([Customers].[CompanyName]) FROM [Customers]",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        QString error;
        runJet(s.db, QString::fromUtf8(sql), &error);
        EXPECT_FALSE(error.isEmpty());
    }
}

// Unlike the failures above, these are refused as a whole before SQLite runs any of them, and the
// refusal is thrown. This matters most for the UPDATE followed by DROP TABLE, whose first half
// would be valid alone.
TEST(JetOnSample, RefusedStatementsChangeNothing)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("sample.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSERA_SAMPLE_DB), copy));
    // Opened for writing, because on a read-only connection the data would stay the same whatever
    // the adapter let through. The encoded name is a temporary that lives until this declaration
    // is done, which covers the constructor's use of the pointer. Being declared after `dir`, `s`
    // is destroyed before it, so the folder is removed last.
    SampleDb s(QFile::encodeName(copy).constData(), SQLITE_OPEN_READWRITE);
    const char* const statements[] = {
        "SELECT * FROM [Shippers]; DELETE FROM [Shippers]",
        "DELETE FROM [Shippers] WHERE [ShipperID] = Foo(1)",
        "DELETE FROM [Orders] WHERE [OrderDate] < #2/31/2023#",
        "UPDATE [Products] SET [UnitPrice] = 0; DROP TABLE [Products]",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(runJet(s.db, QString::fromUtf8(sql)), core::RuntimeError);
    }
    // The sample has 3 shippers and 400 orders, so a DELETE that ran would change a count. If the
    // UPDATE had run, all prices would be 0: the sum on the left would be 0, while the one on the
    // right, with no price above 0 left to add, would be Null. If the DROP had run too, neither
    // query could be answered.
    EXPECT_TRUE(sameRows(run(s.db, QStringLiteral("SELECT (SELECT count(*) FROM Shippers), (SELECT count(*) FROM Orders), (SELECT sum(UnitPrice) FROM Products)")),
                         run(s.db, QStringLiteral("SELECT 3, 400, (SELECT sum(UnitPrice) FROM Products WHERE UnitPrice > 0)"))));
}

} // namespace
