/*
 * Checks the field listing and the type probe of the data layer against the sample database, with
 * SQLite's own record of each declared column type as the yardstick. The first test connects,
 * fills the shared table list from the schema, lists the fields of those tables and probes each
 * field over the same connection. The second hands the lister a list that is one entry too long.
 * Both work on the shared state behind kel(), so they reset it before connecting and again at the
 * end.
 */
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "control/clsFieldRetrieval.h"
#include "control/clsFieldType.h"
#include "platform/ado/AdoTypes.h"

#include <sqlite3.h>
#include <gtest/gtest.h>

namespace {

// The type number the criterion encoding relies on, by declared column type.
ado::DataType expectedType(const QString& declared)
{
    // Upper-casing makes the match independent of case. VARCHAR is matched by its start because a
    // length may follow it: "varchar(40)" gives adVarWChar.
    const QString d = declared.toUpper();
    if (d.startsWith("VARCHAR") || d == "TEXT")
        return ado::adVarWChar;
    if (d == "INTEGER")
        return ado::adInteger;
    if (d == "SMALLINT")
        return ado::adSmallInt;
    if (d == "CURRENCY")
        return ado::adCurrency;
    if (d == "DOUBLE" || d == "REAL")
        return ado::adDouble;
    if (d == "BOOLEAN")
        return ado::adBoolean;
    if (d == "DATETIME")
        return ado::adDate;
    // Stands for a declaration with no rule here, the empty string included. The test asserts
    // against it, so a new column type stops the run instead of being compared with a wrong
    // number.
    return ado::adEmpty;
}

// Declared types read straight from the file, apart from the data layer.
QString declaredType(const QString& table, const QString& column)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(TESSERA_SAMPLE_DB, &db, SQLITE_OPEN_READONLY, nullptr);
    const char* type = nullptr;
    sqlite3_table_column_metadata(db, nullptr, table.toUtf8().constData(), column.toUtf8().constData(), &type,
                                  nullptr, nullptr, nullptr, nullptr);
    // SQLite owns the type text, so it is copied before the connection closes. A pointer that is
    // still null gives an empty string, which expectedType turns into adEmpty.
    const QString out = type ? QString::fromUtf8(type) : QString();
    sqlite3_close(db);
    return out;
}

TEST(SampleDatabase, EveryColumnProbesToTheTypeOfItsDeclaration)
{
    resetKel();
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + TESSERA_SAMPLE_DB;
    ASSERT_EQ(OpenDatabaseConnection(cs, 15, 30, {}, {}).count(), 0);
    FillTablesFromSchema(true);
    ASSERT_EQ(kel().colTables->count(), 8);

    clsFieldRetrieval retrieval;
    const auto fields = retrieval.FieldCollection(kel().oActiveConnection, *kel().colTables);
    ASSERT_TRUE(fields);
    ASSERT_GE(fields->count(), 60);

    clsFieldType probe;
    for (const QString& field : fields->toStringList()) {
        // For "[T].[C]" the separator "].[" takes the table's closing bracket with it, so the
        // bracket is put back to give "[T]". The column part is left as "C]" and loses its last
        // character.
        const QString table = field.section(QStringLiteral("].["), 0, 0) + u']';
        const QString bareTable = table.mid(1, table.size() - 2);
        const QString bareColumn = field.section(QStringLiteral("].["), 1).chopped(1);
        const ado::DataType expected = expectedType(declaredType(bareTable, bareColumn));
        ASSERT_NE(expected, ado::adEmpty) << field.toStdString();
        EXPECT_EQ(probe.FieldType(kel().oActiveConnection, table, field), expected) << field.toStdString();
    }
    resetKel();
}

TEST(ColumnLister, MoreThan32767TablesIsAnOverflowReportedOnce)
{
    resetKel();
    const QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + TESSERA_SAMPLE_DB;
    ASSERT_EQ(OpenDatabaseConnection(cs, 15, 30, {}, {}).count(), 0);
    core::Collection many;
    // 32768 is one more than a signed 16-bit counter can hold. The entries have no key, so the
    // same name can be added again and again.
    for (int i = 0; i < 32768; ++i)
        many.add(QStringLiteral("[Orders]"));
    clsFieldRetrieval retrieval;
    QStringList events;
    QObject::connect(&retrieval, &clsFieldRetrieval::FieldCollectionError,
                     [&](QString& description) { events.append(description); });
    EXPECT_FALSE(retrieval.FieldCollection(kel().oActiveConnection, many));
    EXPECT_EQ(events, QStringList{"Overflow"});
    resetKel();
}

} // namespace
