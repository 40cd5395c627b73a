#pragma once

#include "AdoTypes.h"
#include "Connection.h"
#include "Engine.h"
#include "platform/core/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ado {

class Recordset;
struct RecordStore;   // the rows, shared by a recordset and its clones

// One column of a sort order, by position.
struct SortKey {
    int column;
    bool descending;
};

// A column of a recordset, seen through the recordset's current row.
class Field {
public:
    QString name() const;
    DataType type() const;
    qint64 definedSize() const;
    int attributes() const;

    core::Variant value() const;            // 3021 with no current row; RowDeleted on a deleted row
    void setValue(const core::Variant& v);  // MultipleStepErrors for a text longer than definedSize;
                                            // CannotUpdate on a read-only recordset
    int index() const { return m_index; }

private:
    friend class Recordset;
    friend class Fields;
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}
    Recordset* m_rs;
    int m_index;
};

// The column definitions of a recordset.
class Fields {
public:
    int count() const;                      // also while closed: the columns it was given or opened with
    // Only before Open, on a recordset without a source: 3705 when open,
    // 3367 when a column of that name (letter case ignored) exists already.
    // A closed recordset keeps the columns of its last Open, so that Open
    // alone reopens it with them; the first append after that Close starts a
    // new set of columns instead.
    void append(const QString& name, DataType type, qint64 definedSize = 0,
                int attributes = adFldUnspecified);
    Field item(int index) const;            // 0-based; ItemNotFound outside
    Field item(const QString& name) const;  // letter case ignored; ItemNotFound when missing
    int indexOf(const QString& name) const; // -1 when missing

private:
    friend class Recordset;
    explicit Fields(Recordset* rs) : m_rs(rs) {}
    int indexOfFolded(const QString& folded) const;
    Recordset* m_rs;
};

// A client-side recordset: either made in memory (columns appended, opened
// without a source), or the static read-only result of a statement, or read
// back from a persisted file. Clones share the rows and keep them after the
// recordset they came from is closed.
class Recordset : public std::enable_shared_from_this<Recordset> {
public:
    static std::shared_ptr<Recordset> create();
    ~Recordset();

    Fields& fields() { return m_fields; }
    const Fields& fields() const { return m_fields; }
    Field field(int index) const { return m_fields.item(index); }
    Field field(const QString& name) const { return m_fields.item(name); }
    core::Variant value(const QString& name) const { return field(name).value(); }
    void setValue(const QString& name, const core::Variant& v) { field(name).setValue(v); }
    // Every cell of the current row, one a column, as Field::value gives
    // each: a wide row read in one call. Errors as Field::value.
    Row currentRow() const;
    // The cells of the current row that hold a value (neither Null nor
    // Empty), each with its column, in column order: a wide row of few values
    // read without a Variant for every cell. Errors as Field::value.
    QList<std::pair<int, core::Variant>> currentValues() const;

    // source Empty and no connection: a recordset made in memory from its appended columns.
    // source a text and no connection: a persisted file at that path.
    // source a text and a connection: a statement, run at once into a static recordset.
    void open(const core::Variant& source = {}, const ConnectionPtr& connection = nullptr,
              CursorType cursorType = adOpenUnspecified, LockType lockType = adLockUnspecified,
              int options = adCmdUnspecified);
    void close();                                        // 3704 when closed
    ObjectState state() const;

    // AddNew appends a row and makes it current. Its cells hold Null in
    // columns whose attributes have adFldIsNullable or adFldMayBeNull (not
    // adFldUnspecified), else the empty value of the type: the empty text, 0,
    // False (Null for dates and binary columns). Values are written to the row
    // at once; Update commits nothing more. A deleted row stays current, and
    // its cells fail with RowDeleted, until the cursor moves; moves, counts and
    // positions pass over deleted rows. Errors: 3704 closed, 3021 no current
    // row, CannotUpdate on a read-only recordset.
    void addNew();
    void update();
    void deleteCurrent(AffectEnum affect = adAffectCurrent);

    void moveFirst();
    void moveLast();
    void moveNext();                                     // 3021 at EOF
    void movePrevious();                                 // 3021 at BOF
    void move(qint64 count);
    bool eof() const;
    bool bof() const;

    qint64 recordCount() const;                          // rows not deleted; 3704 when closed
    qint64 absolutePosition() const;                     // 1-based; -1/-2/-3 as the platform (unknown, BOF, EOF)
    void setAbsolutePosition(qint64 position);

    std::shared_ptr<Recordset> clone(LockType lockType = adLockUnspecified) const;

    QString sort() const;
    void setSort(const QString& sortSpec);               // "Name ASC, Other DESC"; "" restores the natural order
    // The order of the column at a position, whatever its name holds (blanks,
    // "]", a name two columns share); ItemNotFound outside the columns. sort()
    // then names the column in brackets, for showing only.
    void setSort(int column, Qt::SortOrder order);

    // Writes the columns and the rows not deleted, in their natural order, in
    // our own format (docs/persisted-recordset.md) whatever the format asked;
    // FileExists when the file exists (the caller deletes an old file first).
    void save(const QString& path, PersistFormat format = adPersistADTG) const;

    qint64 maxRecords() const;
    void setMaxRecords(qint64 n);
    CursorLocation cursorLocation() const;
    void setCursorLocation(CursorLocation location);
    CursorType cursorType() const;
    LockType lockType() const;

    // For item models over the recordset (the grids): rows in the current
    // order, deleted rows left out, and a notice after every change of rows or
    // columns. Returns an id for removeListener. setValueAt makes the row it
    // writes the current row, as a bound grid does. A notice reaches every
    // recordset over the same rows (clones included).
    qint64 visibleRowCount() const;
    core::Variant valueAt(qint64 row, int column) const;
    void setValueAt(qint64 row, int column, const core::Variant& v);
    int addListener(std::function<void()> onChange);
    void removeListener(int id);

private:
    Recordset();
    friend class Field;
    friend class Fields;
    friend class Connection;
    friend struct RecordStore;
    void openRowSet(RowSet&& rows, bool readOnly);   // a statement's or a schema's rows
    void applySort(const std::vector<SortKey>& keys, const QString& spec);
    qint64 currentStoreRow() const;
    struct Impl;
    std::unique_ptr<Impl> d;
    Fields m_fields;
};

using RecordsetPtr = std::shared_ptr<Recordset>;

} // namespace ado
