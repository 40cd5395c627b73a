// The compact store under the recordsets: rows across chunk boundaries, texts
// shared by many cells and changed in one, clones and deletions at the edge
// of a chunk, and the sort by position with its prepared keys.
#include "TestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowTable.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <limits>

using namespace ado;
using core::Variant;

namespace {

// Id (whole number) and City (text), rows 0..count-1 with City repeating
// over five names.
RecordsetPtr cities(qint64 count)
{
    RecordsetPtr rs = Recordset::create();
    rs->fields().append("Id", adInteger, 0, 68);
    rs->fields().append("City", adVarWChar, 40, 68);
    rs->open();
    static const char* names[] = {"Berlin", "Oslo", "Lyon", "New York", "S\xC3\xA3o Paulo"};
    for (qint64 i = 0; i < count; ++i) {
        rs->addNew();
        rs->setValue("Id", i);
        rs->setValue("City", QString::fromUtf8(names[i % 5]));
    }
    return rs;
}

qint64 chunkRows(int columns)
{
    return RowTable(columns).rowsPerChunk();
}

QString cityOf(qint64 i)
{
    static const char* names[] = {"Berlin", "Oslo", "Lyon", "New York", "S\xC3\xA3o Paulo"};
    return QString::fromUtf8(names[i % 5]);
}

} // namespace

TEST(RecordStore, RowsAcrossChunkBoundariesKeepTheirCells)
{
    const qint64 chunk = chunkRows(2);
    ASSERT_GE(chunk, 16);
    const qint64 count = 2 * chunk + 3;
    RecordsetPtr rs = cities(count);
    ASSERT_EQ(rs->recordCount(), count);
    for (const qint64 row : {qint64(0), chunk - 1, chunk, chunk + 1, 2 * chunk - 1, 2 * chunk, count - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rs->valueAt(row, 0).toLongLong(), row);
        EXPECT_EQ(rs->valueAt(row, 1).toString(), cityOf(row));
    }
    rs->setAbsolutePosition(chunk);          // the last row of the first chunk
    EXPECT_EQ(rs->value("Id").toLongLong(), chunk - 1);
    rs->moveNext();
    EXPECT_EQ(rs->value("Id").toLongLong(), chunk);
    rs->movePrevious();
    rs->setValue("City", "Edge");
    EXPECT_EQ(rs->valueAt(chunk - 1, 1).toString(), "Edge");
    EXPECT_EQ(rs->valueAt(chunk, 1).toString(), cityOf(chunk));

    // A wide table holds few rows a chunk; its cells stay apart all the same.
    RecordsetPtr wide = Recordset::create();
    const int columns = 3000;
    for (int c = 0; c < columns; ++c)
        wide->fields().append(QStringLiteral("C%1").arg(c), adInteger, 0, 68);
    wide->open();
    ASSERT_LT(chunkRows(columns), 8);
    for (int r = 0; r < 10; ++r) {
        wide->addNew();
        wide->setValue(QStringLiteral("C%1").arg(r * 7), r);
        wide->setValue(QStringLiteral("C%1").arg(columns - 1), -r);
    }
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(wide->valueAt(r, r * 7).toLongLong(), r);
        EXPECT_EQ(wide->valueAt(r, columns - 1).toLongLong(), -r);
        EXPECT_TRUE(wide->valueAt(r, r * 7 + 1).isNull());
    }
}

TEST(RecordStore, ASharedTextChangedInOneCellStaysInTheOthers)
{
    // Made in memory, and read back from a file (which shares texts as it reads).
    QTemporaryDir dir;
    RecordsetPtr made = cities(200);
    made->save(dir.filePath("cities.dat"));
    RecordsetPtr read = Recordset::create();
    read->open(dir.filePath("cities.dat"));

    for (const RecordsetPtr& rs : {made, read}) {
        rs->setAbsolutePosition(6);   // Oslo, as rows 2, 7, 12...
        rs->setValue("City", "Bergen");
        rs->update();
        rs->setValueAt(11, 1, QString::fromUtf8("Troms\xC3\xB8"));
        EXPECT_EQ(rs->valueAt(5, 1).toString(), "Bergen");
        EXPECT_EQ(rs->valueAt(11, 1).toString(), QString::fromUtf8("Troms\xC3\xB8"));
        for (qint64 row : {1, 16, 196}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(rs->valueAt(row, 1).toString(), "Oslo");
        }
        // Writing the old text back gives an equal cell, found again by the sort.
        rs->setValueAt(5, 1, "Oslo");
        rs->setSort("City");
        EXPECT_EQ(rs->valueAt(0, 1).toString(), "Berlin");
        EXPECT_EQ(rs->valueAt(40, 1).toString(), "Lyon");
        EXPECT_EQ(rs->valueAt(120, 1).toString(), "Oslo");
    }
}

TEST(RecordStore, RepeatedTextsOfAColumnAreHeldOnce)
{
    RowTable repeated(1), distinct(1);
    for (int i = 0; i < 20000; ++i) {
        repeated.appendRow().setUtf8(0, i % 2 ? "Customer 17" : "Customer 18", 11);
        distinct.appendRow().setText(0, QStringLiteral("Customer %1").arg(i, 5, 10, QLatin1Char('0')));
    }
    // Distinct texts take their characters each; repeated ones little beyond the cells.
    EXPECT_GT(distinct.bytesHeld(), 20000u * 14 * 2);
    EXPECT_LT(repeated.bytesHeld(), 20000u * 9 + 100000);
    EXPECT_EQ(repeated.value(19999, 0).toString(), "Customer 17");
    EXPECT_EQ(distinct.value(12345, 0).toString(), "Customer 12345");
}

TEST(RecordStore, ClonesAndDeletionsAtTheEdgeOfAChunk)
{
    const qint64 chunk = chunkRows(2);
    RecordsetPtr rs = cities(chunk);         // exactly one full chunk
    RecordsetPtr clone = rs->clone();
    clone->moveLast();
    // Rows added through the clone open the next chunk; the origin sees them.
    for (int i = 0; i < 3; ++i) {
        clone->addNew();
        clone->setValue("Id", chunk + i);
        clone->setValue("City", "New");
    }
    EXPECT_EQ(rs->recordCount(), chunk + 3);
    EXPECT_EQ(rs->valueAt(chunk, 1).toString(), "New");

    // The last row of the first chunk deleted during a walk stays current
    // until the cursor moves, then the walk goes on into the next chunk.
    rs->setAbsolutePosition(chunk);
    rs->deleteCurrent();
    EXPECT_EQ(errorOf([&] { rs->value("Id"); }).number(), err::RowDeleted);
    rs->moveNext();
    EXPECT_EQ(rs->value("Id").toLongLong(), chunk);
    rs->movePrevious();
    EXPECT_EQ(rs->value("Id").toLongLong(), chunk - 2);
    EXPECT_EQ(rs->recordCount(), chunk + 2);
    EXPECT_EQ(clone->valueAt(chunk - 1, 0).toLongLong(), chunk);

    // The clone outlives its origin with every row of both chunks.
    rs->close();
    rs.reset();
    EXPECT_EQ(clone->recordCount(), chunk + 2);
    clone->moveLast();
    EXPECT_EQ(clone->value("Id").toLongLong(), chunk + 2);
    clone->setAbsolutePosition(1);
    EXPECT_EQ(clone->value("City").toString(), "Berlin");
}

// The values in a column V of the type, each beside its place in N.
RecordsetPtr numbered(const std::vector<Variant>& values, DataType type = adVariant)
{
    RecordsetPtr rs = Recordset::create();
    rs->fields().append("V", type, 0, 68);
    rs->fields().append("N", adInteger, 0, 68);
    rs->open();
    for (size_t i = 0; i < values.size(); ++i) {
        rs->addNew();
        rs->setValue("V", values[i]);
        rs->setValue("N", qint64(i));
    }
    return rs;
}

// The sort by the first column, ascending and descending, against the order
// spelled out from Qt's own comparisons; the second column holds each row's
// place in values.
void expectSortedAsQtCompares(const RecordsetPtr& rs, const std::vector<Variant>& values)
{
    const auto rank = [](const Variant& v) {
        if (!v.hasValue())
            return 0;
        const int t = v.qvariant().typeId();
        return t == QMetaType::QDateTime ? 2 : (t == QMetaType::QString ? 3 : 1);
    };
    const auto less = [&](size_t x, size_t y) {
        const Variant &a = values[x], &b = values[y];
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        switch (rank(a)) {
        case 0:
            return false;
        case 1:
            return a.toDouble() < b.toDouble();
        case 2:
            return a.toDateTime() < b.toDateTime();
        default: {
            const QString sa = a.toString(), sb = b.toString();
            const int c = sa.compare(sb, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : sa.compare(sb, Qt::CaseSensitive) < 0;
        }
        }
    };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(order);
        std::vector<size_t> expected(values.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t x, size_t y) {
            return order == Qt::AscendingOrder ? less(x, y) : less(y, x);
        });
        rs->setSort(0, order);
        std::vector<size_t> got;
        for (qint64 r = 0; r < rs->visibleRowCount(); ++r)
            got.push_back(size_t(rs->valueAt(r, 1).toLongLong()));
        EXPECT_EQ(got, expected);
    }
}

TEST(RecordStoreSort, ByPositionWhateverTheNamesHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("names.db");
    makeDatabase(path, "CREATE TABLE T (a INTEGER, b TEXT, c TEXT);"
                       "INSERT INTO T VALUES (1, 'pear', 'z'), (2, 'Apple', 'y'), (3, 'fig', NULL), (4, 'apple', 'x');");
    ConnectionPtr c = Connection::create();
    c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    RecordsetPtr rs = Recordset::create();
    rs->open("SELECT b AS ID, a AS ID, c AS \"x]y\", c AS [  ] FROM T", c, adOpenStatic, adLockReadOnly);
    ASSERT_EQ(rs->fields().count(), 4);
    EXPECT_EQ(rs->field(1).name(), "ID");
    EXPECT_EQ(rs->field(2).name(), "x]y");
    EXPECT_EQ(rs->field(3).name(), "  ");

    const auto column = [&](int k) {
        QStringList out;
        for (qint64 r = 0; r < rs->visibleRowCount(); ++r)
            out << rs->valueAt(r, k).toString();
        return out;
    };
    const struct {
        int column;
        Qt::SortOrder order;
        QStringList firstColumn;
    } cases[] = {
        {0, Qt::AscendingOrder, {"Apple", "apple", "fig", "pear"}},   // letter case breaks the tie only
        {0, Qt::DescendingOrder, {"pear", "fig", "apple", "Apple"}},
        {1, Qt::DescendingOrder, {"apple", "fig", "Apple", "pear"}},  // the second ID, by its own values
        {2, Qt::AscendingOrder, {"fig", "apple", "Apple", "pear"}},   // Null first
        {3, Qt::DescendingOrder, {"pear", "Apple", "apple", "fig"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column);
        rs->setSort(k.column, k.order);
        EXPECT_EQ(column(0), k.firstColumn);
        rs->moveFirst();
        EXPECT_EQ(rs->field(0).value().toString(), k.firstColumn.first());
    }
    EXPECT_TRUE(rs->sort().endsWith("DESC")) << rs->sort();

    // A position outside the columns is refused and leaves the order.
    for (const int bad : {-1, 4}) {
        EXPECT_EQ(errorOf([&] { rs->setSort(bad, Qt::AscendingOrder); }).number(), err::ItemNotFound);
        EXPECT_EQ(column(0), cases[4].firstColumn);
    }
    rs->setSort(QString());
    EXPECT_EQ(column(0), QStringList({"pear", "Apple", "fig", "apple"}));
    rs->close();
    EXPECT_EQ(errorOf([&] { rs->setSort(0, Qt::AscendingOrder); }).number(), err::ObjectClosed);
}

TEST(RecordStoreSort, KeysOrderAsTheComparisonOfCellsDoes)
{
    // Texts whose case folding is not plain ASCII, beside numbers, dates and
    // Nulls in one column that keeps values as given.
    const QStringList texts = {
        "", "a", "A", "ab", "aB", "Ab", "b", "straße", "STRASSE", "Straße", QString::fromUtf8("\xC7\x85"),
        QString::fromUtf8("\xC7\x86"), QString::fromUtf8("\xC7\x84"), QString::fromUtf8("\xC4\xB0"), "i",
        QString::fromUtf8("\xC4\xB1"), QString::fromUtf8("\xE2\x84\xAA"), "k", "K",
        QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("\xF0\x90\x90\xA8"), QString::fromUtf8("\xC3\x84"),
        QString::fromUtf8("\xC3\xA4"), "z", QString::fromUtf8("\xEF\xBC\xA1"), QString::fromUtf8("\xCE\xA3"),
        QString::fromUtf8("\xCF\x82"), QString::fromUtf8("\xCF\x83"),
        // Again: a short text the column holds once, and a long one it holds twice.
        "a", "A", QString(70, u'x'), QString(70, u'X'), QString(70, u'x')};
    std::vector<Variant> values;
    for (const QString& t : texts)
        values.push_back(t);
    for (const Variant& v : {Variant::null(), Variant(), Variant(true), Variant(false), Variant(qint64(3)),
                             Variant(-2), Variant(2.5), Variant(qint64(-1)),
                             Variant(QDateTime(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC)),
                             Variant(QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC))})
        values.push_back(v);

    RecordsetPtr rs = numbered(values);

    expectSortedAsQtCompares(rs, values);
}

TEST(RecordStoreSort, ManyTextsWithLongSharedBeginningsOrderAsTheComparisonOfCellsDoes)
{
    // Enough texts that they are put in order four units at a time: shared
    // beginnings of every length, letter case and folding beyond ASCII at
    // every depth, texts that end where others go on, units of 0, and the
    // same text under many ids; among numbers, dates and Nulls.
    const QStringList pieces = {"a", "A", "b", "\u00e4", "\u00c4", "\u00df", "SS", "ss", "\u01c5", "\u01c4",
                                "\u03a3", "\u03c2", "\u03c3", "\u212a", "k", "K", QString(QChar(0)),
                                QString::fromUtf8("\xF0\x90\x90\x80"), QString::fromUtf8("\xF0\x90\x90\xA8"),
                                QString(QChar(0xD800)), "z", "0", "9", " "};
    const QStringList beginnings = {"", "note, \"quoted\" ", "Note, \"Quoted\" ", "x", "xxxxxxxxxxxxxxxxxxxxxxx"};
    std::vector<Variant> values;
    quint32 state = 12345;
    const auto next = [&](quint32 bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    for (int i = 0; i < 15000; ++i) {
        const quint32 kind = next(20);
        if (kind == 0) {
            values.push_back(Variant::null());
        } else if (kind == 1) {
            values.push_back(Variant(qint64(next(50)) - 25));
        } else if (kind == 2) {
            values.push_back(Variant(double(next(100)) / 8 - 6));
        } else if (kind == 3) {
            values.push_back(Variant(QDateTime(QDate(2000 + int(next(3)), 1, 1), QTime(int(next(24)), 0), Qt::UTC)));
        } else {
            QString t = beginnings[int(next(quint32(beginnings.size())))];
            const quint32 length = next(9);
            for (quint32 k = 0; k < length; ++k)
                t += pieces[int(next(quint32(pieces.size())))];
            values.push_back(t);
        }
    }
    RecordsetPtr rs = numbered(values);
    expectSortedAsQtCompares(rs, values);

    // Texts alone, as a result holds them (a text column, shared texts).
    std::vector<Variant> onlyTexts;
    std::copy_if(values.begin(), values.end(), std::back_inserter(onlyTexts),
                 [](const Variant& v) { return v.qvariant().typeId() == QMetaType::QString; });
    expectSortedAsQtCompares(numbered(onlyTexts, adVarWChar), onlyTexts);
}

TEST(RecordStoreSort, WholeNumbersOfEveryMagnitudeBesideTextsAndDatesOrderAsTheComparisonOfCellsDoes)
{
    // Whole numbers from the least to the greatest a cell holds leave no
    // room for the other kinds in one number: the kinds are sorted apart.
    std::vector<Variant> values;
    for (int i = 0; i < 300; ++i) {
        switch (i % 5) {
        case 0: values.push_back(Variant(qint64(i - 150) << 55)); break;
        case 1: values.push_back(Variant(QStringLiteral("t%1").arg(i % 7))); break;
        case 2: values.push_back(Variant(QDateTime(QDate(2000, 1, 1 + i % 9), QTime(0, 0), Qt::UTC))); break;
        case 3: values.push_back(i % 2 ? Variant::null() : Variant(qint64(i % 11))); break;
        default: values.push_back(Variant(i % 3 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min()));
        }
    }
    RecordsetPtr rs = numbered(values);
    expectSortedAsQtCompares(rs, values);
}

TEST(RecordStoreSort, SeveralKeysOrderByTheFirstAndBreakTiesByTheNext)
{
    RecordsetPtr rs = cities(3000);
    rs->setSort("City DESC, Id");
    QStringList got;
    qint64 previousId = -1;
    QString previousCity;
    bool ordered = true;
    for (qint64 r = 0; r < rs->visibleRowCount(); ++r) {
        const QString city = rs->valueAt(r, 1).toString();
        const qint64 id = rs->valueAt(r, 0).toLongLong();
        if (r > 0)
            ordered = ordered && (city.compare(previousCity, Qt::CaseInsensitive) < 0
                                  || (city == previousCity && id > previousId));
        previousCity = city;
        previousId = id;
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(rs->valueAt(0, 1).toString(), QString::fromUtf8("S\xC3\xA3o Paulo"));
    EXPECT_EQ(rs->valueAt(0, 0).toLongLong(), 4);
    rs->setSort("Id DESC");
    EXPECT_EQ(rs->valueAt(0, 0).toLongLong(), 2999);
}
