/*
 * Keeps rows in a RecordStore that a recordset shares with its clones, while each recordset has
 * its own cursor, sort order and listeners. Three numberings are in play: a grid row counts the
 * rows not deleted, a sequence position counts along the sort order, and a store row indexes the
 * table and the deleted flags; visibleToSequence() and rowAt() lead from one to the next. Fields
 * are appended while the recordset is closed, and open() makes the store. A write is coerced to
 * its column's rule, stored at once and told to the listeners of the cursors over that store.
 */
#include "Recordset.h"

#include "AdoErrors_p.h"
#include "PersistedRecordset_p.h"
#include "RecordStore_p.h"
#include "RowOrder_p.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <map>

namespace ado {

using detail::recordsetSource;

// ---------------------------------------------------------------------------
// Column rules and the store

namespace {

bool isTextType(DataType t)
{
    switch (t) {
    case adBSTR: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

bool isLongType(DataType t)
{
    return t == adLongVarChar || t == adLongVarWChar || t == adLongVarBinary;
}

} // namespace

// Derives from a column's definition what coerce() accepts for it and what append() puts into a
// fresh cell. An adInteger column that may not be null starts at 0 and one marked adFldIsNullable
// at Null; a text column that may not be null starts as an empty text.
ColumnRule columnRule(const ColumnInfo& c)
{
    ColumnRule r;
    // Unspecified attributes say nothing about nulls and count as not nullable, so they are ruled
    // out before the flags are tested.
    const bool nullable = c.attributes != adFldUnspecified
        && (c.attributes & (adFldIsNullable | adFldMayBeNull)) != 0;
    using K = ColumnRule::Kind;
    auto integer = [&](qint64 lo, qint64 hi) {
        r.kind = K::Integer;
        r.minValue = lo;
        r.maxValue = hi;
        r.unset = qint64(0);
    };
    switch (c.type) {
    case adTinyInt: integer(-128, 127); break;
    case adUnsignedTinyInt: integer(0, 255); break;
    case adSmallInt: integer(-32768, 32767); break;
    case adUnsignedSmallInt: integer(0, 65535); break;
    case adInteger: integer(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()); break;
    case adUnsignedInt: integer(0, std::numeric_limits<quint32>::max()); break;
    case adBigInt:
    case adUnsignedBigInt:
        // The unsigned type gets the same range, because a cell keeps whole numbers as qint64 and
        // has no place for larger ones.
        integer(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        break;
    case adSingle: case adDouble: case adCurrency: case adDecimal: case adNumeric:
        r.kind = K::Double;
        r.unset = 0.0;
        r.exact = c.type == adCurrency || c.type == adDecimal || c.type == adNumeric;
        break;
    case adBoolean:
        r.kind = K::Boolean;
        r.unset = false;
        break;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp:
        r.kind = K::Date;
        r.unset = core::Variant::null();   // no date stands for "nothing written"
        break;
    default:
        if (isTextType(c.type)) {
            r.kind = K::Text;
            r.maxLength = isLongType(c.type) ? 0 : qMax<qint64>(0, c.definedSize);
            r.unset = QString();
        } else {
            r.kind = K::Other;
            r.unset = core::Variant::null();
        }
    }
    if (nullable)
        r.unset = core::Variant::null();
    return r;
}

// deleted and liveCount are worked out from the member rows, which is declared ahead of them and
// so already filled; rowsIn has been moved from by then.
RecordStore::RecordStore(QList<ColumnInfo> cols, RowTable&& rowsIn)
    : columns(std::move(cols))
    , rows(std::move(rowsIn))
    , deleted(rows.size(), 0)
    , liveCount(qint64(rows.size()))
{
    // For a recordset made in memory, open() hands over a table that was given no columns; it
    // needs the right width before append() can set a cell.
    if (rows.empty() && rows.columnCount() != columns.size())
        rows = RowTable(int(columns.size()));
    rules.reserve(columns.size());
    for (const ColumnInfo& c : columns)
        rules.push_back(columnRule(c));
}

qint64 RecordStore::append()
{
    RowTable::Writer row = rows.appendRow();
    for (size_t c = 0; c < rules.size(); ++c)
        if (!rules[c].unset.isNull())   // the row comes Null already
            row.set(int(c), rules[c].unset);
    deleted.push_back(0);
    ++liveCount;
    ++version;
    const qint64 at = size() - 1;
    notifyRowAppended(at);
    return at;
}

// The row has to be live, or liveCount falls twice for it; the callers test that first. They also
// call notifyChanged(), once for however many rows they mark.
void RecordStore::markDeleted(qint64 row)
{
    deleted[size_t(row)] = 1;
    --liveCount;
    ++version;
}

// ---------------------------------------------------------------------------
// Recordset::Impl

struct Recordset::Impl {
    std::shared_ptr<RecordStore> store;        // null while closed
    QList<ColumnInfo> columns;                 // appended, or those of the last Open
    bool columnsFromEarlierOpen = false;
    // Column positions by case-folded name, so that wide recordsets (a
    // criteria grid has a column per query field) look names up in constant
    // time; rebuilt by the next lookup after the columns are replaced.
    mutable QHash<QString, int> columnIndex;
    mutable bool columnIndexValid = false;
    bool readOnly = false;
    CursorType cursorType = adOpenForwardOnly;
    LockType lockType = adLockReadOnly;
    CursorLocation cursorLocation = adUseServer;
    qint64 maxRecords = 0;

    qint64 pos = -1;                           // in the cursor's sequence: -1 BOF, size() EOF
    QString sort;
    // When not empty it has to hold one store row for each position, deleted rows included, so it
    // grows with the table; notifyRowAppended() sees to that. It is also empty after sorting a
    // store without rows, where the natural order comes to the same.
    std::vector<qint64> order;                 // the sequence when sorted; empty for the natural order

    mutable std::vector<qint64> visible;       // grid rows: sequence positions of rows not deleted
    mutable quint64 visibleVersion = 0;
    mutable bool visibleValid = false;

    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;

    qint64 size() const { return store ? store->size() : 0; }
    qint64 rowAt(qint64 k) const { return order.empty() ? k : order[size_t(k)]; }
    bool isDeletedAt(qint64 k) const { return store->deleted[size_t(rowAt(k))] != 0; }

    // The first row not deleted from k on, in direction dir; -1 or size() when none.
    qint64 live(qint64 k, int dir) const
    {
        // Needs an open store. With rows 1 and 2 of five deleted, live(1, +1) gives 3 and live(2,
        // -1) gives 0; the shortcut below spares the walk when nothing is deleted.
        const qint64 n = size();
        if (store->liveCount == n)   // nothing deleted: every position is a row
            return k < 0 ? -1 : (k >= n ? n : k);
        while (k >= 0 && k < n && isDeletedAt(k))
            k += dir;
        return k < 0 ? -1 : (k >= n ? n : k);
    }

    const std::vector<qint64>& visibleRows() const
    {
        // Rebuilt when a row was added or deleted in the store, by whichever cursor, which the
        // version tells. A new sort order leaves the version as it is, so applySort() clears
        // visibleValid itself.
        if (!visibleValid || visibleVersion != store->version) {
            visible.clear();
            visible.reserve(size_t(store->liveCount));
            for (qint64 k = 0, n = size(); k < n; ++k)
                if (!isDeletedAt(k))
                    visible.push_back(k);
            visibleVersion = store->version;
            visibleValid = true;
        }
        return visible;
    }

    qint64 visibleToSequence(qint64 row) const
    {
        // With nothing deleted the two numberings are the same and no list is built. With row 1 of
        // five deleted, visible is 0, 2, 3, 4, and grid row 1 lies at position 2.
        if (store->liveCount == store->size())
            return row;
        return visibleRows()[size_t(row)];
    }

    void notify()
    {
        // A listener may remove itself or others; walk a copy.
        const auto copy = listeners;
        // A listener removed by one called before it is still in the copy and is called this once.
        for (const auto& [id, fn] : copy)
            if (fn)
                fn();
    }
};

void RecordStore::notifyRowAppended(qint64 row)
{
    for (Recordset* rs : cursors)
        if (!rs->d->order.empty())
            rs->d->order.push_back(row);
}

void RecordStore::notifyChanged()
{
    const auto copy = cursors;
    for (Recordset* rs : copy)
        rs->d->notify();
}

// ---------------------------------------------------------------------------
// Field

namespace {

[[noreturn]] void failTooLongOrWrongType()
{
    detail::fail(err::MultipleStepErrors,
                 QStringLiteral("Multiple-step operation generated errors. Check each status value."),
                 recordsetSource());
}

// Turns a value into what the column keeps, or throws before anything is written. A Variant
// without a value is stored as Null, whatever the column says about nulls.
core::Variant coerce(const ColumnRule& rule, const core::Variant& v)
{
    if (!v.hasValue())
        return core::Variant::null();
    using K = ColumnRule::Kind;
    const QVariant& q = v.qvariant();
    const int t = q.typeId();
    switch (rule.kind) {
    case K::Text: {
        QString s = t == QMetaType::QString ? q.toString() : v.toString();
        if (rule.maxLength > 0 && s.size() > rule.maxLength)
            failTooLongOrWrongType();
        return s;
    }
    case K::Integer: {
        qint64 n = 0;
        if (t == QMetaType::QString) {
            const QString s = q.toString().trimmed();
            bool ok = false;
            // Whole numbers are tried first, as a double would lose the low digits above 2^53.
            // "12.6" fails here and goes through the double below to 13.
            n = s.toLongLong(&ok);
            if (!ok) {
                const double d = s.toDouble(&ok);
                if (!ok || d != d || d < -9.2e18 || d > 9.2e18)
                    failTooLongOrWrongType();
                // The bounds of 9.2e18 lie just inside qint64's range, so that the rounding here
                // cannot overflow.
                n = qRound64(d);
            }
        } else if (t == QMetaType::QDateTime) {
            failTooLongOrWrongType();
        } else {
            n = v.toLongLong();
        }
        if (n < rule.minValue || n > rule.maxValue)
            failTooLongOrWrongType();
        return n;
    }
    case K::Double: {
        if (rule.exact && v.isDecimal())
            return v;
        if (t == QMetaType::QString) {
            bool ok = false;
            const double d = q.toString().trimmed().toDouble(&ok);
            if (!ok)
                failTooLongOrWrongType();
            return d;
        }
        if (t == QMetaType::QDateTime)
            failTooLongOrWrongType();
        return v.toDouble();
    }
    case K::Boolean:
        if (t == QMetaType::QString) {
            const QString s = q.toString().trimmed();
            bool ok = false;
            // A number in text counts by its value, "0" as False and "2" as True; the words true
            // and false are tried after it, in upper or lower case.
            const double d = s.toDouble(&ok);
            if (ok)
                return d != 0.0;
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            failTooLongOrWrongType();
        }
        return v.toBool();
    case K::Date: {
        // Dates are wall-clock values; they are kept with Qt::UTC so that no
        // time-zone rule moves them.
        if (t == QMetaType::QDateTime) {
            const QDateTime d = q.toDateTime();
            if (!d.isValid())
                failTooLongOrWrongType();
            // The clock reading is kept and just its zone replaced: 09:00 local time becomes 09:00
            // UTC, not the UTC hour of the same moment.
            return d.timeSpec() == Qt::UTC ? v : core::Variant(QDateTime(d.date(), d.time(), Qt::UTC));
        }
        if (t == QMetaType::QDate)
            return QDateTime(q.toDate(), QTime(0, 0), Qt::UTC);
        if (t == QMetaType::QString) {
            const QString s = q.toString().trimmed();
            QDateTime d = QDateTime::fromString(s, Qt::ISODate);
            if (d.isValid())
                d = QDateTime(d.date(), d.time(), Qt::UTC);
            else if (const QDate day = QDate::fromString(s, Qt::ISODate); day.isValid())
                d = QDateTime(day, QTime(0, 0), Qt::UTC);
            if (!d.isValid())
                failTooLongOrWrongType();
            return d;
        }
        failTooLongOrWrongType();
    }
    case K::Other:
        return v;
    }
    return v;
}

} // namespace

namespace {
// A Field taken before its recordset got a new set of columns may point past them.
const ColumnInfo& columnOf(const QList<ColumnInfo>& columns, int index)
{
    if (index < 0 || index >= columns.size())
        detail::failItemNotFound(recordsetSource());
    return columns[index];
}
} // namespace

QString Field::name() const
{
    return columnOf(m_rs->d->columns, m_index).name;
}

DataType Field::type() const
{
    return columnOf(m_rs->d->columns, m_index).type;
}

qint64 Field::definedSize() const
{
    return columnOf(m_rs->d->columns, m_index).definedSize;
}

int Field::attributes() const
{
    return columnOf(m_rs->d->columns, m_index).attributes;
}

core::Variant Field::value() const
{
    const Recordset::Impl& d = *m_rs->d;
    if (!d.store)
        detail::failClosed(recordsetSource());
    columnOf(d.store->columns, m_index);
    // The value is looked up at the cursor on each call, so the same Field gives another value
    // once its recordset moves.
    return d.store->rows.value(m_rs->currentStoreRow(), m_index);
}

// The store's row under the cursor; fails with no current row or a deleted one.
qint64 Recordset::currentStoreRow() const
{
    const Impl& d = *this->d;
    if (!d.store)
        detail::failClosed(recordsetSource());
    if (d.pos < 0 || d.pos >= d.size())
        detail::failNoCurrentRow();
    // pos counts along the sort order, while the table and the flags go by store row: with order
    // 2, 0, 1, position 0 is row 2.
    const qint64 row = d.rowAt(d.pos);
    if (d.store->deleted[size_t(row)])
        detail::failRowDeleted();
    return row;
}

Row Recordset::currentRow() const
{
    const qint64 row = currentStoreRow();
    return d->store->rows.row(row);
}

QList<std::pair<int, core::Variant>> Recordset::currentValues() const
{
    const qint64 row = currentStoreRow();
    return d->store->rows.values(row);
}

void Field::setValue(const core::Variant& v)
{
    Recordset::Impl& d = *m_rs->d;
    if (!d.store)
        detail::failClosed(recordsetSource());
    columnOf(d.store->columns, m_index);
    if (d.readOnly)
        detail::failReadOnly();
    const qint64 row = m_rs->currentStoreRow();
    // coerce() runs before the table is touched, so a refused value leaves the cell as it was. The
    // sort order is not renewed; a changed row keeps its place until the next setSort().
    d.store->rows.setValue(row, m_index, coerce(d.store->rules[size_t(m_index)], v));
    d.store->notifyChanged();
}

// ---------------------------------------------------------------------------
// Fields

int Fields::count() const
{
    return int(m_rs->d->columns.size());
}

void Fields::append(const QString& name, DataType type, qint64 definedSize, int attributes)
{
    Recordset::Impl& d = *m_rs->d;
    if (d.store)
        detail::failOpen(recordsetSource());
    // close() leaves the old columns in place; the first append after it drops them and starts a
    // new set.
    if (d.columnsFromEarlierOpen) {
        d.columns.clear();
        d.columnsFromEarlierOpen = false;
        d.columnIndexValid = false;
    }
    if (name.isEmpty() || definedSize < 0)
        detail::failArguments(recordsetSource());
    // Folded once: a criteria grid appends a column per query field.
    const QString folded = name.toCaseFolded();
    // This lookup also rebuilds the index if it was stale, which lets the insert below add a
    // single name and leave the index valid.
    if (indexOfFolded(folded) >= 0)
        detail::fail(err::ObjectAlreadyInCollection,
                     QStringLiteral("Object is already in collection. Cannot append."), recordsetSource());
    d.columns.append(ColumnInfo{name, type, definedSize, attributes});
    d.columnIndex.insert(folded, int(d.columns.size()) - 1);
}

Field Fields::item(int index) const
{
    if (index < 0 || index >= count())
        detail::failItemNotFound(recordsetSource());
    return Field(m_rs, index);
}

Field Fields::item(const QString& name) const
{
    const int at = indexOf(name);
    if (at < 0)
        detail::failItemNotFound(recordsetSource());
    return Field(m_rs, at);
}

int Fields::indexOf(const QString& name) const
{
    return indexOfFolded(name.toCaseFolded());
}

int Fields::indexOfFolded(const QString& folded) const
{
    const Recordset::Impl& d = *m_rs->d;
    if (!d.columnIndexValid) {
        d.columnIndex.clear();
        for (int i = int(d.columns.size()) - 1; i >= 0; --i)   // the first of equal names wins
            d.columnIndex.insert(d.columns[i].name.toCaseFolded(), i);
        d.columnIndexValid = true;
    }
    return d.columnIndex.value(folded, -1);
}

// ---------------------------------------------------------------------------
// Recordset

namespace {
void checkOpen(const std::shared_ptr<RecordStore>& store)
{
    if (!store)
        detail::failClosed(recordsetSource());
}
} // namespace

std::shared_ptr<Recordset> Recordset::create()
{
    return std::shared_ptr<Recordset>(new Recordset());
}

Recordset::Recordset()
    : d(std::make_unique<Impl>())
    , m_fields(this)
{
}

Recordset::~Recordset()
{
    // Clones may keep the store alive after this recordset, and its cursors are plain pointers, so
    // this one has to be taken out.
    if (d->store) {
        auto& c = d->store->cursors;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

ObjectState Recordset::state() const
{
    return d->store ? adStateOpen : adStateClosed;
}

// open() comes here for each of its three sources. The columns are copied ahead of the move into
// the store, and the recordset's own copy stays when close() lets the store go.
void Recordset::openRowSet(RowSet&& rows, bool readOnly)
{
    if (d->store)
        detail::failOpen(recordsetSource());
    d->columns = rows.columns;
    d->columnsFromEarlierOpen = false;
    d->columnIndexValid = false;
    d->store = std::make_shared<RecordStore>(std::move(rows.columns), std::move(rows.rows));
    d->store->cursors.push_back(this);
    d->readOnly = readOnly;
    d->cursorType = adOpenStatic;
    d->lockType = readOnly ? adLockReadOnly : adLockBatchOptimistic;
    d->cursorLocation = adUseClient;
    d->order.clear();
    d->sort.clear();
    d->visibleValid = false;
    // Comes after order is cleared, as live() goes by it. With no rows this gives 0, which equals
    // size(), and eof() and bof() are both true.
    d->pos = d->live(0, +1);
    d->notify();
}

// Three sources, tried in this order: a statement on the connection, a saved file whose path is
// the source text, or the columns appended beforehand with no rows. Rows from a connection are
// read-only whatever lockType asks; the others are read-only under adLockReadOnly and can be
// changed otherwise.
void Recordset::open(const core::Variant& source, const ConnectionPtr& connection, CursorType cursorType,
                     LockType lockType, int options)
{
    if (d->store)
        detail::failOpen(recordsetSource());
    const QString text = source.hasValue() ? source.toString() : QString();

    if (connection) {
        connection->requireOpen();
        RowSet rows = connection->engine()->query(text, d->maxRecords, connection->commandTimeout());
        if (rows.columns.isEmpty())
            return;   // a statement without rows leaves the recordset closed
        openRowSet(std::move(rows), true);
        return;
    }

    if (!text.isEmpty()) {
        RowSet rows = persist::read(text);
        const bool readOnly = lockType == adLockReadOnly;
        openRowSet(std::move(rows), readOnly);
        return;
    }

    // Made in memory: without columns there is nothing to open, and without a
    // connection no source to get them from.
    if (d->columns.isEmpty())
        detail::failConnectionUnusable(recordsetSource());
    RowSet empty;
    empty.columns = d->columns;
    const bool readOnly = lockType == adLockReadOnly;
    openRowSet(std::move(empty), readOnly);
}

// Keeps the columns, so that names and types can still be asked for and an open() without a source
// starts again with the same columns and no rows. The rows live on if a clone holds the store.
void Recordset::close()
{
    checkOpen(d->store);
    auto& c = d->store->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    d->store.reset();
    d->columnsFromEarlierOpen = true;
    d->pos = -1;
    d->order.clear();
    d->sort.clear();
    d->visible.clear();
    d->visibleValid = false;
    d->notify();
}

void Recordset::addNew()
{
    checkOpen(d->store);
    if (d->readOnly)
        detail::failReadOnly();
    const qint64 row = d->store->append();
    // A new row stands at the end of the natural order and of every sort order.
    d->pos = d->order.empty() ? row : qint64(d->order.size()) - 1;
    // Sent after pos is set, so that listeners find this cursor on the new row.
    d->store->notifyChanged();
}

void Recordset::update()
{
    checkOpen(d->store);
    if (d->readOnly)
        detail::failReadOnly();
    // Writes go to the row at once; there is no pending edit to commit.
}

// The cursor stays on the deleted row: reading there fails until a move, and moveNext() or
// movePrevious() goes on from that place.
void Recordset::deleteCurrent(AffectEnum affect)
{
    checkOpen(d->store);
    if (d->readOnly)
        detail::failReadOnly();
    if (affect == adAffectAll) {
        for (qint64 k = 0, n = d->size(); k < n; ++k)
            if (!d->isDeletedAt(k))
                d->store->markDeleted(d->rowAt(k));
        d->store->notifyChanged();
        return;
    }
    if (affect != adAffectCurrent)
        detail::failArguments(recordsetSource());
    if (d->pos < 0 || d->pos >= d->size())
        detail::failNoCurrentRow();
    if (d->isDeletedAt(d->pos))
        detail::failRowDeleted();
    d->store->markDeleted(d->rowAt(d->pos));
    d->store->notifyChanged();
}

void Recordset::moveFirst()
{
    checkOpen(d->store);
    d->pos = d->live(0, +1);
}

void Recordset::moveLast()
{
    checkOpen(d->store);
    d->pos = d->live(d->size() - 1, -1);
}

// The step from the last row to the end is allowed and a further one fails. Before the first row
// pos is -1, so the step leads to the first live row.
void Recordset::moveNext()
{
    checkOpen(d->store);
    if (d->pos >= d->size())
        detail::failNoCurrentRow();
    d->pos = d->live(d->pos + 1, +1);
}

void Recordset::movePrevious()
{
    checkOpen(d->store);
    if (d->pos < 0)
        detail::failNoCurrentRow();
    d->pos = d->live(d->pos - 1, -1);
}

void Recordset::move(qint64 count)
{
    checkOpen(d->store);
    if (count == 0)
        return;
    const int dir = count > 0 ? +1 : -1;
    // With no live rows both eof() and bof() are true, so a move fails in either direction.
    if ((dir > 0 && eof()) || (dir < 0 && bof()))
        detail::failNoCurrentRow();
    const qint64 n = d->size();
    qint64 steps = count > 0 ? count : -count;
    qint64 k = d->pos;
    // Without deletions the target is plain arithmetic. Otherwise each step looks for the next
    // live row: with row 1 of five deleted, move(2) from 0 goes by 2 to 3. Running off an end
    // stops there without an error.
    if (d->store->liveCount == n) {
        k += count;
    } else {
        while (steps > 0) {
            k = d->live(k + dir, dir);
            if (k < 0 || k >= n)
                break;
            --steps;
        }
    }
    d->pos = k < 0 ? -1 : (k >= n ? n : k);
}

bool Recordset::eof() const
{
    checkOpen(d->store);
    return d->pos >= d->size() || d->store->liveCount == 0;
}

bool Recordset::bof() const
{
    checkOpen(d->store);
    return d->pos < 0 || d->store->liveCount == 0;
}

qint64 Recordset::recordCount() const
{
    checkOpen(d->store);
    return d->store->liveCount;
}

qint64 Recordset::absolutePosition() const
{
    checkOpen(d->store);
    constexpr qint64 posUnknown = -1, posBof = -2, posEof = -3;
    if (d->store->liveCount == 0)
        return posUnknown;
    if (d->pos < 0)
        return posBof;
    if (d->pos >= d->size())
        return posEof;
    if (d->isDeletedAt(d->pos))
        return posUnknown;
    if (d->store->liveCount == d->size())
        return d->pos + 1;
    // Deleted rows do not count, so with row 1 of five deleted, sequence position 3 is the third
    // record. Finding that out takes a walk from the start.
    qint64 p = 0;
    for (qint64 k = 0; k <= d->pos; ++k)
        if (!d->isDeletedAt(k))
            ++p;
    return p;
}

void Recordset::setAbsolutePosition(qint64 position)
{
    checkOpen(d->store);
    if (position < 1 || position > d->store->liveCount)
        detail::failArguments(recordsetSource());
    // Undoes absolutePosition(): with row 1 of five deleted, record 3 is grid row 2, at sequence
    // position 3.
    d->pos = d->visibleToSequence(position - 1);
}

// Shares the store, so edits, additions and deletions show in both, while the clone starts at the
// first live row in the natural order, without the sort or the listeners. A clone can be more
// restricted than its source but not less: one of a read-only recordset is read-only too.
std::shared_ptr<Recordset> Recordset::clone(LockType lockType) const
{
    checkOpen(d->store);
    std::shared_ptr<Recordset> c = create();
    Impl& cd = *c->d;
    cd.store = d->store;
    cd.store->cursors.push_back(c.get());
    cd.columns = d->columns;
    cd.readOnly = d->readOnly || lockType == adLockReadOnly;
    cd.cursorType = d->cursorType;
    cd.lockType = cd.readOnly ? adLockReadOnly : d->lockType;
    cd.cursorLocation = d->cursorLocation;
    cd.maxRecords = d->maxRecords;
    cd.pos = cd.live(0, +1);
    return c;
}

QString Recordset::sort() const
{
    return d->sort;
}

namespace {

// "Name ASC, [Other Name] DESC": a name with blanks must be in brackets.
std::vector<SortKey> parseSort(const QString& spec, const Fields& fields)
{
    std::vector<SortKey> keys;
    const QStringList items = spec.split(u',');
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            detail::failArguments(recordsetSource());
        QString name, rest;
        if (item.startsWith(u'[')) {
            const qsizetype close = item.indexOf(u']');
            if (close < 0)
                detail::failArguments(recordsetSource());
            // For "[Other Name] DESC" close is 11, so ten characters are taken from index 1 and
            // DESC is left as the rest.
            name = item.mid(1, close - 1);
            rest = item.mid(close + 1).trimmed();
        } else {
            const qsizetype blank = item.indexOf(u' ');
            name = blank < 0 ? item : item.left(blank);
            rest = blank < 0 ? QString() : item.mid(blank + 1).trimmed();
        }
        bool descending = false;
        if (rest.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (!rest.isEmpty() && rest.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
            detail::failArguments(recordsetSource());
        const int column = fields.indexOf(name);
        if (column < 0)
            detail::failItemNotFound(recordsetSource());
        keys.push_back({column, descending});
    }
    return keys;
}

} // namespace

void Recordset::setSort(const QString& sortSpec)
{
    checkOpen(d->store);
    const QString spec = sortSpec.trimmed();
    applySort(spec.isEmpty() ? std::vector<SortKey>() : parseSort(spec, m_fields), spec);
}

void Recordset::setSort(int column, Qt::SortOrder order)
{
    checkOpen(d->store);
    if (column < 0 || column >= m_fields.count())
        detail::failItemNotFound(recordsetSource());
    const bool descending = order == Qt::DescendingOrder;
    // Goes by column number, so no name has to be looked up; the text is there for sort() to
    // return.
    applySort({SortKey{column, descending}},
              QStringLiteral("[%1] %2").arg(d->columns[column].name, descending ? QLatin1String("DESC") : QLatin1String("ASC")));
}

void Recordset::applySort(const std::vector<SortKey>& keys, const QString& spec)
{
    if (keys.empty()) {
        d->order.clear();
    } else {
        // Gets the rows without their deleted flags, so the order cannot leave deleted rows out;
        // live() passes over them.
        d->order = sortedOrder(d->store->rows, keys);
    }
    d->sort = spec;
    d->visibleValid = false;
    d->pos = d->live(0, +1);
    d->notify();
}

void Recordset::save(const QString& path, PersistFormat) const
{
    checkOpen(d->store);
    if (QFileInfo::exists(path))
        detail::fail(err::FileExists, QStringLiteral("File already exists."), recordsetSource());
    persist::write(path, d->store->columns, d->store->rows, &d->store->deleted);
}

qint64 Recordset::maxRecords() const
{
    return d->maxRecords;
}

// 0 sets no limit. open() passes the number to the engine's query, so it has to be set before
// opening and does not cut rows read from a file.
void Recordset::setMaxRecords(qint64 n)
{
    if (d->store)
        detail::failOpen(recordsetSource());
    if (n < 0)
        detail::failArguments(recordsetSource());
    d->maxRecords = n;
}

CursorLocation Recordset::cursorLocation() const
{
    return d->cursorLocation;
}

void Recordset::setCursorLocation(CursorLocation location)
{
    if (d->store)
        detail::failOpen(recordsetSource());
    if (location != adUseClient && location != adUseServer)
        detail::failArguments(recordsetSource());
    d->cursorLocation = location;
}

CursorType Recordset::cursorType() const
{
    return d->cursorType;
}

LockType Recordset::lockType() const
{
    return d->lockType;
}

qint64 Recordset::visibleRowCount() const
{
    return d->store ? d->store->liveCount : 0;
}

core::Variant Recordset::valueAt(qint64 row, int column) const
{
    checkOpen(d->store);
    if (row < 0 || row >= d->store->liveCount || column < 0 || column >= d->columns.size())
        detail::failArguments(recordsetSource());
    // From grid row to sequence position to store row; the cursor is not moved.
    return d->store->rows.value(d->rowAt(d->visibleToSequence(row)), column);
}

void Recordset::setValueAt(qint64 row, int column, const core::Variant& v)
{
    checkOpen(d->store);
    if (row < 0 || row >= d->store->liveCount || column < 0 || column >= d->columns.size())
        detail::failArguments(recordsetSource());
    if (d->readOnly)
        detail::failReadOnly();
    // Moves the cursor to the row and leaves it there, because Field::setValue() writes to the
    // current row. Coercion and notification are then the same as for a write through the cursor.
    d->pos = d->visibleToSequence(row);
    Field(this, column).setValue(v);
}

int Recordset::addListener(std::function<void()> onChange)
{
    // Numbers are not given out again, so a late removeListener() does not hit a newer listener.
    const int id = d->nextListener++;
    d->listeners.emplace(id, std::move(onChange));
    return id;
}

void Recordset::removeListener(int id)
{
    d->listeners.erase(id);
}

} // namespace ado
