#pragma once

#include "control/SettingsCopy.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"
#include "querymodel/QueryModelState.h"

#include <QString>
#include <memory>

class clsBridge;

// The library's shared module: the state every control instance, window and
// lookup of one user-interface thread shares. Reached through kel().
struct KelGlobalDeclarations : SettingsCopy, QueryModelState {
    // The shared connection and what the last connection call stored.
    ado::ConnectionPtr oActiveConnection;
    ado::RecordsetPtr rsSchemaTables;
    QString sConnectionString;
    QString sDatabaseProvider;
    QString vQuotePrefix;
    QString vQuoteSuffix;
    QString sUserName;
    QString sPassword;
    qint64 lConnectTimeout = 0;
    qint64 lCommandTimeout = 0;

    // Launch values set by OrvMakeConnection.
    bool bOpenQuery = false;
    QString sQueryName;
    qint64 lMaxRecords = 0;

    // Table and field lists of the query under construction.
    std::unique_ptr<core::Collection> colTables;
    std::unique_ptr<core::Collection> colQueryFields;
    std::unique_ptr<core::Collection> colOutputFields;

    bool bSkipSavePrompt = false;

    // Hand-over of the editing dialogs: what the builder window gives a
    // dialog before showing it and what the dialog leaves behind.
    QString sEditMode;            // "Where", or the list of the field-order dialog: "Group", "Order", "Calc"
    QString sCriteriaText;        // the keypad's text, in and out
    bool bCriteriaChanged = false;
    QString sEditCalcField;       // "" for a new calculated field, else the expression edited
    QString sEditCalcAlias;
    qint16 iEditCalcShow = 0;     // 1 shown, 0 not
    bool bCalcFieldOK = false;
    QString sStoredCalcField;     // the expression the calculated-field dialog stored last

    // The results of the last run, and the main record of the saved query
    // being read or written; the builder window's unload closes both and its
    // resize looks at the results.
    ado::RecordsetPtr rsQueryResults;
    ado::RecordsetPtr rsSavedQuery;

    // The ODBC details of the export for the older spreadsheet version, set
    // by OrvExcel97ConnectionDetails.
    QString sExcel97Driver;
    QString sExcel97Database;
    QString sExcel97Server;
    QString sExcel97DBQ;
    QString sExcel97UserID;
    QString sExcel97Password;
    QString sExcel97TrustedConnection;
    bool bExcel97DetailsSet = false;

    // The event bridge through which the builder window reports to the
    // controls; created by its first user (sharedBridge()), never released
    // while the thread's module lives.
    std::shared_ptr<clsBridge> oclsBridge;

    // Added to every number looked up in the resource string table; nothing
    // assigns it.
    qint16 iLanguageBase = 0;

    // The shared connection, created unopened by its first user.
    ado::Connection& activeConnection();
};

// The shared module of the calling thread.
KelGlobalDeclarations& kel();
// Starts the calling thread's shared module afresh (tests, between cases).
void resetKel();
