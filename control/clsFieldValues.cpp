/*
 * Runs one sorted DISTINCT query on the shared active connection and copies its only column into a
 * collection returned by value. The recordset and the three parts of the query are members that
 * each call rewrites, while bMoreValues tells the caller afterwards whether the list was cut
 * short.
 */
#include "control/clsFieldValues.h"

#include "control/Identifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"

namespace {
QString LoadResString(int id)
{
    return resourceText(id);
}
} // namespace

core::Collection clsFieldValues::colFieldValues(const QString& TableName, const QString& FieldName)
{
    KelGlobalDeclarations& g = kel();
    core::Collection result;
    bMoreValues = false;
    try {
        rsValues = ado::Recordset::create();
        const QString field = identifiers::safeReference(FieldName, g.vQuotePrefix, g.vQuoteSuffix);
        sSelectPart = QStringLiteral("SELECT DISTINCT ") + field;
        sFromPart = QStringLiteral(" FROM ") + identifiers::safeReference(TableName, g.vQuotePrefix, g.vQuoteSuffix);
        // With DISTINCT, standard SQL sorts only by what is selected, so both parts use the same
        // field text.
        sOrderPart = QStringLiteral(" ORDER BY ") + field + QStringLiteral(" ASC");
        // Called ahead of the open, which reads g.oActiveConnection; the return value is not
        // needed here.
        g.activeConnection();
        rsValues->setMaxRecords(kMaxValues + 1);   // one more tells that there were more
        rsValues->open(sSelectPart + sFromPart + sOrderPart, g.oActiveConnection, ado::adOpenStatic,
                       ado::adLockReadOnly, -1);
        bMoreValues = false;
        while (!rsValues->eof()) {
            // With 32768 distinct values the first 32767 are added and the next one only sets the
            // flag; with exactly 32767 the loop ends at eof and the flag stays false.
            if (result.count() == kMaxValues) {
                bMoreValues = true;
                break;
            }
            result.add(rsValues->field(0).value());
            rsValues->moveNext();
        }
        rsValues->close();
    } catch (const core::RuntimeError& e) {
        if (e.number() == ado::err::StatementRejected)
            core::msgBox(LoadResString(163) + QStringLiteral("\r\n") + LoadResString(164), core::vbCritical | core::vbOKOnly,
                         QString());
        else
            core::msgBox(e.description(), core::vbExclamation | core::vbOKOnly, LoadResString(165));
    }
    return result;
}
