#pragma once

#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"

#include <QString>

// The distinct values of one column, ascending, for the value search.
// Failures are shown in a message box; the values read before stay.
class clsFieldValues {
public:
    core::Collection colFieldValues(const QString& TableName, const QString& FieldName);

private:
    ado::RecordsetPtr rsValues;
    QString sSelectPart;
    QString sFromPart;
    QString sOrderPart;
};
