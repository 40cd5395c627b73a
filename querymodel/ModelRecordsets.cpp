// The model recordsets: their column sets, and how the builder window's load,
// reset and unload create, empty and release them.
#include "querymodel/QueryModel.h"

#include "platform/core/Text.h"

#include "platform/core/ErrorInfo.h"

namespace querymodel {

namespace {

using ado::adBoolean;
using ado::adVarChar;

constexpr int kPlain = ado::adFldUnspecified;
constexpr int kJoinAttributes = ado::adFldIsNullable;

struct ColumnDefinition {
    const char* name;
    ado::DataType type;
    qint64 size;
    int attributes;
};

const ColumnDefinition kGroupByColumns[] = {
    {"FieldName", adVarChar, kModelTextSize, kPlain},
    {"GroupBy", adVarChar, kModelTextSize, kPlain},
    {"FieldAlias", adVarChar, kModelTextSize, kPlain},
    {"OutputYes/No", adVarChar, 3, kPlain},
};
const ColumnDefinition kOrderByColumns[] = {
    {"FieldName", adVarChar, kModelTextSize, kPlain},
    {"OrderBy", adVarChar, kModelTextSize, kPlain},
    {"Field", adVarChar, kModelTextSize, kPlain},
};
const ColumnDefinition kCalcFieldsColumns[] = {
    {"CalcField", adVarChar, kModelTextSize, kPlain},
    {"Alias", adVarChar, kModelTextSize, kPlain},
    {"OutputYes/No", adVarChar, 3, kPlain},
};
const ColumnDefinition kAliasColumns[] = {
    {"FieldName", adVarChar, kModelTextSize, kPlain},
    {"Alias", adVarChar, kModelTextSize, kPlain},
    {"RecordsetType", adVarChar, kModelTextSize, kPlain},
};
const ColumnDefinition kJoinTableColumns[] = {
    {"TableName", adVarChar, kModelTextSize, kPlain},
    {"Visable", adBoolean, 0, kPlain},
};
const ColumnDefinition kJoinPairFieldsColumns[] = {
    {"TableName", adVarChar, kModelTextSize, kPlain},
    {"FieldName", adVarChar, kModelTextSize, kPlain},
    {"Visable", adBoolean, 0, kPlain},
};
const ColumnDefinition kJoinTablesUsedColumns[] = {
    {"TableName", adVarChar, kModelTextSize, kPlain},
    {"Visable", adBoolean, 0, kPlain},
};
const ColumnDefinition kJoinsColumns[] = {
    {"TableFrom", adVarChar, kModelTextSize, kJoinAttributes},
    {"Join", adVarChar, kModelTextSize, kJoinAttributes},
    {"TableTo", adVarChar, kModelTextSize, kJoinAttributes},
    {"FieldFrom", adVarChar, kModelTextSize, kJoinAttributes},
    {"Compare", adVarChar, 2, kJoinAttributes},
    {"FieldTo", adVarChar, kModelTextSize, kJoinAttributes},
};

template <std::size_t N>
QStringList namesOf(const ColumnDefinition (&columns)[N])
{
    QStringList names;
    for (const ColumnDefinition& c : columns)
        names.append(QString::fromLatin1(c.name));
    return names;
}

template <std::size_t N>
ado::RecordsetPtr makeOpen(const ColumnDefinition (&columns)[N], ado::RecordsetPtr rs = nullptr)
{
    if (!rs)
        rs = ado::Recordset::create();
    for (const ColumnDefinition& c : columns)
        rs->fields().append(QString::fromLatin1(c.name), c.type, c.size, c.attributes);
    openModelRecordset(*rs);
    return rs;
}

// Closing what is already closed, or absent, is no failure at unload.
void closeAndRelease(ado::RecordsetPtr& rs)
{
    if (rs) {
        try {
            if (rs->state() == ado::adStateOpen)
                rs->close();
        } catch (const std::exception&) {
        }
    }
    rs.reset();
}

const char* const kOperatorTokens[] = {
    "=", ">", "<", ">=", "<=", "<>", "LIKE", "NOT LIKE", "IS NULL", "IS NOT NULL", "BETWEEN",
};

} // namespace

QStringList modelColumnNames(const QString& recordset)
{
    const std::pair<const char*, QStringList> sets[] = {
        {"rsGroupBy", namesOf(kGroupByColumns)},
        {"rsOrderBy", namesOf(kOrderByColumns)},
        {"rsCalcFields", namesOf(kCalcFieldsColumns)},
        {"rsAlias", namesOf(kAliasColumns)},
        {"rsJoinTable", namesOf(kJoinTableColumns)},
        {"rsJoinPairFields", namesOf(kJoinPairFieldsColumns)},
        {"rsJoinTablesUsed", namesOf(kJoinTablesUsedColumns)},
        {"rsJoins", namesOf(kJoinsColumns)},
    };
    for (const auto& [name, columns] : sets)
        if (recordset == QLatin1String(name))
            return columns;
    return {};
}

void openModelRecordset(ado::Recordset& rs)
{
    rs.open(core::Variant(), nullptr, ado::adOpenUnspecified, ado::adLockUnspecified,
            ado::adCmdUnspecified);
}

void appendCriteriaColumn(ado::Recordset& rs, const QString& name)
{
    rs.fields().append(name, adVarChar, kCriteriaCellSize, kCriteriaAttributes);
}

void appendCriteriaColumns(ado::Recordset& rs, const QStringList& names)
{
    for (const QString& name : names) {
        try {
            appendCriteriaColumn(rs, name);
        } catch (const core::RuntimeError&) {
            // A repeated name, or one the recordset refuses: no column of
            // its own, and the others follow.
        }
    }
}

ado::RecordsetPtr createCriteriaRecordset(const QStringList& names)
{
    auto rs = ado::Recordset::create();
    for (const QString& name : names) {
        try {
            appendCriteriaColumn(*rs, name);
        } catch (const core::RuntimeError& e) {
            if (e.number() != ado::err::ObjectAlreadyInCollection)
                throw;
        }
    }
    return rs;
}

QStringList criteriaColumnNames()
{
    KelGlobalDeclarations& k = kel();
    QStringList names;
    if (k.colQueryFields)
        names = k.colQueryFields->toStringList();
    auto walk = [&names](const ado::RecordsetPtr& rs, const QString& column, bool skipBlank) {
        if (rowCount(rs) <= 0)
            return;
        try {
            rs->moveFirst();
            while (!rs->eof()) {
                const core::Variant v = rs->value(column);
                if (!(skipBlank && core::trim(v.toString()).isEmpty()))
                    names << v.toString();
                rs->moveNext();
            }
        } catch (const std::exception&) {
        }
    };
    // A calculated field without an alias has no column, at the first
    // creation and at every rebuild alike.
    walk(k.rsGroupBy, QStringLiteral("FieldAlias"), true);
    walk(k.rsCalcFields, QStringLiteral("Alias"), true);
    if (rowCount(k.rsCalcFields) > 0) {
        try {
            k.rsCalcFields->moveFirst();
        } catch (const std::exception&) {
        }
    }
    return names;
}

void deleteAllRows(const ado::RecordsetPtr& rs)
{
    if (rs->recordCount() <= 0)
        return;
    rs->moveFirst();
    while (!rs->eof()) {
        rs->deleteCurrent(ado::adAffectCurrent);
        rs->moveNext();
    }
}

qint64 rowCount(const ado::RecordsetPtr& rs)
{
    if (!rs)
        return -1;
    try {
        return rs->recordCount();
    } catch (const std::exception&) {
        return -1;
    }
}

QString textOf(const ado::RecordsetPtr& rs, const QString& column)
{
    if (!rs)
        return {};
    try {
        return rs->value(column).toString();
    } catch (const std::exception&) {
        return {};
    }
}

bool containsAggregateOpening(const QString& text)
{
    // One rule for the whole model: the criteria copies and the SELECT,
    // GROUP BY and ORDER BY builders must agree on what is an aggregate, or
    // a calculated field written sum(...) lands in HAVING and in GROUP BY at
    // once. The whole-name test also keeps CHECKSUM(...) out.
    return IsAggregate(text);
}

void LoadQueryModel(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    if (!m.colOperators) {
        m.colOperators = std::make_unique<core::Collection>();
        for (const char* token : kOperatorTokens)
            m.colOperators->add(QString::fromLatin1(token));
    }

    k.rsGroupBy = makeOpen(kGroupByColumns);
    k.rsOrderBy = makeOpen(kOrderByColumns);
    k.rsCalcFields = makeOpen(kCalcFieldsColumns);
    if (!k.rsAlias)
        k.rsAlias = makeOpen(kAliasColumns);
    else if (k.rsAlias->fields().count() == 0)
        makeOpen(kAliasColumns, k.rsAlias);
    k.rsJoinTable = makeOpen(kJoinTableColumns);
    m.rsJoinPairFields = makeOpen(kJoinPairFieldsColumns);
    k.rsJoinTablesUsed = makeOpen(kJoinTablesUsedColumns);
    k.rsJoins = makeOpen(kJoinsColumns);

    // Without columns until the query fields are known; the others until a
    // builder first uses them.
    k.rsWhere = ado::Recordset::create();
    k.rsCriteriaClone = ado::Recordset::create();
    k.rsHaving = ado::Recordset::create();
}

QList<core::ErrorInfo> ResetQueryModel(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    // Each recordset is emptied on its own: one that cannot be emptied must
    // not leave the later ones full, or aliases could outlive the criteria,
    // groups and calculated fields that name them, or the other way round.
    QList<core::ErrorInfo> failures;
    for (const ado::RecordsetPtr& rs : {k.rsAlias, k.rsWhere, k.rsGroupBy, k.rsOrderBy, k.rsCalcFields}) {
        try {
            if (rs && rs->state() == ado::adStateOpen)
                deleteAllRows(rs);
        } catch (const core::RuntimeError& e) {
            failures.append(e.info());
        } catch (const std::exception& e) {
            failures.append(core::ErrorInfo{core::err::InvalidProcedureCall, QString::fromUtf8(e.what()), QString()});
        }
    }
    try {
        if (k.rsHaving && k.rsHaving->state() == ado::adStateOpen)
            k.rsHaving->close();
    } catch (const std::exception&) {
    }
    return failures;
}

void UnloadQueryModel(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    closeAndRelease(m.rsJoinPairFields);
    closeAndRelease(k.rsJoinTable);
    closeAndRelease(k.rsJoinTablesUsed);
    closeAndRelease(k.rsCalcFields);
    closeAndRelease(k.rsGroupBy);
    closeAndRelease(k.rsHaving);
    closeAndRelease(k.rsOrderBy);
    closeAndRelease(k.rsJoins);
    closeAndRelease(k.rsWhere);
    closeAndRelease(k.rsCriteriaCursor);
    closeAndRelease(k.rsCriteriaClone);

    k.colQueryFields.reset();
    k.colOutputFields.reset();
    k.colTables.reset();

    k.sFromClause.clear();
    k.sSelectClause.clear();
    k.sWhereClause.clear();
    k.sGroupByClause.clear();
    k.sOrderByClause.clear();
    k.sHavingClause.clear();
    k.sCurrentSQL.clear();

    m = BuilderWindowMembers();
}

} // namespace querymodel
