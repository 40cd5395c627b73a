// The full rebuild: every clause rewritten from the model, in a fixed order,
// and the statement assembled.
#include "querymodel/QueryModel.h"

#include <functional>

namespace querymodel {

namespace {

// A failing step never stops the later ones: the statement is always
// assembled and the SQL window always shown again.
void step(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

void RebuildSQL(BuilderWindow& w)
{
    auto& k = kel();
    step([&] { RebuildWhereColumns(w); });

    // A grid that cannot be read (closed, never given columns) says nothing:
    // the clauses it would give are empty, never those of an earlier grid.
    const qint64 criteriaRows = rowCount(k.rsWhere);
    if (criteriaRows <= 0) {
        step([&] { k.sWhereClause.clear(); });
        step([&] { w.members().mixedOrLines = {}; });
    } else {
        step([&] { ExpandOrCriterion(w); });
        step([&] { BuildWhereCriteriaCopy(w); });
    }

    // HAVING is written whenever the grid has conditions, grouped or not, as
    // the criterion commit writes it: a condition on an aggregate calculated
    // field belongs there even without group rows, and must not vanish here
    // after the commit has shown it.
    if (rowCount(k.rsGroupBy) <= 0)
        step([&] { k.sGroupByClause.clear(); });
    if (criteriaRows <= 0)
        step([&] { k.sHavingClause.clear(); });
    else
        step([&] { BuildHavingCriteriaCopy(w); });

    step([&] { BuildSelectClause(w); });
    step([&] { BuildFromClause(w); });

    if (rowCount(k.rsOrderBy) <= 0)
        step([&] { k.sOrderByClause.clear(); });
    else
        step([&] { BuildOrderByClause(w); });

    step([&] { w.setTxtSQLVisible(false); });
    step([&] { AssembleSQLStatement(w); });
    step([&] { w.setTxtSQLVisible(true); });
}

} // namespace querymodel
