/*
 * Gives the clause tests a common starting state and short helpers for filling and reading the
 * model. Set-up resets the shared module, applies the host's properties, loads the model into a
 * fake window and marks one table as selected. The helpers write directly to the module's
 * recordsets and collections, bypassing the commits, so a test can create states that no single
 * commit produces. The readers turn recordsets into lists of text for comparison.
 */
#pragma once

#include "FakeBuilderWindow.h"
#include "querymodel/QueryModel.h"

#include <gtest/gtest.h>

#include <QStringList>

// A loaded builder window over a fresh shared module, and short ways to put
// rows into the model as the commits and dialogs leave them.
class SelectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        kel().sRunTimeControlCaption = QStringLiteral("Query Builder");
        kel().bAllowFieldSelection = true;   // the property's default
        querymodel::LoadQueryModel(w);
        // Without a selected table the SELECT builder would return an empty text when the host
        // allows table selection.
        w.tablesSelected = 1;
    }

    // Appends one row, pairing columns and values by position. A null value, or a values list
    // shorter than the columns, leaves the cell unwritten; an empty but non-null text is written.
    static void addRow(const ado::RecordsetPtr& rs, const QStringList& columns,
                       const QStringList& values)
    {
        rs->addNew();
        for (int i = 0; i < columns.size(); ++i) {
            if (!values.value(i).isNull())
                rs->setValue(columns[i], values[i]);
        }
        rs->update();
    }

    // A null QString leaves the column unwritten.
    static void groupRow(const QString& fieldName, const QString& groupBy, const QString& alias,
                         const QString& output)
    {
        addRow(kel().rsGroupBy, {"FieldName", "GroupBy", "FieldAlias", "OutputYes/No"},
               {fieldName, groupBy, alias, output});
    }
    // Stores the field together with its alias row, so the two tables agree. A test that needs a
    // conflicting alias adds it separately.
    static void calcField(const QString& expression, const QString& alias, const QString& output)
    {
        addRow(kel().rsCalcFields, {"CalcField", "Alias", "OutputYes/No"}, {expression, alias, output});
        addRow(kel().rsAlias, {"FieldName", "Alias", "RecordsetType"}, {expression, alias, "rsCalcFields"});
    }
    static void aliasRow(const QString& expression, const QString& alias, const QString& type)
    {
        addRow(kel().rsAlias, {"FieldName", "Alias", "RecordsetType"}, {expression, alias, type});
    }
    static void orderRow(const QString& fieldName, const QString& orderBy)
    {
        addRow(kel().rsOrderBy, {"FieldName", "OrderBy"}, {fieldName, orderBy});
    }
    // Replaces the whole collection, so a second call does not add to the first.
    static void queryFields(const QStringList& fields)
    {
        kel().colQueryFields = std::make_unique<core::Collection>();
        for (const QString& f : fields)
            kel().colQueryFields->add(f);
    }
    static void outputFields(const QStringList& fields)
    {
        kel().colOutputFields = std::make_unique<core::Collection>();
        for (const QString& f : fields)
            kel().colOutputFields->add(f);
    }

    // Every row of a recordset, its columns' texts joined by "|".
    static QStringList rows(const ado::RecordsetPtr& rs, const QStringList& columns)
    {
        QStringList out;
        // Returns before moveFirst, which needs at least one row.
        if (querymodel::rowCount(rs) <= 0)
            return out;
        rs->moveFirst();
        while (!rs->eof()) {
            QStringList cells;
            for (const QString& c : columns)
                cells << rs->value(c).toString();
            // Unwritten cells become empty text, so a row with two blank columns reads "|". The
            // walk leaves the cursor past the last row.
            out << cells.join('|');
            rs->moveNext();
        }
        return out;
    }
    static QStringList groupRows()
    {
        return rows(kel().rsGroupBy, {"FieldName", "GroupBy", "FieldAlias", "OutputYes/No"});
    }
    static QStringList aliasRows()
    {
        return rows(kel().rsAlias, {"FieldName", "Alias", "RecordsetType"});
    }
    static QStringList orderRows() { return rows(kel().rsOrderBy, {"FieldName", "OrderBy"}); }

    FakeBuilderWindow w;
};

// Failures show texts, not code units.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Has to be in the same namespace as the Qt type, the global one, for gtest to find it by argument
// lookup.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{\"" << l.join("\", \"").toStdString() << "\"}";
}
