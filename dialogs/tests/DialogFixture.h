/*
 * Prepares the shared query model for dialog tests and gives them short ways to fill and read its
 * recordsets. SetUp() runs the base fixture first and then sets its own values in kel(), so the
 * base can't overwrite them. The add functions append rows there, and a calculated row or an
 * aliased group row brings its alias row along, which keeps the recordsets in step. Message boxes
 * are answered by the recorder the fixture holds.
 */
#pragma once

#include "QtPrint.h"
#include "control/KelGlobalDeclarations.h"
#include "control/tests/MsgBoxRecorder.h"
#include "querymodel/tests/ModelFixture.h"

#include <QStringList>

// The model as the builder window's load leaves it, a recorder answering
// the message boxes, and the run-time caption the boxes carry as title.
class DialogFixture : public ModelFixture {
protected:
    static inline const QString kCaption = QStringLiteral("BrennicDevelopment Tessera V1.2");

    void SetUp() override
    {
        ModelFixture::SetUp();
        kel().sRunTimeControlCaption = kCaption;
        kel().sDatabaseProvider = QStringLiteral("MS Access");
    }

    // The alias row is keyed by the grouped expression, not by the field: "[T].[A]" with
    // "SUM([T].[A])" and "Total" adds an rsAlias row of "SUM([T].[A])", "Total" and "rsGroupBy".
    // An empty alias adds none.
    static void addGroupRow(const QString& fieldName, const QString& groupBy, const QString& fieldAlias,
                            const QString& output = QStringLiteral("YES"))
    {
        addRow(kel().rsGroupBy, {{"FieldName", fieldName}, {"GroupBy", groupBy}, {"FieldAlias", fieldAlias},
                                 {"OutputYes/No", output}});
        if (!fieldAlias.isEmpty())
            addAliasRow(groupBy, fieldAlias, QStringLiteral("rsGroupBy"));
    }
    static void addOrderRow(const QString& fieldName, const QString& orderBy)
    {
        addRow(kel().rsOrderBy, {{"FieldName", fieldName}, {"OrderBy", orderBy}});
    }
    static void addCalcRow(const QString& expression, const QString& alias,
                           const QString& output = QStringLiteral("YES"))
    {
        addRow(kel().rsCalcFields, {{"CalcField", expression}, {"Alias", alias}, {"OutputYes/No", output}});
        addAliasRow(expression, alias, QStringLiteral("rsCalcFields"));
    }
    static void addAliasRow(const QString& expression, const QString& alias, const QString& type)
    {
        addRow(kel().rsAlias, {{"FieldName", expression}, {"Alias", alias}, {"RecordsetType", type}});
    }

    // Every row of a recordset as its cells joined by "|", in column order.
    static QStringList rows(const ado::RecordsetPtr& rs)
    {
        QStringList out;
        if (!rs || rs->recordCount() <= 0)
            return out;
        // Walks the recordset's own cursor and leaves it on the first row, so a position the
        // caller had is lost.
        rs->moveFirst();
        while (!rs->eof()) {
            QStringList cells;
            for (int c = 0; c < rs->fields().count(); ++c) {
                const core::Variant v = rs->field(c).value();
                // Null prints as "<null>", so a test can tell it from an empty cell.
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            out << cells.join(u'|');
            rs->moveNext();
        }
        rs->moveFirst();
        return out;
    }

    MsgBoxRecorder boxes;
};
