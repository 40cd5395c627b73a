// The in-memory recordsets the query model is made of: columns, unset cells,
// size limits, navigation, deletion, clones, sort and the grid members.
#include "TestSupport.h"

#include "platform/ado/Recordset.h"

using namespace ado;
using core::Variant;

namespace {

// Builds an open recordset with no rows. The columns go in before open because append on an open
// recordset fails with ObjectOpen.
RecordsetPtr makeOpen(std::initializer_list<ColumnInfo> columns)
{
    RecordsetPtr rs = Recordset::create();
    for (const ColumnInfo& c : columns)
        rs->fields().append(c.name, c.type, c.definedSize, c.attributes);
    // Opening with an empty source and no connection works because columns were appended first; a
    // recordset with neither fails with ConnectionUnusable.
    rs->open(Variant(), nullptr, adOpenUnspecified, adLockUnspecified, adCmdUnspecified);
    return rs;
}

// One text column "Name" of size 50, rows in the given order.
RecordsetPtr names(const QStringList& values, int attributes = adFldUnspecified)
{
    // With the default attributes the column is not nullable, so an unset name reads as empty
    // text. Tests that need Null in a fresh row pass other attributes.
    RecordsetPtr rs = makeOpen({{"Name", adVarChar, 50, attributes}});
    for (const QString& v : values) {
        // addNew makes the new row current and update leaves it so. A caller therefore gets the
        // cursor on the last value, or at both ends at once when the list is empty.
        rs->addNew();
        rs->setValue("Name", v);
        rs->update();
    }
    return rs;
}

// Collects one column in the cursor's own order, so a sort shows in the result and deleted rows
// are left out. It moves the cursor: after a walk over rows, the recordset stands at EOF, and
// callers must reposition before reading.
QStringList walk(const RecordsetPtr& rs, const char* column = "Name")
{
    QStringList out;
    if (rs->recordCount() == 0)
        return out;
    rs->moveFirst();
    while (!rs->eof()) {
        out << rs->value(column).toString();
        rs->moveNext();
    }
    return out;
}

} // namespace

TEST(RecordsetColumns, AppendRulesAndTheFieldsCountWhileClosed)
{
    // The column set is taken through its whole life here: filled while closed, fixed while open,
    // kept over a close and reopen, then replaced by an append after a close.
    RecordsetPtr rs = Recordset::create();
    EXPECT_EQ(rs->fields().count(), 0);
    EXPECT_EQ(rs->state(), adStateClosed);
    // Without columns and without a connection there is nothing to open.
    EXPECT_EQ(errorOf([&] { rs->open(); }).number(), err::ConnectionUnusable);
    // Counting the rows of a closed recordset fails.
    EXPECT_EQ(errorOf([&] { rs->recordCount(); }).number(), err::ObjectClosed);

    rs->fields().append("FieldName", adVarChar, 8000);
    // Column names are compared without regard to letter case, so "fieldNAME" collides with
    // "FieldName" although type and size differ.
    const core::RuntimeError dup = errorOf([&] { rs->fields().append("fieldNAME", adVarChar, 10); });
    EXPECT_EQ(dup.number(), err::ObjectAlreadyInCollection);
    EXPECT_EQ(dup.source(), "ADODB.Recordset");
    EXPECT_FALSE(dup.description().isEmpty());
    rs->fields().append("Visable", adBoolean, 0);
    rs->open();
    EXPECT_EQ(rs->state(), adStateOpen);
    EXPECT_EQ(errorOf([&] { rs->fields().append("Other", adVarChar, 10); }).number(), err::ObjectOpen);
    EXPECT_EQ(errorOf([&] { rs->open(); }).number(), err::ObjectOpen);
    EXPECT_EQ(rs->fields().count(), 2);
    // Lookup by name ignores case as well, and indexes start at 0, so the second column has index
    // 1 and, below, index 2 is already outside.
    EXPECT_EQ(rs->field("VISABLE").index(), 1);
    EXPECT_EQ(errorOf([&] { rs->field("Missing"); }).number(), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->field(2); }).number(), err::ItemNotFound);
    // This row exists so that the reopen further down can show that rows, unlike columns, do not
    // survive a close.
    rs->addNew();

    // A closed recordset keeps its columns and reopens with them, without rows...
    rs->close();
    // A second close is an error, not a silent no-op.
    EXPECT_EQ(errorOf([&] { rs->close(); }).number(), err::ObjectClosed);
    EXPECT_EQ(rs->fields().count(), 2);
    EXPECT_EQ(rs->field(0).name(), "FieldName");
    // The definition of a column stays readable on a closed recordset, but its value does not,
    // since there is no current row to take it from.
    EXPECT_EQ(errorOf([&] { rs->field(0).value(); }).number(), err::ObjectClosed);
    rs->open();
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->fields().count(), 2);
    // ...and the first append after a Close starts a new set of columns, so a
    // recordset closed and given its columns again gets each of them once.
    rs->close();
    rs->fields().append("FieldName", adVarChar, 550, 68);
    // The earlier set held two columns, one with this same name. A count of 1 and no duplicate
    // error show that the old set was dropped before the append.
    EXPECT_EQ(rs->fields().count(), 1);
    // Later appends add to the new set instead of clearing it again, and the duplicate check works
    // within that set.
    rs->fields().append("Other", adVarChar, 550, 68);
    EXPECT_EQ(errorOf([&] { rs->fields().append("other", adVarChar, 550, 68); }).number(),
              err::ObjectAlreadyInCollection);
    rs->open();
    EXPECT_EQ(rs->fields().count(), 2);
    // Size 550 instead of the earlier 8000 shows that the new definition is in force, not the old
    // one under the same name.
    EXPECT_EQ(rs->field(0).definedSize(), 550);
    EXPECT_EQ(rs->field(0).attributes(), 68);
}

TEST(RecordsetCells, UnsetCellsAreNullOnlyInNullableColumns)
{
    struct Case {
        DataType type;
        int attributes;
        Variant expected;
    };
    // Either adFldIsNullable or adFldMayBeNull is enough to make an unset cell Null.
    // adFldUpdatable has no such effect, so those columns fall back to the empty value of their
    // type: empty text, False or 0.
    const Case cases[] = {
        {adVarChar, adFldUnspecified, QString()},                  // reads as the empty text
        {adVarChar, adFldIsNullable, Variant::null()},
        {adVarChar, adFldUpdatable | adFldMayBeNull, Variant::null()},
        {adVarChar, adFldMayBeNull, Variant::null()},
        {adVarChar, adFldUpdatable, QString()},
        {adVarWChar, adFldUnspecified, QString()},
        {adBoolean, adFldUnspecified, false},
        {adSmallInt, adFldUnspecified, qint64(0)},
        {adSmallInt, adFldIsNullable, Variant::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " attributes " << c.attributes);
        // Text columns get a size of 10 and the others 0. Column B takes the write, so the row is
        // really filled and saved while A stays untouched.
        RecordsetPtr rs = makeOpen({{"A", c.type, c.type == adVarChar || c.type == adVarWChar ? 10 : 0, c.attributes},
                                    {"B", adVarChar, 10, adFldUnspecified}});
        rs->addNew();
        rs->setValue("B", "x");
        rs->update();
        const Variant v = rs->value("A");
        // The kind is compared as well as the value, so Null and an empty text cannot pass for one
        // another, whatever equality makes of them.
        EXPECT_EQ(v.kind(), c.expected.kind());
        EXPECT_EQ(v, c.expected);
        if (c.expected.isNull())
            EXPECT_FALSE(v.hasValue());
        else
            EXPECT_EQ(v.toString(), c.expected.toString());
    }
}

TEST(RecordsetCells, NullAndTheEmptyTextStayApart)
{
    // This column accepts Null, so a default-constructed QString could be mistaken for it. It must
    // be stored as a text of length zero that still counts as a value.
    RecordsetPtr rs = makeOpen({{"A", adVarChar, 10, 68}});
    rs->addNew();
    rs->setValue("A", QString());
    EXPECT_TRUE(rs->value("A").hasValue());
    EXPECT_EQ(rs->value("A").toString(), "");
    rs->setValue("A", Variant::null());
    EXPECT_TRUE(rs->value("A").isNull());
    // Empty (never assigned) is stored as Null, as the platform does.
    rs->setValue("A", Variant());
    EXPECT_TRUE(rs->value("A").isNull());
}

TEST(RecordsetCells, TextLongerThanItsColumnFailsAndKeepsTheCell)
{
    RecordsetPtr rs = makeOpen({{"OutputYes/No", adVarChar, 3, adFldUnspecified},
                                {"Cell", adVarChar, 550, 68},
                                {"Memo", adLongVarWChar, 0, adFldUnspecified}});
    rs->addNew();
    // Three characters fill the column exactly. The fourth in "YESS" makes the whole assignment
    // fail; the text is not cut to "YES", and the earlier value stays.
    rs->setValue("OutputYes/No", "YES");
    const core::RuntimeError e = errorOf([&] { rs->setValue("OutputYes/No", "YESS"); });
    EXPECT_EQ(e.number(), err::MultipleStepErrors);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(rs->value("OutputYes/No").toString(), "YES");

    // The limit is inclusive: 550 characters fit, 551 are refused, and the cell still holds 550
    // afterwards.
    rs->setValue("Cell", QString(550, u'x'));
    EXPECT_EQ(errorOf([&] { rs->setValue("Cell", QString(551, u'x')); }).number(), err::MultipleStepErrors);
    EXPECT_EQ(rs->value("Cell").toString().size(), 550);
    // Lengths count UTF-16 units, as the system's texts do: "é" is one.
    rs->setValue("OutputYes/No", QString::fromUtf8("éé\xC3\xA9"));
    // A defined size of 0 does not mean a limit of zero for this long text type: all 100000
    // characters are kept.
    rs->setValue("Memo", QString(100000, u'm'));
    EXPECT_EQ(rs->value("Memo").toString().size(), 100000);
}

TEST(RecordsetCells, ValuesAreConvertedToTheColumnType)
{
    RecordsetPtr rs = makeOpen({{"Distinct", adSmallInt, 0, adFldUnspecified},
                                {"Visable", adBoolean, 0, adFldUnspecified},
                                {"When", adDate, 0, adFldUnspecified}});
    rs->addNew();
    rs->setValue("Distinct", "1");
    // The type read back follows the column, not what was written: the text "1" comes out as a
    // 64-bit integer, although the column is a small one.
    EXPECT_EQ(rs->value("Distinct").qvariant().typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs->value("Distinct").toLongLong(), 1);
    EXPECT_EQ(errorOf([&] { rs->setValue("Distinct", "abc"); }).number(), err::MultipleStepErrors);
    // The narrow range is still enforced: a 16-bit signed integer ends at 32767, so 40000 is
    // refused and not wrapped.
    EXPECT_EQ(errorOf([&] { rs->setValue("Distinct", qint64(40000)); }).number(), err::MultipleStepErrors);
    rs->setValue("Visable", true);
    EXPECT_TRUE(rs->value("Visable").toBool());
    // The text is read for its meaning. Treating non-empty text as true would give the wrong
    // result here.
    rs->setValue("Visable", "False");
    EXPECT_FALSE(rs->value("Visable").toBool());
    rs->setValue("When", "2024-03-05 10:20:30");
    // Date text without a zone is taken as UTC, so the result does not depend on the time zone of
    // the machine.
    EXPECT_EQ(rs->value("When").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC));
}

TEST(RecordsetNavigation, EmptyRecordsetAndTheEnds)
{
    // With no rows the cursor is at both ends at once. Reading, writing and deleting need a
    // current row and fail, while moveFirst and moveLast are allowed.
    RecordsetPtr rs = names({});
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(errorOf([&] { rs->value("Name"); }).number(), err::BofOrEof);
    EXPECT_EQ(errorOf([&] { rs->setValue("Name", "x"); }).number(), err::BofOrEof);
    EXPECT_EQ(errorOf([&] { rs->deleteCurrent(); }).number(), err::BofOrEof);
    rs->moveFirst();   // no error on an empty recordset
    rs->moveLast();
    EXPECT_TRUE(rs->eof());

    rs = names({"a", "b", "c"});
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->absolutePosition(), 3);   // AddNew leaves the new row current
    rs->moveFirst();
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_FALSE(rs->bof());
    rs->moveLast();
    EXPECT_EQ(rs->absolutePosition(), rs->recordCount());
    EXPECT_EQ(rs->value("Name").toString(), "c");
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Positions of real rows start at 1. Negative numbers mark the other states: -3 past the last
    // row, -2 before the first and, in the deletion test, -1 on a deleted row.
    EXPECT_EQ(rs->absolutePosition(), -3);
    // Stepping from the last row onto EOF is allowed; the error comes with the next step forward.
    // The front end behaves alike with movePrevious.
    const core::RuntimeError e = errorOf([&] { rs->moveNext(); });
    EXPECT_EQ(e.number(), err::BofOrEof);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(errorOf([&] { rs->value("Name"); }).number(), err::BofOrEof);

    // Walking back to before the first row, then Move(n) from there lands on row n.
    rs->moveLast();
    // From "c" the three steps reach "b", "a" and then the place before the first row.
    rs->movePrevious();
    rs->movePrevious();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), -2);
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }).number(), err::BofOrEof);
    rs->move(2);
    EXPECT_EQ(rs->value("Name").toString(), "b");
    EXPECT_EQ(rs->absolutePosition(), 2);
    // From row 2, five steps would reach row 7 of 3. The cursor stops at EOF without an error;
    // moving forward again from there does fail.
    rs->move(5);
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(errorOf([&] { rs->move(1); }).number(), err::BofOrEof);
    // EOF counts as the place just after the last row, here 4, so one step back lands on row 3.
    rs->move(-1);
    EXPECT_EQ(rs->value("Name").toString(), "c");
    rs->setAbsolutePosition(1);
    EXPECT_EQ(rs->value("Name").toString(), "a");
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(4); }).number(), err::ArgumentsWrongType);
}

// A row read whole gives what reading its cells one by one gives, and the
// cells that hold a value give exactly those that are neither Null nor Empty.
TEST(RecordsetCells, WholeRowReadsAsItsCells)
{
    // Two nullable and two non-nullable columns, so that unwritten cells give Null in A and C but
    // empty text and False in B and D.
    RecordsetPtr rs = makeOpen({{"A", adVarChar, 10, adFldIsNullable},
                                {"B", adVarChar, 10, adFldUnspecified},
                                {"C", adInteger, 0, adFldIsNullable},
                                {"D", adBoolean, 0, adFldUnspecified}});
    const QList<Row> rows = {
        {Variant::null(), QString(), Variant::null(), false},   // nothing written
        {"x", "", qint64(7), true},
        {"", "  ", Variant::null(), false},
        {Variant::null(), "y", qint64(0), true},
    };
    for (const Row& row : rows) {
        rs->addNew();
        // Null in the table above means "do not write", which leaves the cell as addNew made it.
        // The first row thus gets just its empty text and its False.
        for (int c = 0; c < row.size(); ++c)
            if (!row.at(c).isNull())
                rs->field(c).setValue(row.at(c));
        rs->update();
    }
    rs->setSort("C DESC");   // the cursor's order, not the store's
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        QList<std::pair<int, Variant>> held;
        // Empty text, 0 and False count as values here, so B and D show up for each row. The pairs
        // are gathered by ascending column index, and currentValues must match that order too.
        for (int c = 0; c < rs->fields().count(); ++c)
            if (rs->field(c).value().hasValue())
                held.append({c, rs->field(c).value()});
        const Row whole = rs->currentRow();
        ASSERT_EQ(whole.size(), rs->fields().count());
        for (int c = 0; c < whole.size(); ++c) {
            EXPECT_EQ(whole.at(c).kind(), rs->field(c).value().kind()) << c;
            EXPECT_EQ(whole.at(c), rs->field(c).value()) << c;
        }
        EXPECT_EQ(rs->currentValues(), held);
    }

    // The loop has left the cursor at EOF. The checks that follow go through the remaining states
    // without a readable row: deleted, then closed.
    EXPECT_EQ(errorOf([&] { rs->currentRow(); }).number(), err::BofOrEof);
    EXPECT_EQ(errorOf([&] { rs->currentValues(); }).number(), err::BofOrEof);
    rs->moveFirst();
    rs->deleteCurrent();
    EXPECT_EQ(errorOf([&] { rs->currentRow(); }).number(), err::RowDeleted);
    EXPECT_EQ(errorOf([&] { rs->currentValues(); }).number(), err::RowDeleted);
    rs->close();
    EXPECT_EQ(errorOf([&] { rs->currentRow(); }).number(), err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { rs->currentValues(); }).number(), err::ObjectClosed);
}

TEST(RecordsetDeletion, DeletingDuringAWalk)
{
    RecordsetPtr rs = names({"a", "b", "c", "d"});
    rs->moveFirst();
    QStringList seen;
    while (!rs->eof()) {
        const QString v = rs->value("Name").toString();
        seen << v;
        if (v == "b" || v == "d") {
            // Deleting does not advance the cursor. If it did, the moveNext below would jump over
            // "c" after "b" was removed.
            rs->deleteCurrent(adAffectCurrent);
            // The deleted row stays current until the walk moves on.
            const core::RuntimeError e = errorOf([&] { rs->value("Name"); });
            EXPECT_EQ(e.number(), err::RowDeleted);
            EXPECT_EQ(errorOf([&] { rs->deleteCurrent(); }).number(), err::RowDeleted);
            EXPECT_EQ(errorOf([&] { rs->setValue("Name", "x"); }).number(), err::RowDeleted);
            EXPECT_EQ(rs->absolutePosition(), -1);
        }
        rs->moveNext();
    }
    EXPECT_EQ(seen, QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(walk(rs), QStringList({"a", "c"}));
    rs->moveLast();
    // Positions count the remaining rows: "c" was third and is now 2.
    EXPECT_EQ(rs->absolutePosition(), rs->recordCount());
    rs->moveFirst();
    // One step from "a" passes over the deleted "b" and lands on "c".
    rs->move(1);
    EXPECT_EQ(rs->value("Name").toString(), "c");

    // Deleting every row with the usual loop ends at EOF without an error.
    rs->moveFirst();
    while (!rs->eof()) {
        rs->deleteCurrent();
        rs->moveNext();
    }
    EXPECT_EQ(rs->recordCount(), 0);
    // With the last row gone the recordset is like one that never had rows, at BOF and EOF
    // together, and it still accepts new ones.
    EXPECT_TRUE(rs->bof());
    rs->addNew();
    rs->setValue("Name", "e");
    EXPECT_EQ(walk(rs), QStringList({"e"}));
}

TEST(RecordsetDeletion, RepeatedRowsDroppedThroughASecondCursor)
{
    // Of every group of equal rows only the last stays: for each row R, walk a
    // clone and delete R whenever more than one row equals it. With three equal
    // rows the second delete of R fails with RowDeleted, which the walk skips.
    RecordsetPtr rs = names({"x", "y", "x", "x", "y", "z"}, 68);
    // The clone has its own position over the same rows, so the inner walk can run from start to
    // end without disturbing the outer one.
    RecordsetPtr other = rs->clone(adLockUnspecified);
    int rowDeletedErrors = 0;
    rs->moveFirst();
    while (!rs->eof()) {
        int count = 0;
        QString mine;
        try {
            mine = rs->value("Name").toString();
        } catch (const core::RuntimeError& e) {
            ASSERT_EQ(e.number(), err::RowDeleted);
        }
        other->moveFirst();
        while (!other->eof()) {
            // The walk meets R itself too, so the count reaches 2 only if another equal row is
            // left. For row 1, rows 1, 3 and 4 match: the second match deletes R, the third tries
            // again and fails. For row 3 just rows 3 and 4 remain, and row 4 finds itself alone
            // and stays.
            if (other->value("Name").toString() == mine) {
                ++count;
                if (count > 1) {
                    try {
                        rs->deleteCurrent();
                    } catch (const core::RuntimeError& e) {
                        EXPECT_EQ(e.number(), err::RowDeleted);
                        ++rowDeletedErrors;
                    }
                }
            }
            other->moveNext();
        }
        rs->moveNext();
    }
    other->close();
    // The three equal "x" rows cause the single failure; the pair of "y" rows needs one delete.
    EXPECT_EQ(rowDeletedErrors, 1);
    EXPECT_EQ(walk(rs), QStringList({"x", "y", "z"}));   // rows 4, 5 and 6
    EXPECT_EQ(rs->recordCount(), 3);
}

TEST(RecordsetClone, SharesRowsAndOutlivesItsOrigin)
{
    RecordsetPtr rs = names({"a", "b"}, 68);
    RecordsetPtr clone = rs->clone();
    EXPECT_EQ(clone->recordCount(), 2);
    EXPECT_EQ(clone->value("Name").toString(), "a");   // a clone starts on the first row
    EXPECT_EQ(clone->fields().count(), 1);

    // Changes, additions and deletions through either are seen by the other.
    clone->moveLast();
    clone->setValue("Name", "B");
    rs->moveLast();
    EXPECT_EQ(rs->value("Name").toString(), "B");
    rs->addNew();
    // Unlike the default used by names, the attributes passed here let an unset cell read as Null.
    EXPECT_TRUE(rs->value("Name").isNull());
    rs->setValue("Name", "c");
    EXPECT_EQ(clone->recordCount(), 3);
    clone->moveFirst();
    clone->deleteCurrent();
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(walk(rs), QStringList({"B", "c"}));

    // Closing the origin leaves the clone usable, and writable.
    rs->close();
    EXPECT_EQ(errorOf([&] { rs->recordCount(); }).number(), err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { rs->clone(); }).number(), err::ObjectClosed);
    EXPECT_EQ(walk(clone), QStringList({"B", "c"}));
    clone->addNew();
    clone->setValue("Name", "d");
    EXPECT_EQ(walk(clone), QStringList({"B", "c", "d"}));
    RecordsetPtr second = clone->clone();
    // The clone is released without a close. Its rows must last as long as another recordset still
    // uses them, even when both the origin and the clone in between are gone.
    clone.reset();
    EXPECT_EQ(walk(second), QStringList({"B", "c", "d"}));

    // The origin reopened starts afresh and shares nothing any more.
    rs->open();
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(second->recordCount(), 3);
}

TEST(RecordsetClone, ReadOnlyClone)
{
    RecordsetPtr rs = names({"a"});
    // The lock belongs to the cursor, not to the shared rows: ro refuses to write, add or delete,
    // while a change made through rs still shows in it.
    RecordsetPtr ro = rs->clone(adLockReadOnly);
    EXPECT_EQ(ro->lockType(), adLockReadOnly);
    const core::RuntimeError e = errorOf([&] { ro->setValue("Name", "x"); });
    EXPECT_EQ(e.number(), err::CannotUpdate);
    EXPECT_EQ(errorOf([&] { ro->addNew(); }).number(), err::CannotUpdate);
    EXPECT_EQ(errorOf([&] { ro->deleteCurrent(); }).number(), err::CannotUpdate);
    rs->setValue("Name", "b");
    EXPECT_EQ(ro->value("Name").toString(), "b");
}

TEST(RecordsetSort, OrdersByColumnsAndRestoresTheNaturalOrder)
{
    RecordsetPtr rs = makeOpen({{"Name", adVarChar, 50, 68}, {"Two Words", adInteger, 0, 68}});
    // The flag stands in for Null, which a plain int cannot express; the 0 beside "gamma" is never
    // stored.
    const struct {
        const char* name;
        int n;
        bool nullNumber;
    } rows[] = {{"beta", 10, false}, {"Alpha", 9, false}, {"gamma", 0, true}, {"alpha", 100, false}};
    for (const auto& r : rows) {
        rs->addNew();
        rs->setValue("Name", r.name);
        rs->setValue("Two Words", r.nullNumber ? Variant::null() : Variant(r.n));
    }
    rs->setSort("Name ASC");
    EXPECT_EQ(walk(rs), QStringList({"Alpha", "alpha", "beta", "gamma"}));
    EXPECT_EQ(rs->sort(), "Name ASC");
    rs->setSort("[Two Words] DESC");
    // By number the order is 100, 10, 9. Compared as texts, "9" would come first.
    EXPECT_EQ(walk(rs), QStringList({"alpha", "beta", "Alpha", "gamma"}));   // numbers as numbers, Null last
    // Without a direction the order is ascending, the column is found whatever its letter case,
    // and Null now comes first.
    rs->setSort("[two words]");
    EXPECT_EQ(walk(rs), QStringList({"gamma", "Alpha", "beta", "alpha"}));
    EXPECT_EQ(rs->visibleRowCount(), 4);
    // valueAt counts rows from 0 in the sorted order; in the order of adding, row 1 would also be
    // "Alpha", but row 0 would be "beta" instead of "gamma".
    EXPECT_EQ(rs->valueAt(1, 0).toString(), "Alpha");

    // A name with a blank must be bracketed; a missing column is refused. The
    // order stays as it was.
    EXPECT_EQ(errorOf([&] { rs->setSort("Two Words ASC"); }).number(), err::ArgumentsWrongType);
    EXPECT_EQ(errorOf([&] { rs->setSort("Missing"); }).number(), err::ItemNotFound);
    EXPECT_EQ(walk(rs), QStringList({"gamma", "Alpha", "beta", "alpha"}));

    // A row added under a sort order comes last; a clone keeps the natural order.
    rs->addNew();
    // The number of this row is left unset, so a fresh ascending sort would put it near the front.
    // It stays last because adding a row does not sort again.
    rs->setValue("Name", "delta");
    EXPECT_EQ(walk(rs).last(), "delta");
    EXPECT_EQ(walk(rs->clone()), QStringList({"beta", "Alpha", "gamma", "alpha", "delta"}));
    rs->setSort("");
    EXPECT_EQ(walk(rs), QStringList({"beta", "Alpha", "gamma", "alpha", "delta"}));
}

TEST(RecordsetGrid, VisibleRowsAndNoticesAcrossClones)
{
    RecordsetPtr rs = names({"a", "b", "c"}, 68);
    RecordsetPtr clone = rs->clone();
    int notices = 0;
    // The callback writes to a local variable by reference, so it must not be called after this
    // test has returned. It is registered on rs, yet changes made through the clone reach it.
    const int id = rs->addListener([&] { ++notices; });
    clone->moveFirst();
    clone->move(1);
    clone->deleteCurrent();
    // One change may send more than one notice, so the checks ask for a rise in the count and not
    // for an exact number.
    EXPECT_GE(notices, 1);
    EXPECT_EQ(rs->visibleRowCount(), 2);
    EXPECT_EQ(rs->valueAt(0, 0).toString(), "a");
    // Grid rows are numbered without gaps: after "b" is deleted, "c" moves up from row 2 to row 1
    // and row 2 no longer exists.
    EXPECT_EQ(rs->valueAt(1, 0).toString(), "c");
    EXPECT_EQ(errorOf([&] { rs->valueAt(2, 0); }).number(), err::ArgumentsWrongType);

    const int before = notices;
    rs->setValueAt(1, 0, "C");
    EXPECT_GT(notices, before);
    EXPECT_EQ(rs->value("Name").toString(), "C");   // the edited row became current
    EXPECT_EQ(clone->valueAt(1, 0).toString(), "C");
    // Writing by grid position obeys the same size limit as setValue: 51 characters do not fit in
    // 50.
    EXPECT_EQ(errorOf([&] { rs->setValueAt(0, 0, QString(51, u'x')); }).number(), err::MultipleStepErrors);

    rs->removeListener(id);
    // The clone still changes the shared rows after this, but the removed listener must stay
    // silent.
    const int after = notices;
    clone->addNew();
    EXPECT_EQ(notices, after);
    rs->close();
    // On a closed recordset visibleRowCount gives 0, where recordCount raises ObjectClosed, so a
    // grid can ask for its rows at any time.
    EXPECT_EQ(rs->visibleRowCount(), 0);
}
