/*
 * Opens a query's recordset, sorts it, and turns the result of a run into text for the user. The
 * functions keep no state between calls. Success and error texts both pass through outcome(),
 * which puts the colours on, while a connection failure gets a plain message built from resource
 * strings.
 */
#include "savedqueries/QueryRun.h"

#include "control/ResourceStrings.h"
#include "platform/ado/ConnectionString.h"

namespace savedqueries {

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
const QString kSuccessHead = QStringLiteral("Query Successful");
const QString kErrorHead = QStringLiteral("SQL Syntax Error :");

// The whole text black, then the head in its colour; the caret at the start
// with nothing selected, in black.
OutcomeText outcome(const QString& head, const QString& text, qint64 headColour)
{
    OutcomeText o;
    o.text = text;
    // Order matters: the head's span follows the black one that covers it. Both start at 0, so
    // text has to begin with head. For a success the coloured part is the 16 characters of "Query
    // Successful".
    o.colouring.spans = {querymodel::ColorSpan{0, int(text.size()), querymodel::sqlcolour::black},
                         querymodel::ColorSpan{0, int(head.size()), headColour}};
    o.colouring.selStart = 0;
    return o;
}
} // namespace

void openQueryResults(ado::Recordset& rs, const QString& sql, const ado::ConnectionPtr& connection,
                      qint64 maxRecords)
{
    // Zero or a negative number leaves the recordset's own limit alone. Limit and cursor location
    // are set before open(), which is when they take effect.
    if (maxRecords > 0)
        rs.setMaxRecords(maxRecords);
    rs.setCursorLocation(ado::adUseClient);
    rs.open(sql, connection, ado::adOpenStatic, ado::adLockReadOnly, -1);
}

bool isConnectionFailure(qint64 number)
{
    return number == 3704 || number == 3705 || number == 3709;
}

QString connectionFailureMessage(const QString& connectionString)
{
    return resourceText(208) + kLineBreak + resourceText(209) + QLatin1Char(' ')
           + ado::ConnectionString::replacePasswords(connectionString, QString());
}

OutcomeText successText(qint64 recordCount)
{
    return outcome(kSuccessHead,
                   kSuccessHead + QStringLiteral(" ... ") + kLineBreak + QString::number(recordCount)
                       + QStringLiteral(" Records Returned"),
                   kSuccessColour);
}

OutcomeText syntaxErrorText(const QString& description)
{
    return outcome(kErrorHead, kErrorHead + kLineBreak + description, kErrorColour);
}

void sortByPosition(ado::Recordset& rs, int column, bool descending)
{
    rs.setSort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace savedqueries
