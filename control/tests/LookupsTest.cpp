/*
 * Checks the three lookups made on an open database: listing the columns of chosen tables, probing
 * the type of one column and collecting its distinct values. The fixture opens the shop database
 * through OpenDatabaseConnection. The lister and the probe are handed that connection, while the
 * value search takes it from the globals itself. They also report failure differently: the lister
 * by an event, an empty pointer or both, the probe by type 0 and the value search by a message box
 * with an empty collection.
 */
#include "MsgBoxRecorder.h"
#include "SqliteFixture.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsFieldRetrieval.h"
#include "control/clsFieldType.h"
#include "control/clsFieldValues.h"
#include "platform/ado/AdoTypes.h"

namespace {

// The rows serve particular tests: Oslo occurs twice and one city is null for the distinct values,
// Empty has a column but no rows for the type probe, and Odd]Name has a closing bracket that must
// be doubled when quoted.
const char* const kShop =
    "CREATE TABLE Customers (CustomerID INTEGER, Name VARCHAR(40), City TEXT, Since DATETIME, Active BOOLEAN);"
    "CREATE TABLE Orders (OrderID INTEGER, CustomerID INTEGER, Amount DOUBLE);"
    "CREATE TABLE \"Odd]Name\" (X INTEGER);"
    "CREATE TABLE Empty (Code VARCHAR(10));"
    "INSERT INTO Customers VALUES (1, 'Ann', 'Oslo', '2020-01-02 00:00:00', 1),"
    " (2, 'Bob', NULL, '2021-05-06 10:30:00', 0), (3, 'Cy', 'Oslo', NULL, 1), (4, 'O''Neil', 'Bergen', NULL, 0);"
    "INSERT INTO Orders VALUES (1, 1, 10.5), (2, 1, 20), (3, 2, 30.25);";

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        const core::Collection errors = OpenDatabaseConnection(db.connectionString(), 15, 30, {}, {});
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // oActiveConnection without checking it.
        ASSERT_EQ(errors.count(), 0) << errors.item(1).toString().toStdString();
    }
    void TearDown() override { resetKel(); }

    static core::Collection tables(const QStringList& entries)
    {
        core::Collection c;
        for (const QString& e : entries)
            c.add(e);
        return c;
    }

    // Lists the columns and records every error event.
    std::shared_ptr<core::Collection> list(const QStringList& entries)
    {
        // The lister lives only for this call; the returned collection is shared and outlives it.
        clsFieldRetrieval retrieval;
        // Connected without a receiver object, the lambda runs directly inside the emit, so the
        // events are complete when FieldCollection returns.
        QObject::connect(&retrieval, &clsFieldRetrieval::FieldCollectionError,
                         [this](QString& description) { events.append(description); });
        return retrieval.FieldCollection(kel().oActiveConnection, tables(entries));
    }

    // Being a member, the file exists before SetUp connects to it.
    SqliteFile db{kShop};
    QStringList events;
};

TEST_F(Lookups, ColumnsOfTwoTablesInTableThenSchemaOrderKeyedByThemselves)
{
    const auto fields = list({"[Orders]", "[Customers]"});
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->toStringList(),
              (QStringList{"[Orders].[OrderID]", "[Orders].[CustomerID]", "[Orders].[Amount]",
                           "[Customers].[CustomerID]", "[Customers].[Name]", "[Customers].[City]",
                           "[Customers].[Since]", "[Customers].[Active]"}));
    EXPECT_TRUE(fields->containsKey("[Customers].[Since]"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Lookups, ColumnListerFailureTable)
{
    struct Case {
        QStringList entries;
        bool nothing;          // the lister returns no collection at all
        int entriesListed;
        int eventsRaised;
    };
    // An empty collection and no collection are different results. An entry that cannot be read
    // discards everything: "[Orders]" followed by "[]" loses the three columns already found and
    // raises no event. A duplicate table keeps the three columns of its first copy and raises one
    // event.
    const Case cases[] = {
        {{}, false, 0, 0},                                   // empty collection, not nothing
        {{"[Nowhere]", "[Orders]"}, false, 3, 0},            // unknown table contributes nothing
        {{"[Orders]", "[Orders]"}, false, 3, 1},             // duplicate key at the second copy
        {{"[Orders]", "[]"}, true, 0, 0},                    // an empty pair of quotes stops the listing
        {{"x"}, true, 0, 0},                                 // shorter than two characters
        {{"Orders"}, false, 3, 0},                           // written without quotes: the name stays whole
        {{"[Odd]]Name]"}, false, 1, 0},                      // a closing quote inside a name
    };
    // The fixture's event list grows over calls, so it is emptied for each case.
    for (const Case& c : cases) {
        events.clear();
        const auto fields = list(c.entries);
        const std::string label = c.entries.join(',').toStdString();
        EXPECT_EQ(!fields, c.nothing) << label;
        if (fields) {
            EXPECT_EQ(fields->count(), c.entriesListed) << label;
        }
        EXPECT_EQ(events.size(), c.eventsRaised) << label;
    }
    events.clear();
    const auto odd = list({"[Odd]]Name]"});
    ASSERT_TRUE(odd);
    // The doubled bracket stays doubled in the output, so the entry can go straight into a
    // statement as a quoted name.
    EXPECT_EQ(odd->item(1).toString(), "[Odd]]Name].[X]");
}

TEST_F(Lookups, ColumnListerConnectionFailureRaisesOneEventAndReturnsNothing)
{
    // Only the directory of this file is used; gone.db is not created in it.
    SqliteFile other("CREATE TABLE T (A INTEGER);", QStringLiteral("other.db"));
    auto broken = ado::Connection::create();
    broken->setConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                other.dirPath(QStringLiteral("gone.db")));
    clsFieldRetrieval retrieval;
    QObject::connect(&retrieval, &clsFieldRetrieval::FieldCollectionError,
                     [this](QString& description) { events.append(description); });
    // Unlike a duplicate column, a connection that cannot be opened gives both an event and no
    // collection.
    EXPECT_FALSE(retrieval.FieldCollection(broken, tables({"[T]"})));
    EXPECT_EQ(events.size(), 1);
}

TEST_F(Lookups, FieldTypeProbe)
{
    // One probe object serves all calls, so a failed probe must not spoil the next one.
    clsFieldType probe;
    const ado::ConnectionPtr c = kel().oActiveConnection;
    EXPECT_EQ(probe.FieldType(c, "[Customers]", "[Customers].[CustomerID]"), ado::adInteger);
    EXPECT_EQ(probe.FieldType(c, "[Customers]", "[Customers].[Active]"), ado::adBoolean);
    EXPECT_EQ(probe.FieldType(c, "[Orders]", "[Orders].[Amount]"), ado::adDouble);
    // Either date type is accepted, as is either text type for Name below.
    const qint64 since = probe.FieldType(c, "[Customers]", "[Customers].[Since]");
    EXPECT_TRUE(since == ado::adDate || since == ado::adDBTimeStamp) << since;
    const qint64 name = probe.FieldType(c, "[Customers]", "[Customers].[Name]");
    EXPECT_TRUE(name == ado::adVarChar || name == ado::adVarWChar) << name;
    EXPECT_NE(probe.FieldType(c, "[Empty]", "[Empty].[Code]"), 0);   // no rows, still a type
    EXPECT_EQ(probe.FieldType(c, "[Customers]", "[Customers].[Nope]"), 0);
    EXPECT_EQ(probe.FieldType(c, "[Nope]", "[Nope].[A]"), 0);
    // A name cannot change what the probe statement does.
    EXPECT_EQ(probe.FieldType(c, "[Customers]; DROP TABLE Orders", "[Customers].[Name]"), 0);
    // Orders still answers with its type, so the DROP text in the previous call did not take
    // effect.
    EXPECT_EQ(probe.FieldType(c, "[Orders]", "[Orders].[Amount]"), ado::adDouble);
}

TEST_F(Lookups, DistinctValuesAscendingWithOneNull)
{
    MsgBoxRecorder boxes;
    clsFieldValues values;
    // The four customers have Oslo, null, Oslo and Bergen, which makes three values: the null
    // counts once, as Oslo does.
    const core::Collection cities = values.colFieldValues("[Customers]", "[Customers].[City]");
    ASSERT_EQ(cities.count(), 3);
    EXPECT_TRUE(cities.item(1).isNull());   // SQLite sorts nulls first
    EXPECT_EQ(cities.item(2).toString(), "Bergen");
    EXPECT_EQ(cities.item(3).toString(), "Oslo");
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Lookups, ValueSearchOnAnAliasShowsTheCalculatedFieldMessage)
{
    MsgBoxRecorder boxes;
    clsFieldValues values;
    // SUMOFAmount is not written as a table and a column like the other field names. It gets a
    // fixed message without a title, and not the provider's error text.
    EXPECT_EQ(values.colFieldValues("[Orders]", "SUMOFAmount").count(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Value Search not possible.\r\nSelected Field is a Calculated or Group Field.");
    EXPECT_EQ(boxes.boxes[0].title, "");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
}

TEST_F(Lookups, ValueSearchOnAClosedConnectionShowsTheProviderText)
{
    MsgBoxRecorder boxes;
    // The value search has no connection argument, so closing the shared one is what makes it
    // fail. TearDown resets the globals afterwards.
    kel().oActiveConnection->close();
    clsFieldValues values;
    EXPECT_EQ(values.colFieldValues("[Customers]", "[Customers].[City]").count(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "Value Search");
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbExclamation | core::vbOKOnly);
    EXPECT_FALSE(boxes.boxes[0].prompt.isEmpty());
}

} // namespace
