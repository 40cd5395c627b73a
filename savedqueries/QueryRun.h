#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "querymodel/KeywordColouring.h"

#include <QString>

// The run of the statement in the SQL window and what it reports, without
// the window: the builder's run button calls these in its order.
namespace savedqueries {

// The dark green of "Query Successful" and the red of "SQL Syntax Error :".
constexpr qint64 kSuccessColour = 0x004000;
constexpr qint64 kErrorColour = 255;

// Opens rs, a new recordset, on the statement as a run does: at most
// maxRecords rows when that is above 0, client-side, static, read-only.
// Throws the data layer's error.
void openQueryResults(ado::Recordset& rs, const QString& sql, const ado::ConnectionPtr& connection,
                      qint64 maxRecords);

// The errors that mean the shared connection is not there to run on: an
// object closed (3704), a connection not open (3709), or one asked for while
// it was still connecting (3705).
bool isConnectionFailure(qint64 number);

// The text of the box a connection failure shows: the connection string with
// every password value shown empty.
QString connectionFailureMessage(const QString& connectionString);

// The results panel's text after a run, with its colour runs.
struct OutcomeText {
    QString text;
    querymodel::KeywordColouring colouring;
};
OutcomeText successText(qint64 recordCount);
OutcomeText syntaxErrorText(const QString& description);

// Orders the rows by the field at position column (0-based), ascending or
// descending, whatever its name holds; throws the data layer's error when
// the recordset cannot be sorted (closed, no such column).
void sortByPosition(ado::Recordset& rs, int column, bool descending);

} // namespace savedqueries
