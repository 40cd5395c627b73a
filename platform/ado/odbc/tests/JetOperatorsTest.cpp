// Jet's +, - and & in statements sent through the SQLite ODBC driver, whose
// SQLite has none of the embedded engine's functions: the rows are those the
// embedded engine gives for the same statement on the same file.
#include "OdbcTestSupport.h"

#include "platform/ado/odbc/OdbcEngine.h"
#include "platform/ado/sqlite/SqliteEngine.h"

using namespace ado;
using namespace odbctest;

namespace {

// Where the two forms are known to part (a text + a text, date arithmetic,
// a chain of & whose every term is Null, a fraction with nothing after its
// point) the statements stay clear of them.
const char* const kItemsScript = R"(
CREATE TABLE Items (ID INTEGER PRIMARY KEY, A INTEGER, B NUMERIC, S TEXT, T TEXT);
INSERT INTO Items VALUES (1, 2, 3, 'ab', 'cd');
INSERT INTO Items VALUES (2, NULL, 1.5, NULL, 'x');
INSERT INTO Items VALUES (3, -4, NULL, 'q', NULL);
INSERT INTO Items VALUES (4, 0, 2.25, '', '');
INSERT INTO Items VALUES (5, 10, -1, '05', 'z');
INSERT INTO Items VALUES (6, NULL, NULL, NULL, NULL);
)";

struct Case {
    const char* db;   // "items" or "sample"
    const char* sql;
};

const Case kCases[] = {
    {"items", "SELECT ID, A + B - 1 AS X, A - -B AS Y, -A + 2 * B AS Z FROM Items ORDER BY ID"},
    {"items", "SELECT ID, A - (B - (A + 1)) AS X, (A + B) / 2 AS Y FROM Items ORDER BY ID"},
    {"items", "SELECT ID, S & '-' & T AS X, Null & 'n' & S AS Y FROM Items ORDER BY ID"},
    {"items", "SELECT ID, A + 1 & '/' & S AS X, 'n' & (A & ('[' & S & T & ']')) AS Y FROM Items ORDER BY ID"},
    {"items", "SELECT ID, (S & 'k') & (B + 1) AS X FROM Items ORDER BY ID"},
    {"items", "SELECT ID FROM Items WHERE A + 1 > 2 OR B - A < 0 ORDER BY ID"},
    {"items", "SELECT ID FROM Items WHERE S & T = 'abcd' OR S & 'x' = 'x' OR 'y' & T LIKE 'y_' ORDER BY ID"},
    {"items", "SELECT ID FROM Items WHERE (A + 1) & S & T <> '' AND NOT (ID - 1 & '' = '0') ORDER BY ID"},
    {"items", "SELECT Sum(A) + 1 AS X, Max(S) & '!' AS Y, Count(*) - 1 AS Z FROM Items"},
    {"items", "SELECT A + 1 & '' AS K, Count(*) AS N FROM Items GROUP BY A + 1 & '' ORDER BY A + 1 & ''"},
    {"sample", "SELECT [OrderID], [Order Details].[UnitPrice] + 1 AS X, [Quantity] - [Discount] AS Y "
               "FROM [Order Details] WHERE [Quantity] + 0 > 35 ORDER BY [OrderID], [ProductID]"},
    {"sample", "SELECT TOP 5 [ProductName] & ' (' & [QuantityPerUnit] & ')' AS X FROM [Products] "
               "WHERE [ProductName] & '' LIKE 'C%' ORDER BY [ProductID]"},
};

RowSet run(const Case& c, const QString& path, bool odbc)
{
    if (!odbc)
        return SqliteEngine::openFile(path, 0, true)->query(QString::fromUtf8(c.sql), 0, 0);
    ConnectParams p;
    p.connectionString = QStringLiteral("Driver={SQL Server};Database=%1").arg(path);
    p.readOnly = true;
    return odbc::open(p)->query(QString::fromUtf8(c.sql), 0, 0);
}

TEST(OdbcJetOperators, GiveTheRowsOfTheEmbeddedEngine)
{
    const QString items = OdbcSetup::dir() + QStringLiteral("/operators.db");
    makeFreshDatabase(items, kItemsScript);
    const QString sample = QStringLiteral(TESSERA_SAMPLE_DB);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        const QString path = QLatin1String(c.db) == QLatin1String("sample") ? sample : items;
        const RowSet native = run(c, path, false);
        RowSet odbc;
        try {
            odbc = run(c, path, true);
        } catch (const core::RuntimeError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        ASSERT_EQ(odbc.columns.size(), native.columns.size());
        ASSERT_GT(native.rows.size(), 0u);
        ASSERT_EQ(odbc.rows.size(), native.rows.size());
        for (size_t r = 0; r < native.rows.size(); ++r) {
            for (qsizetype k = 0; k < native.columns.size(); ++k) {
                const core::Variant a = odbc.rows[r][k];
                const core::Variant b = native.rows[r][k];
                EXPECT_EQ(a.kind(), b.kind()) << "row " << r << " column " << k;
                EXPECT_TRUE(sameValue(a, b)) << "row " << r << " column " << k << ": " << a.toString().toStdString()
                                             << " / " << b.toString().toStdString();
            }
        }
    }
}

} // namespace
