#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>

// Tells the data type number of one column, through a private connection
// opened for the one question. 0 means the probe failed.
class clsFieldType {
public:
    qint32 FieldType(const ado::ConnectionPtr& Connection, const QString& TableName, const QString& FieldName);

private:
    ado::RecordsetPtr rsProbe;
    ado::ConnectionPtr oProbeConnection;
};
