#pragma once

#include "Engine.h"

#include <vector>

namespace ado {

class Recordset;

// How a column takes the values written to it.
struct ColumnRule {
    enum class Kind : unsigned char { Text, Integer, Double, Boolean, Date, Other };
    Kind kind = Kind::Other;
    qint64 maxLength = 0;          // text columns: 0 for no limit
    qint64 minValue = 0;           // integer columns
    qint64 maxValue = 0;
    bool exact = false;            // decimal columns keep a Decimal as it is
    core::Variant unset;           // what a cell holds before anything is written to it
};

ColumnRule columnRule(const ColumnInfo& column);

// The rows behind a recordset and its clones. Rows are never taken out while
// the store lives: a deleted row keeps its place, marked, so that positions of
// every cursor over the store stay valid and a clone sees the deletion.
struct RecordStore {
    QList<ColumnInfo> columns;
    std::vector<ColumnRule> rules;
    RowTable rows;
    std::vector<unsigned char> deleted;    // one flag per row
    qint64 liveCount = 0;
    quint64 version = 0;                   // changes whenever a row is added or deleted
    std::vector<Recordset*> cursors;       // every open recordset over these rows

    RecordStore(QList<ColumnInfo> cols, RowTable&& rowsIn);

    qint64 size() const { return qint64(rows.size()); }
    qint64 append();                       // a row of unset cells; its index
    void markDeleted(qint64 row);
    void notifyRowAppended(qint64 row);    // cursors in a sort order take the row at their end
    void notifyChanged();                  // every cursor's listeners
};

} // namespace ado
