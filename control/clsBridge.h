#pragma once

#include "platform/ado/Recordset.h"

#include <QObject>
#include <QString>

// The event bridge: the builder window cannot reach the control that showed
// it, so it reports here, and every control attached to the bridge raises
// its own public event with the same values. One instance per user-interface
// thread (sharedBridge()). Events carry the bridge's own stored copies by
// reference: a handler that assigns to an argument changes the bridge's
// copy, never the reporter's variable. Everything happens synchronously.
class clsBridge : public QObject {
    Q_OBJECT

public:
    clsBridge();
    ~clsBridge() override;

    // The reporters' side. The bridge copies what it keeps, so the
    // arguments are only read.
    void PassSQLandResultRecordset(qint32 QueryErrorNumber, const QString& QueryError, const QString& sSQL,
                                   const ado::RecordsetPtr& rsQuery, const ado::RecordsetPtr& WhereRS,
                                   const ado::RecordsetPtr& HavingRS);
    void PassSavedQueryName(const QString& QueryName);
    void PassDeleteQueryName(const QString& QueryName);
    void PassViewName(const QString& vwName, const QString& vwAction);
    void CloseOrv(const QString& sLoadQueryError);
    void RaiseExportToExcel();

signals:
    void QueryComplete(qint32& QueryErrorNumber, QString& QueryError, QString& SQL,
                       ado::RecordsetPtr& QueryResults, ado::RecordsetPtr& WhereValues,
                       ado::RecordsetPtr& HavingValues);
    void SaveQuery(QString& QueryName);
    void DeleteQuery(QString& QueryName);
    void OrvClosed(QString& QueryLoadError);
    void UserViewCreated(QString& ViewName, QString& Action);
    void ExportToExcel();

private:
    QString sBridgeSQL;
    QString sBridgeQueryName;
    QString sBridgeViewName;
    QString sBridgeViewAction;
    ado::RecordsetPtr rsBridgeResults;
    ado::RecordsetPtr rsBridgeWhere;
    ado::RecordsetPtr rsBridgeHaving;
    QString sBridgeError;
    qint32 lBridgeErrorNumber = 0;
    QString sBridgeLoadError;
};

// The calling thread's bridge (kel().oclsBridge), created on first use.
clsBridge& sharedBridge();
