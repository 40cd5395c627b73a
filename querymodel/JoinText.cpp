// The bracketed join chain written after FROM.
#include "querymodel/QueryModel.h"

#include <QList>

namespace querymodel {

namespace {

// One rsJoins row as the chain reads it, by column position.
struct JoinRow {
    enum class Kind { FirstCondition, FurtherCondition };
    Kind kind = Kind::FirstCondition;
    QString columns[6];   // TableFrom, Join, TableTo, FieldFrom, Compare, FieldTo
};

// A Null TableTo counts as "AND"; one that cannot be read as the first
// condition of a pair.
JoinRow::Kind kindOf(const core::Variant& tableTo)
{
    if (tableTo.isNull() || tableTo.isEmpty())
        return JoinRow::Kind::FurtherCondition;
    return tableTo.toString() == QLatin1String("AND") ? JoinRow::Kind::FurtherCondition
                                                      : JoinRow::Kind::FirstCondition;
}

QList<JoinRow> readJoins(const ado::RecordsetPtr& rs)
{
    QList<JoinRow> rows;
    if (!rs)
        return rows;
    try {
        rs->moveFirst();
    } catch (const std::exception&) {
        return rows;   // empty, or not open
    }
    try {
        while (!rs->eof()) {
            JoinRow row;
            for (int i = 0; i < 6; ++i) {
                try {
                    const core::Variant v = rs->field(i).value();
                    row.columns[i] = v.toString();
                    if (i == 2)
                        row.kind = kindOf(v);
                } catch (const std::exception&) {
                    // An unreadable column contributes nothing; an unreadable
                    // TableTo leaves the row a first condition.
                }
            }
            rows.append(row);
            rs->moveNext();
        }
    } catch (const std::exception&) {
    }
    return rows;
}

} // namespace

void BuildJoinText(BuilderWindow& w)
{
    KelGlobalDeclarations& k = kel();
    BuilderWindowMembers& m = w.members();
    const QList<JoinRow> rows = readJoins(k.rsJoins);

    QString prefix;
    for (const JoinRow& row : rows)
        if (row.kind == JoinRow::Kind::FirstCondition)
            prefix += QLatin1Char('(');

    QString text = prefix;
    const QChar blank(QLatin1Char(' '));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const JoinRow& row = rows.at(i);
        if (i > 0)
            text += blank;
        if (row.kind == JoinRow::Kind::FirstCondition) {
            for (int c = 0; c < 6; ++c) {
                if (c > 0)
                    text += blank;
                text += row.columns[c];
            }
        } else {
            text += row.columns[2] + blank + row.columns[3] + blank + row.columns[4] + blank
                + row.columns[5];
        }
        // A row closes its pair unless the next row continues it.
        const bool closesPair = i + 1 == rows.size()
            || rows.at(i + 1).kind == JoinRow::Kind::FirstCondition;
        if (closesPair)
            text += QLatin1Char(')');
    }
    m.sJoinText = text;

    if (k.rsJoins) {
        try {
            k.rsJoins->moveFirst();
        } catch (const std::exception&) {
        }
    }

    // A count that cannot be read lets the tabs open.
    const qint64 tables = rowCount(k.rsJoinTable);
    const qint64 used = rowCount(k.rsJoinTablesUsed);
    const bool everyTableJoined = tables < 0 || used < 0 || tables == used;
    w.setTabEnabled(tab::SelectFields, everyTableJoined);
    w.setTabEnabled(tab::BuildQuery, everyTableJoined);
    w.setTabEnabled(tab::QueryResults, everyTableJoined);
}

} // namespace querymodel
