#pragma once

#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"

#include <QString>

// The in-memory query: disconnected recordsets and clause texts that the
// builder window edits and the SQL builders read. Lives in the shared module,
// once per user-interface thread.
struct QueryModelState {
    ado::RecordsetPtr rsWhere;
    ado::RecordsetPtr rsGroupBy;
    ado::RecordsetPtr rsOrderBy;
    ado::RecordsetPtr rsCalcFields;
    ado::RecordsetPtr rsAlias;            // outlives the builder window
    ado::RecordsetPtr rsJoins;
    ado::RecordsetPtr rsJoinTable;
    ado::RecordsetPtr rsJoinTablesUsed;
    ado::RecordsetPtr rsCriteriaClone;
    ado::RecordsetPtr rsCriteriaCursor;
    ado::RecordsetPtr rsHaving;

    QString sSelectClause;
    QString sFromClause;
    QString sWhereClause;
    QString sGroupByClause;
    QString sHavingClause;
    QString sOrderByClause;
    QString sCurrentSQL;
};
