#pragma once

#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

// A builder window without widgets on the host's fixed tables: the load has
// fetched the fields and made the first statement, as on the Build Query tab.
class BuildQueryTab : public ::testing::Test {
protected:
    void SetUp() override { resetKel(); }
    void TearDown() override
    {
        window.reset();
        resetKel();
    }

    // Opens the window on tables of the database behind connectionString.
    frmKelPresenter& open(const QString& connectionString, const QStringList& tables)
    {
        KelGlobalDeclarations& k = kel();
        EXPECT_TRUE(OpenDatabaseConnection(connectionString, 0, 0, QString(), QString()).isEmpty());
        k.sRunTimeControlCaption = QStringLiteral("Sales queries");
        k.bAllowTableSelection = false;
        k.bAllowValueSearch = true;
        k.bAllowGroupByOption = true;
        k.bAllowOrderByOption = true;
        k.bAllowFieldSelection = true;
        if (k.sDateFormat.isEmpty())
            k.sDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
        k.colTables = std::make_unique<core::Collection>();
        for (const QString& t : tables)
            k.colTables->add(t);
        window = std::make_unique<frmKelPresenter>(view);
        window->Form_Load();
        return *window;
    }
    frmKelPresenter& openSample(const QStringList& tables)
    {
        return open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QStringLiteral(TESSERA_SAMPLE_DB),
                    tables);
    }

    // Adds a row with the given cells; the others stay unwritten.
    static void addRow(const ado::RecordsetPtr& rs, const QList<QPair<QString, core::Variant>>& cells)
    {
        rs->addNew();
        for (const auto& [name, value] : cells)
            rs->setValue(name, value);
        rs->update();
    }

    frmKelState& s() { return window->state(); }
    querymodel::BuilderWindowMembers& m() { return window->members(); }

    // The field list entry at a position, picked as the user picks it.
    void pickField(int index) { s().lstSelectedFields.userClick(index); }
    void pickField(const QString& entry)
    {
        const int index = int(s().lstSelectedFields.items().indexOf(entry));
        ASSERT_GE(index, 0) << entry.toStdString();
        pickField(index);
    }
    void pickOperator(const QString& op)
    {
        const int index = int(s().lstOperands.items().indexOf(op));
        ASSERT_GE(index, 0) << op.toStdString();
        s().lstOperands.userClick(index);
    }
    // A Where criterion as the user enters it: field, operator, values, Add.
    void addCriterion(const QString& field, const QString& op, const QString& value1 = {},
                      const QString& value2 = {}, int andOr = -1)
    {
        pickField(field);
        pickOperator(op);
        if (andOr >= 0)
            s().optAndOr.userSelect(andOr);
        s().cmbAvailableValues1.userSetText(value1);
        s().cmbAvailableValues2.userSetText(value2);
        s().cmdCommit.userClick();
    }
    QStringList whereCells(const QString& column)
    {
        QStringList cells;
        const ado::RecordsetPtr rs = kel().rsWhere;
        if (!rs || rs->recordCount() <= 0)
            return cells;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const core::Variant v = rs->value(column);
            cells << (v.hasValue() ? v.toString() : QStringLiteral("<null>"));
        }
        return cells;
    }

    NoWindow view;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    std::unique_ptr<frmKelPresenter> window;
};
