#pragma once

#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"

#include <QString>

// The distinct values of one column, ascending, for the value search.
// Failures are shown in a message box; the values read before stay.
class clsFieldValues {
public:
    // The value lists of the builder window hold at most this many entries:
    // reading stops there, so a large column neither blocks nor fills memory.
    static constexpr int kMaxValues = 32767;

    core::Collection colFieldValues(const QString& TableName, const QString& FieldName);
    // The last lookup stopped at kMaxValues with values left unread.
    bool bMoreValues = false;

private:
    ado::RecordsetPtr rsValues;
    QString sSelectPart;
    QString sFromPart;
    QString sOrderPart;
};
