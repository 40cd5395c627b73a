#pragma once

#include "platform/ado/Recordset.h"

#include <QMetaType>

// Recordsets cross the automation boundary inside QVariants (the results of
// QueryExecuted); hosts and the library name the type alike.
Q_DECLARE_METATYPE(ado::RecordsetPtr)
