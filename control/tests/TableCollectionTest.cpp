/*
 * Exercises adding, removing, counting and naming the entries of the shared table list, against a
 * SQLite file with two tables. The fixture connects before each test, and each call is made on a
 * temporary clsTableCollection, so what one call leaves for the next is not held in that object
 * but read back from kel().colTables. The other half of each outcome is the message boxes caught
 * by the recorder: some refusals show a box and others are silent, and the tests pin down which is
 * which.
 */
#include "MsgBoxRecorder.h"
#include "SqliteFixture.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsTableCollection.h"

namespace {

class TableCollection : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        ASSERT_EQ(OpenDatabaseConnection(db.connectionString(), 15, 30, {}, {}).count(), 0);
    }
    void TearDown() override { resetKel(); }

    void add(QString name) { clsTableCollection().AddTable(name); }
    void remove(QVariant index) { clsTableCollection().RemoveTable(index); }
    // A released collection and an empty one both read as an empty list here; a test that needs to
    // tell them apart looks at kel().colTables itself.
    QStringList entries() const { return kel().colTables ? kel().colTables->toStringList() : QStringList{}; }
    QString lastPrompt() const { return boxes.boxes.isEmpty() ? QString() : boxes.boxes.last().prompt; }

    // Members are built before SetUp and destroyed after TearDown, so the database file is there
    // for the whole time a test may hold a connection to it.
    SqliteFile db{"CREATE TABLE Orders (A INTEGER, B TEXT); CREATE TABLE [Order Details] (C INTEGER);"};
    MsgBoxRecorder boxes;
};

TEST_F(TableCollection, BareAndQuotedNamesGiveTheSameKeyedEntry)
{
    add("Orders");
    EXPECT_EQ(entries(), QStringList{"[Orders]"});
    EXPECT_TRUE(kel().colTables->containsKey("[Orders]"));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    add("[Orders]");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(lastPrompt(), "Table : '[Orders]' already exists in Collection.\r\nUnable to add Table.");
    EXPECT_EQ(boxes.boxes.last().title, "AddTable Method");
    // Both spellings meet the same key, "[Orders]", but the prompt quotes the name as the caller
    // gave it, here without brackets.
    add("Orders");
    EXPECT_EQ(lastPrompt(), "Table : 'Orders' already exists in Collection.\r\nUnable to add Table.");
    EXPECT_EQ(entries(), QStringList{"[Orders]"});
}

TEST_F(TableCollection, AddingLeavesTheQueryFieldsOfAnOpenBuilderAlone)
{
    kel().colQueryFields = std::make_unique<core::Collection>();
    kel().colQueryFields->add("[X].[Y]");
    add("Order Details");
    // The second call is refused as a duplicate, so the field list is shown to survive the refusal
    // as well as the successful add.
    add("Order Details");
    EXPECT_EQ(kel().colQueryFields->toStringList(), QStringList{"[X].[Y]"});
}

TEST_F(TableCollection, UnknownTableAndEmptyNameAndNoConnection)
{
    add("");
    EXPECT_TRUE(boxes.boxes.isEmpty());

    add("Nowhere");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(lastPrompt(), "Table : 'Nowhere' unknown to database");
    EXPECT_EQ(boxes.boxes.last().title, "Add Table method");
    EXPECT_TRUE(entries().isEmpty());

    resetKel();
    // Orders does exist in the file, so only the lost connection can be the reason for this
    // refusal.
    add("Orders");
    EXPECT_EQ(lastPrompt(), "No database connection has been established.\r\n"
                            "You must make a connection before you can alter the Table Collection.\r\n"
                            "Changes to Table Collection were unsuccessful.");
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(TableCollection, RemoveByPositionNameOrQuotedName)
{
    add("Orders");
    add("Order Details");
    remove(QString("1"));   // digits as text are a key
    EXPECT_EQ(lastPrompt(), "Table : '1' does not exist in Collection.\r\nUnable to remove Table.");
    EXPECT_EQ(entries().size(), 2);

    remove(QString("Order Details"));
    EXPECT_EQ(entries(), QStringList{"[Orders]"});
    remove(QString("[Orders]"));
    EXPECT_TRUE(entries().isEmpty());

    add("Orders");
    add("Order Details");
    boxes.boxes.clear();
    remove(7);   // outside the list: nothing changes, nothing is said
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Positions start at 1, so this takes [Orders], the first entry.
    remove(1);
    EXPECT_EQ(entries(), QStringList{"[Order Details]"});
}

TEST_F(TableCollection, APositionOutsideTheRangeOfALongRemovesNothing)
{
    add("Orders");
    add("Order Details");
    // Cut to 32 bits, each of these would be position 1 or 2.
    const QVariant positions[] = {qint64(4294967297), qint64(-4294967294), 4294967298.0, qint64(2147483648), 1e300};
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, and -4294967294 is 2 - 2^32, whose low 32
    // bits are 2. 2147483648 is one above the largest signed 32-bit value, and 1e300 is beyond 64
    // bits too. The position has to be range-checked before it is narrowed, or the wrong table
    // would go.
    for (const QVariant& position : positions) {
        remove(position);
        EXPECT_EQ(entries().size(), 2) << position.toString().toStdString();
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());   // an overflow is no missing key
    // 1.5 becomes 2, so [Order Details] goes; dropping the fraction would have removed [Orders].
    remove(1.5);   // rounds half to even
    EXPECT_EQ(entries(), QStringList{"[Orders]"});
}

TEST_F(TableCollection, UnkeyedEntriesGoOnlyByPositionAndCountSurvivesARelease)
{
    kel().colTables = std::make_unique<core::Collection>();
    kel().colTables->add("[Orders]");
    // The entry was added without a key, so a lookup by name misses it although its text matches.
    // Only the position reaches it.
    remove(QString("Orders"));
    EXPECT_EQ(entries().size(), 1);
    remove(1);
    EXPECT_TRUE(entries().isEmpty());

    kel().colTables.reset();
    EXPECT_EQ(clsTableCollection().CountTableCollection(), 0);
    // Counting after the release puts a new, empty collection in place, so the pointer is no
    // longer null afterwards.
    EXPECT_TRUE(kel().colTables);
}

TEST_F(TableCollection, GetTableNameOutsideTheListSaysSoAndGivesEmpty)
{
    add("Orders");
    qint32 first = 1, outside = 2;
    EXPECT_EQ(clsTableCollection().GetTableName(first), "[Orders]");
    EXPECT_EQ(clsTableCollection().GetTableName(outside), "");
    // The single box belongs to the call with position 2; the valid position 1 adds none.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, "GetTableName Function");
}

} // namespace
