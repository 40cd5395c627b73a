// Columns SQLite gives no type (expressions, calculated fields) read through
// the SQLite ODBC driver as the embedded engine reads them from the same file:
// each cell of the kind SQLite keeps it as, whatever the first row holds.
#include "OdbcTestSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/odbc/OdbcEngine.h"
#include "platform/ado/sqlite/SqliteEngine.h"

using namespace ado;
using namespace odbctest;

namespace {

// The first row of each statement holds a whole number where later rows hold
// fractions, texts, Nulls, blobs or integers beyond 32 bits.
const char* const kLinesScript = R"(
CREATE TABLE Lines (ID INTEGER PRIMARY KEY, Price NUMERIC, Qty INTEGER, Loose, Name TEXT);
INSERT INTO Lines VALUES (1, 2, 3, 6, '12209');
INSERT INTO Lines VALUES (2, 26.4, 2, 52.8, 'Bramble');
INSERT INTO Lines VALUES (3, 0.5, 7, 'text', NULL);
INSERT INTO Lines VALUES (4, NULL, 1, NULL, '05');
INSERT INTO Lines VALUES (5, 3, 3000000000, 9000000000, '-0');
INSERT INTO Lines VALUES (6, -1.25, 4, -9000000000, '');
INSERT INTO Lines VALUES (7, 1e20, 1, 1e20, '1.50');
INSERT INTO Lines VALUES (8, 7, 1, x'00ff', 'X''00''');
INSERT INTO Lines VALUES (9, 2.5, -1, 0.1, '3.0e+20');
INSERT INTO Lines VALUES (10, 4, 2, '1.50', 'w');
INSERT INTO Lines VALUES (11, 1, 1, '05', 'v');
INSERT INTO Lines VALUES (12, 1, 1, '-0', 'u');
INSERT INTO Lines VALUES (13, 1, 1, '1e5', 't');
INSERT INTO Lines VALUES (14, 1, 1, 'X''0''', 's');
)";

struct Case {
    const char* db;   // "lines" or "sample"
    const char* sql;
};

// The first row of Price * Qty is 2 * 3 = 6, a whole number, while the second is 26.4 * 2 = 52.8,
// so a reader that fixed its cell type on the first row would lose the fraction. ORDER BY X brings
// the Null of row 4 to the front, since SQLite sorts Nulls before other values, and ID < 0 matches
// no row, which leaves only the columns to compare.
const Case kCases[] = {
    {"lines", "SELECT ID, Price * Qty AS X FROM Lines ORDER BY ID"},
    {"lines", "SELECT IIf(ID > 0, Loose, Null) AS X, Loose * 2 AS Y FROM Lines ORDER BY ID"},
    {"lines", "SELECT Price * Qty AS X FROM Lines ORDER BY X"},   // Null first
    {"lines", "SELECT Qty * 3 AS X, Price * Qty AS Y, Qty / 2 AS Z FROM Lines WHERE ID >= 5 ORDER BY ID"},
    {"lines", "SELECT ID, IIf(ID > 0, Name, Null) AS X FROM Lines ORDER BY ID"},   // texts that read as numbers stay texts
    {"lines", "SELECT Qty, Sum(Price) AS S, Max(Loose) AS M, Count(*) AS N FROM Lines GROUP BY Qty ORDER BY Qty"},
    {"lines", "SELECT Price, Qty, Name FROM Lines ORDER BY ID"},   // declared columns
    {"lines", "SELECT Price * Qty AS X FROM Lines WHERE ID < 0"},
    {"sample", "SELECT [Order Details].[UnitPrice]*[Order Details].[Quantity] AS X FROM [Order Details] "
               "ORDER BY [Order Details].[UnitPrice]*[Order Details].[Quantity] DESC"},
    {"sample", "SELECT [OrderID], [UnitPrice]*[Quantity]*[Discount] AS Part FROM [Order Details] "
               "ORDER BY [OrderID], [ProductID]"},
};

// The embedded engine's result is the expected value, so no literal results are listed: a change
// to how SqliteEngine types or converts cells moves the expectation with it.
TEST(OdbcUntypedColumns, ReadAsTheEmbeddedEngineReadsThem)
{
    const QString lines = OdbcSetup::dir() + QStringLiteral("/untyped.db");
    // Built once, before the loops: both fetch modes read this one file, and both engines open it
    // read-only.
    makeFreshDatabase(lines, kLinesScript);
    const QString sample = QStringLiteral(TESSERA_SAMPLE_DB);
    for (const odbc::RowFetch fetch : {odbc::RowFetch::Blocks, odbc::RowFetch::Cells}) {
        for (const Case& c : kCases) {
            // An ASSERT leaves the whole test at the first mismatch, so the trace has to name the
            // query and the fetch mode.
            SCOPED_TRACE(std::string(c.sql) + (fetch == odbc::RowFetch::Blocks ? " (blocks)" : " (cells)"));
            const QString path = QLatin1String(c.db) == QLatin1String("sample") ? sample : lines;
            ConnectParams p;
            p.connectionString = QStringLiteral("Driver={SQL Server};Database=%1").arg(path);
            p.readOnly = true;
            const RowSet odbc = odbc::open(p, fetch)->query(QString::fromUtf8(c.sql), 0, 0);
            // In SqliteEngine a maxRecords of 0 means no row limit and a commandTimeout of 0
            // installs no timer, so the whole result is read.
            const RowSet native = SqliteEngine::openFile(path, 0, true)->query(QString::fromUtf8(c.sql), 0, 0);

            // An ASSERT because the loop below indexes both column lists by the native count.
            ASSERT_EQ(odbc.columns.size(), native.columns.size());
            for (qsizetype k = 0; k < native.columns.size(); ++k) {
                EXPECT_EQ(odbc.columns[k].type, native.columns[k].type) << "column " << k;
                // The size is compared only where the embedded engine marks the column fixed; text
                // and long columns are left out.
                if (native.columns[k].attributes & adFldFixed) {
                    EXPECT_EQ(odbc.columns[k].definedSize, native.columns[k].definedSize) << "column " << k;
                }
            }
            ASSERT_EQ(odbc.rows.size(), native.rows.size());
            // Keeps the queries reaching the varied rows: a result that is not empty needs at
            // least 4 rows. The ID < 0 query returns none and is exempt.
            if (QLatin1String(c.db) == QLatin1String("lines") && !native.rows.empty()) {
                ASSERT_GT(native.rows.size(), 3u);
            }
            for (size_t r = 0; r < native.rows.size(); ++r) {
                for (qsizetype k = 0; k < native.columns.size(); ++k) {
                    const core::Variant a = odbc.rows[r][k];
                    const core::Variant b = native.rows[r][k];
                    // Kind and Qt type are compared before the value, so a 6 read as a double
                    // where the embedded engine gives an integer fails here instead of counting as
                    // an equal number.
                    ASSERT_EQ(a.kind(), b.kind()) << "row " << r << " column " << k;
                    ASSERT_EQ(a.qvariant().userType(), b.qvariant().userType())
                        << "row " << r << " column " << k << ": " << a.toString() << " / " << b.toString();
                    ASSERT_TRUE(sameValue(a, b)) << "row " << r << " column " << k << ": " << a.toString() << " / "
                                                 << b.toString();
                }
            }
        }
    }
}

} // namespace
