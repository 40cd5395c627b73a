#include "OdbcTestSupport.h"

#include <dlfcn.h>

namespace odbctest {

namespace {
QTemporaryDir* g_dir = nullptr;

[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new OdbcSetup);
} // namespace

void OdbcSetup::SetUp()
{
    g_dir = new QTemporaryDir;
    ASSERT_TRUE(g_dir->isValid());
    QFile ini(g_dir->filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SQL Server]\n"
              "Description=SQLite standing in for the server\n"
              "Driver=" TESSERA_SQLITE_ODBC_DRIVER "\n");
    if (*TESSERA_PG_ODBC_DRIVER)
        ini.write("\n[SQL Server on PostgreSQL]\n"
                  "Description=psqlodbc, for the tests' own PostgreSQL server\n"
                  "Driver=" TESSERA_PG_ODBC_DRIVER "\n");
    ini.close();
    QFile sources(g_dir->filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(sources.open(QIODevice::WriteOnly));
    sources.write("[Registered Source]\nDriver=SQL Server\n");
    sources.close();
    // The driver loads the installer library for each connection and unloads
    // it again; held loaded here, what that library leaves behind is reported
    // under its own name (scripts/lsan.supp) instead of an unknown module.
    dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    // The system's own files stay out of it: no installed driver or source counts.
    qputenv("ODBCSYSINI", QFile::encodeName(g_dir->path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(g_dir->filePath(QStringLiteral("odbc.ini"))));
}

QString OdbcSetup::dir()
{
    return g_dir->path();
}

void makeFreshDatabase(const QString& path, const char* script)
{
    QFile::remove(path);
    ::makeDatabase(path, script);
}

const char* const kSampleScript = R"(
CREATE TABLE Customers (
  CustomerID INTEGER PRIMARY KEY,
  Name VARCHAR(50) NOT NULL,
  Joined DATETIME,
  Active BOOLEAN,
  Balance DECIMAL(10,2),
  Rating REAL,
  Notes TEXT
);
INSERT INTO Customers VALUES (1, 'Ärger & Söhne', '2021-03-04 05:06:07', 1, 12.5, 4.25, NULL);
INSERT INTO Customers VALUES (2, 'Bramble', '2020-01-02', 0, -3, 1.5, 'x;y');
INSERT INTO Customers VALUES (3, 'Corvid', NULL, NULL, NULL, NULL, '');
CREATE TABLE "Order_Lines" (LineID INTEGER, Amount BIGINT);
CREATE TABLE "OrderXLines" (Other INTEGER);
INSERT INTO Order_Lines VALUES (1, 9000000000);
CREATE VIEW ActiveCustomers AS SELECT Name FROM Customers WHERE Active = 1;
)";

} // namespace odbctest
