// The table model over a recordset's grid members: what it shows, how it
// follows the recordset and its clones, and what an edit through it does.
#include "GridFixtures.h"

#include "platform/forms/RecordsetModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace gridtest;
using ado::RecordsetPtr;
using core::Variant;
using forms::RecordsetModel;

namespace {

// Counts by recordCount(), not rowCount(), so a new-row line never shows up in the result.
QStringList shown(const RecordsetModel& model, int column)
{
    QStringList out;
    for (int r = 0; r < model.recordCount(); ++r)
        out << model.data(model.index(r, column)).toString();
    return out;
}

} // namespace

TEST(RecordsetModel, ShowsTheColumnsByNameAndEveryValueAsItsText)
{
    RecordsetPtr rs = ado::Recordset::create();
    rs->fields().append("Name", ado::adVarChar, 20, ado::adFldIsNullable);
    rs->fields().append("Qty", ado::adInteger, 0, ado::adFldIsNullable);
    rs->fields().append("Price", ado::adDouble, 0, ado::adFldIsNullable);
    rs->fields().append("Paid", ado::adBoolean);
    rs->fields().append("When", ado::adDate, 0, ado::adFldIsNullable);
    rs->open();
    rs->addNew();
    rs->setValue("Name", "O'Neil");
    rs->setValue("Qty", 42);
    rs->setValue("Price", 2.5);
    rs->setValue("Paid", true);
    rs->setValue("When", QDateTime(QDate(2001, 12, 31), QTime(13, 5), Qt::UTC));
    // No update() follows either addNew(): the second call leaves the first record in place, and
    // the pending second one already counts as a row.
    rs->addNew();   // Nulls, and False where the column takes no Null
    rs->setValue("Name", "");

    RecordsetModel model;
    model.bind(rs);
    ASSERT_EQ(model.columnCount(), 5);
    ASSERT_EQ(model.rowCount(), 2);
    const QStringList headers = {"Name", "Qty", "Price", "Paid", "When"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
    const QStringList first = {"O'Neil", "42", "2.5", "True", "12/31/2001 1:05:00 PM"};
    const QStringList second = {"", "", "", "False", ""};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model.data(model.index(0, c)).toString(), first[c]) << c;
        EXPECT_EQ(model.data(model.index(1, c)).toString(), second[c]) << c;
        // An editor starts from the EditRole value, so it has to be the same text the cell
        // displays, down to the "True" and the date format.
        EXPECT_EQ(model.data(model.index(0, c), Qt::EditRole).toString(), first[c]) << c;
    }
}

TEST(RecordsetModel, BindUnbindAndBindAgainLeaveNothingOfTheOldRecordset)
{
    RecordsetPtr first = numbered(3);
    RecordsetPtr second = texts({"X", "Y"}, {{"a", "b"}});
    RecordsetModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    model.bind(first);
    EXPECT_EQ(shown(model, 0), QStringList({"r0", "r1", "r2"}));
    model.unbind();
    EXPECT_FALSE(model.isBound());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    model.bind(second);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Y");

    // The replaced recordset's changes no longer reach the model.
    QSignalSpy changed(&model, &RecordsetModel::recordsetChanged);
    // The old recordset would now have four rows; the model stays at the single row of the one
    // bound last.
    first->addNew();
    first->setValue("A", "r3");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);

    // Binding the same recordset again reads its columns anew.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.bind(second);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(RecordsetModel, ChangesThroughAnyCloneOfTheRowsReachTheModel)
{
    // A clone shares the rows but has its own current record and sort order, so the model bound to
    // rs must hear of changes made through the clone, yet ignore the clone's sort.
    RecordsetPtr rs = numbered(3);
    RecordsetPtr clone = rs->clone();
    RecordsetModel model;
    model.bind(rs);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changedCells(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    clone->addNew();
    clone->setValue("A", "added");
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row: 3, right after rows 0 to 2. The row is
    // there before any update(), and its value arrives as a dataChanged.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), "added");
    EXPECT_GE(changedCells.count(), 1);

    clone->moveFirst();
    clone->deleteCurrent();
    // A deletion reaches views as one model reset, so they can't count on keeping their selection
    // or current index across it.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(shown(model, 0), QStringList({"r1", "r2", "added"}));

    // A sort of the model's own recordset reorders what it shows; the clone's order stays.
    rs->setSort("A DESC");
    // Descending by text gives r2, r1, added, since "r" sorts after "a".
    EXPECT_EQ(shown(model, 0), QStringList({"r2", "r1", "added"}));
    clone->setSort("A ASC");
    EXPECT_EQ(shown(model, 0), QStringList({"r2", "r1", "added"}));

    // Closing the recordset empties the model without a call to unbind().
    rs->close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(RecordsetModel, CurrentRecordRowFollowsTheRecordsetOverDeletedRowsAndSorts)
{
    RecordsetPtr rs = numbered(5);
    RecordsetModel model;
    model.bind(rs);
    EXPECT_EQ(model.currentRecordRow(), 0);

    // Absolute positions start at 1, so position 2 is r1, which is row 1 of the model.
    rs->setAbsolutePosition(2);
    rs->deleteCurrent();   // r1 goes; the deleted row is no row of the grid
    // The recordset still stands on the deleted record, which has no row, hence -1 until something
    // moves it.
    EXPECT_EQ(model.currentRecordRow(), -1);
    // The rows left are r0, r2, r3, r4, so row 2 is r3: model rows count only the records still
    // present.
    model.setCurrentRecordRow(2);
    EXPECT_EQ(rs->value("A").toString(), "r3");
    EXPECT_EQ(model.currentRecordRow(), 2);

    rs->setSort("A DESC");
    // The rows now run r4, r3, r2, r0; row numbers follow the sort, not the order of insertion.
    model.setCurrentRecordRow(0);
    EXPECT_EQ(rs->value("A").toString(), "r4");

    model.setCurrentRecordRow(model.recordCount());   // past the records: EOF
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(model.currentRecordRow(), -1);
}

TEST(RecordsetModel, AnEditOnTheNewRowLineAppendsARecordAndANewLine)
{
    RecordsetPtr rs = numbered(2);
    RecordsetModel model;
    model.bind(rs);
    EXPECT_EQ(model.rowCount(), 2);
    // With two records at rows 0 and 1, the line takes row 2, one past the last record.
    model.setAllowAddNew(true);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.isNewRowLine(2));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "*");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "");

    // Leaving the line empty adds nothing.
    EXPECT_FALSE(model.setData(model.index(2, 0), QString()));
    EXPECT_EQ(rs->recordCount(), 2);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_TRUE(model.setData(model.index(2, 0), QStringLiteral("new")));
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value("A").toString(), "new");   // the appended record is current
    EXPECT_EQ(model.currentRecordRow(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);   // the line moved on; row 2 is the record
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.isNewRowLine(3));
    // Only the edit that made the record counts as a write; the empty one before it does not.
    EXPECT_EQ(model.writeCount(), 1u);

    // Just the line disappears; the appended record stays, leaving three rows.
    model.setAllowAddNew(false);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(RecordsetModel, ARefusedEditLeavesTheCellAndNoHalfMadeRecord)
{
    RecordsetPtr rs = ado::Recordset::create();
    rs->fields().append("Short", ado::adVarChar, 3, ado::adFldIsNullable);
    rs->fields().append("Qty", ado::adInteger, 0, ado::adFldIsNullable);
    rs->open();
    rs->addNew();
    rs->setValue("Short", "abc");
    rs->setValue("Qty", 7);
    RecordsetModel model;
    model.bind(rs);
    model.setAllowAddNew(true);

    struct Case {
        int row, column;
        QString text;
    };
    // Each column is tried on the record (row 0) and on the new-row line (row 1): texts longer
    // than the 3 characters of Short, and texts that are no number for Qty. On the line a failed
    // value must also leave no appended record behind, so the counts stay at one record and two
    // rows.
    const Case refused[] = {{0, 0, "abcd"}, {0, 1, "seven"}, {1, 0, "long text"}, {1, 1, "x"}};
    for (const Case& c : refused) {
        EXPECT_FALSE(model.setData(model.index(c.row, c.column), c.text)) << c.text.toStdString();
        EXPECT_TRUE(model.lastWriteError().isError());
        EXPECT_EQ(rs->recordCount(), 1);
        EXPECT_EQ(model.rowCount(), 2);
    }
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "abc");
    EXPECT_EQ(model.writeCount(), 0u);

    // An emptied number cell holds no value; an unchanged cell is not written.
    EXPECT_TRUE(model.setData(model.index(0, 1), QString()));
    EXPECT_FALSE(model.lastWriteError().isError());
    // The value is read through the current record, so the test goes to the first row itself
    // instead of relying on where the edit left the recordset.
    rs->moveFirst();
    EXPECT_TRUE(rs->value("Qty").isNull());
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("abc")));
    // Setting "abc" over "abc" reports success without a write; the one write counted is the
    // emptied Qty.
    EXPECT_EQ(model.writeCount(), 1u);
}

TEST(RecordsetModel, ReadOnlyTakesNoEditAndShowsNoNewRowLine)
{
    // The recordsets built in memory take edits, so a statement result opened with adLockReadOnly
    // is needed to get a read-only one.
    SqliteResult db("CREATE TABLE T (Id INTEGER, Name TEXT);"
                    "INSERT INTO T VALUES (1, 'one'), (2, 'two');");
    RecordsetPtr result = db.open("SELECT Id, Name FROM T ORDER BY Id");
    RecordsetModel model;
    // Set before bind() to show that the wish is kept while the read-only result hides the line:
    // the rows stay at two here, and the line appears once a writable recordset is bound below.
    model.setAllowAddNew(true);
    model.bind(result);   // a read-only result: read-only whatever is asked
    EXPECT_TRUE(model.isReadOnly());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x")));
    EXPECT_EQ(shown(model, 1), QStringList({"one", "two"}));

    RecordsetPtr rs = numbered(1);
    model.bind(rs);
    // One record plus the new-row line: the read-only state came from the earlier result and went
    // with it.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    model.setReadOnly(true);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
    // Read-only merely hides the line and does not clear the add-new setting, so lifting it brings
    // the second row back.
    model.setReadOnly(false);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(RecordsetModel, NeverSortsByItself)
{
    RecordsetPtr rs = texts({"A"}, {{"b"}, {"c"}, {"a"}});
    RecordsetModel model;
    model.bind(rs);
    // A view may call sort() when a header is clicked; here it changes neither the rows shown nor
    // the recordset's sort, which is set through setSort() alone.
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shown(model, 0), QStringList({"b", "c", "a"}));
    EXPECT_EQ(rs->sort(), QString());
}
