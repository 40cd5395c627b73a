// Keeping the model in step with the query fields.
#include "querymodel/QueryFieldName.h"
#include "querymodel/QueryModel.h"

#include "platform/core/ErrorInfo.h"

#include <QHash>
#include <functional>

namespace querymodel {

namespace {

QStringList queryFields()
{
    const KelGlobalDeclarations& k = kel();
    return k.colQueryFields ? k.colQueryFields->toStringList() : QStringList();
}

// The table part of a query field: up to and including the first closing
// quote; "" when the item has none, which every text contains.
QString tablePart(const QString& field, const QString& quoteSuffix)
{
    if (quoteSuffix.isEmpty())
        return {};
    const qsizetype p = field.indexOf(quoteSuffix, 0, Qt::CaseSensitive);
    return p < 0 ? QString() : field.left(p + quoteSuffix.size());
}

bool calcFieldSurvives(const QString& calcField, const QStringList& tableParts)
{
    for (const QString& part : tableParts)
        if (calcField.contains(part, Qt::CaseSensitive))
            return true;
    return false;
}

// Walks every row and deletes those the test rejects; a failing row is passed
// over and the walk goes on.
void pruneRows(const ado::RecordsetPtr& rs, const QString& column,
               const std::function<bool(const QString&)>& keep)
{
    if (rowCount(rs) <= 0)
        return;
    try {
        rs->moveFirst();
    } catch (const std::exception&) {
        return;
    }
    for (;;) {
        try {
            if (rs->eof())
                return;
        } catch (const std::exception&) {
            return;
        }
        try {
            if (!keep(rs->value(column).toString()))
                rs->deleteCurrent(ado::adAffectCurrent);
        } catch (const std::exception&) {
        }
        try {
            rs->moveNext();
        } catch (const std::exception&) {
            return;
        }
    }
}

QStringList columnTexts(const ado::RecordsetPtr& rs, const QString& column)
{
    QStringList texts;
    if (rowCount(rs) <= 0)
        return texts;
    try {
        rs->moveFirst();
        while (!rs->eof()) {
            texts << rs->value(column).toString();
            rs->moveNext();
        }
    } catch (const std::exception&) {
    }
    return texts;
}

template <typename F>
void skipFailure(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

void RefreshQueryModel(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    const QStringList fields = queryFields();

    if (!fields.isEmpty()) {
        QStringList tableParts;
        tableParts.reserve(fields.size());
        for (const QString& f : fields)
            tableParts << tablePart(f, k.vQuoteSuffix);

        // Calculated fields first, so that a group row on a calculated field
        // stays exactly as long as the calculated field does.
        pruneRows(k.rsCalcFields, QStringLiteral("CalcField"), [&](const QString& calc) {
            return calcFieldSurvives(calc, tableParts);
        });
        const QStringList keptCalcFields = columnTexts(k.rsCalcFields, QStringLiteral("CalcField"));

        pruneRows(k.rsGroupBy, QStringLiteral("FieldName"), [&](const QString& name) {
            return fields.contains(name, Qt::CaseSensitive)
                || keptCalcFields.contains(name, Qt::CaseSensitive);
        });
        pruneRows(k.rsOrderBy, QStringLiteral("FieldName"), [&](const QString& name) {
            for (const QString& f : fields)
                if (name.contains(f, Qt::CaseSensitive))
                    return true;
            return false;
        });
    }

    skipFailure([&] {
        if (!k.rsWhere)
            k.rsWhere = ado::Recordset::create();
        if (k.rsWhere->fields().count() == 0) {
            // The same column set as every later rebuild gives it.
            appendCriteriaColumns(*k.rsWhere, criteriaColumnNames());
            skipFailure([&] { openModelRecordset(*k.rsWhere); });
        } else if (!fields.isEmpty()) {
            RebuildSQL(w);
        }
    });

    skipFailure([&] { FillQueryFieldList(w); });

    // A row count that cannot be read takes the enabling branch.
    if (rowCount(k.rsWhere) == 0 && k.sFromClause.isEmpty()) {
        w.setLstOperandsEnabled(false);
        w.setCmbAvailableValues1Enabled(false);
        w.setCmbAvailableValues2Enabled(false);
        w.setFraQueryOptionsEnabled(false);
        w.setCmdRunQueryEnabled(false);
        if (k.bAllowValueSearch)
            w.setCmdFieldValuesEnabled(false);
    } else {
        w.setFraQueryOptionsEnabled(true);
        w.setCmdRunQueryEnabled(true);
    }

    w.setOptQueryIndex(0);
}

void RebuildWhereColumns(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    try {
        auto fresh = ado::Recordset::create();
        appendCriteriaColumns(*fresh, criteriaColumnNames());
        openModelRecordset(*fresh);

        if (!k.rsWhere)
            return;
        const qint64 rows = k.rsWhere->recordCount();   // fails on a grid never opened
        if (rows > 0) {
            // For every new column, the first old column of exactly its name;
            // the new names are all different, so an old column feeds one new
            // column at most.
            const ado::Fields& oldFields = k.rsWhere->fields();
            QHash<QString, int> oldIndex;
            for (int i = oldFields.count() - 1; i >= 0; --i)
                oldIndex[oldFields.item(i).name()] = i;
            const ado::Fields& newFields = fresh->fields();
            QList<int> carriedTo(oldFields.count(), -1);   // by old column, the new one
            for (int i = 0; i < newFields.count(); ++i) {
                const auto it = oldIndex.constFind(newFields.item(i).name());
                if (it != oldIndex.constEnd())
                    carriedTo[it.value()] = i;
            }

            k.rsWhere->moveFirst();
            while (!k.rsWhere->eof()) {
                fresh->addNew();
                for (const auto& [from, v] : k.rsWhere->currentValues()) {
                    const int to = carriedTo.at(from);
                    if (to >= 0 && !isBlankCell(v))
                        fresh->field(to).setValue(v);
                }
                fresh->update();
                k.rsWhere->moveNext();
            }
        }

        k.rsWhere->close();
        k.rsWhere = fresh->clone(ado::adLockUnspecified);
        fresh->close();
    } catch (const std::exception&) {
        // Ends here; rsWhere keeps its columns and rows until step 4.
    }
}

void FillQueryFieldList(BuilderWindow& w)
{
    const int mode = w.optQueryIndex();
    if (mode != 0 && mode != 2)
        return;
    KelGlobalDeclarations& k = kel();
    w.lstSelectedFieldsClear();
    for (const QString& f : queryFields())
        w.lstSelectedFieldsAddItem(columnPart(f));
    for (const QString& alias : columnTexts(k.rsGroupBy, QStringLiteral("FieldAlias")))
        if (!alias.isEmpty())
            w.lstSelectedFieldsAddItem(alias);
    // A calculated field without an alias (Null or unset) offers nothing to pick.
    if (rowCount(k.rsCalcFields) > 0) {
        try {
            for (k.rsCalcFields->moveFirst(); !k.rsCalcFields->eof(); k.rsCalcFields->moveNext()) {
                const core::Variant alias = k.rsCalcFields->value(QStringLiteral("Alias"));
                if (alias.hasValue())
                    w.lstSelectedFieldsAddItem(alias.toString());
            }
            k.rsCalcFields->moveFirst();
        } catch (const std::exception&) {
        }
    }
}

} // namespace querymodel
