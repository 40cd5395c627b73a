#include "control/clsBridge.h"

#include "control/KelGlobalDeclarations.h"

namespace {

ado::RecordsetPtr unopenedRecordset()
{
    try {
        return ado::Recordset::create();
    } catch (...) {
        return nullptr;
    }
}

void closeQuietly(const ado::RecordsetPtr& rs)
{
    if (!rs)
        return;
    try {
        rs->close();
    } catch (...) {
    }
}

} // namespace

clsBridge::clsBridge() = default;

clsBridge::~clsBridge()
{
    closeQuietly(rsBridgeResults);
    closeQuietly(rsBridgeWhere);
    closeQuietly(rsBridgeHaving);
}

void clsBridge::PassSQLandResultRecordset(qint32 QueryErrorNumber, const QString& QueryError, const QString& sSQL,
                                          const ado::RecordsetPtr& rsQuery, const ado::RecordsetPtr&,
                                          const ado::RecordsetPtr&)
{
    // The recordsets held before are let go unclosed: a host may still hold
    // the earlier clone.
    rsBridgeResults = unopenedRecordset();
    rsBridgeWhere = unopenedRecordset();
    rsBridgeHaving = unopenedRecordset();
    sBridgeSQL = sSQL;
    sBridgeError = QueryError;
    lBridgeErrorNumber = QueryErrorNumber;
    // A results recordset that is missing or not open leaves the unopened
    // one in place: the host gets a closed recordset, never a null one.
    try {
        if (rsQuery && rsQuery->state() == ado::adStateOpen)
            rsBridgeResults = rsQuery->clone(ado::adLockUnspecified);
    } catch (...) {
    }
    // The criteria recordsets are accepted and not passed on: the event
    // carries the fresh unopened ones.
    emit QueryComplete(lBridgeErrorNumber, sBridgeError, sBridgeSQL, rsBridgeResults, rsBridgeWhere,
                       rsBridgeHaving);
}

void clsBridge::PassSavedQueryName(const QString& QueryName)
{
    sBridgeQueryName = QueryName;
    emit SaveQuery(sBridgeQueryName);
}

void clsBridge::PassDeleteQueryName(const QString& QueryName)
{
    sBridgeQueryName = QueryName;
    emit DeleteQuery(sBridgeQueryName);
}

void clsBridge::PassViewName(const QString& vwName, const QString& vwAction)
{
    sBridgeViewName = vwName;
    sBridgeViewAction = vwAction;
    emit UserViewCreated(sBridgeViewName, sBridgeViewAction);
}

void clsBridge::CloseOrv(const QString& sLoadQueryError)
{
    sBridgeLoadError = sLoadQueryError;
    emit OrvClosed(sBridgeLoadError);
}

void clsBridge::RaiseExportToExcel()
{
    emit ExportToExcel();
}

clsBridge& sharedBridge()
{
    KelGlobalDeclarations& k = kel();
    if (!k.oclsBridge)
        k.oclsBridge = std::make_shared<clsBridge>();
    return *k.oclsBridge;
}
