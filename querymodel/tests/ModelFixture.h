#pragma once

#include "FakeBuilderWindow.h"
#include "querymodel/QueryModel.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// A fresh shared module with the model as the builder window's load leaves
// it, a plain window, and helpers to fill and read the model recordsets.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        kel().vQuotePrefix = "[";
        kel().vQuoteSuffix = "]";
        querymodel::LoadQueryModel(w);
    }
    void TearDown() override { resetKel(); }

    static void setCollection(std::unique_ptr<core::Collection>& col, const QStringList& items)
    {
        col = std::make_unique<core::Collection>();
        for (const QString& item : items)
            col->add(item);
    }
    static void setQueryFields(const QStringList& fields) { setCollection(kel().colQueryFields, fields); }
    static void setTables(const QStringList& tables) { setCollection(kel().colTables, tables); }

    // Adds a row; a cell given as core::Variant::null() is written as Null,
    // cells not given stay unwritten.
    static void addRow(const ado::RecordsetPtr& rs,
                       std::initializer_list<std::pair<const char*, core::Variant>> cells)
    {
        rs->addNew();
        for (const auto& [name, value] : cells)
            rs->setValue(QString::fromUtf8(name), value);
        rs->update();
    }

    static QStringList columnNames(const ado::RecordsetPtr& rs)
    {
        QStringList names;
        for (int i = 0; i < rs->fields().count(); ++i)
            names << rs->fields().item(i).name();
        return names;
    }

    // Every row, from the first, as the texts of one column ("<null>" for Null).
    static QStringList column(const ado::RecordsetPtr& rs, const QString& name)
    {
        QStringList texts;
        if (rs->recordCount() <= 0)
            return texts;
        rs->moveFirst();
        while (!rs->eof()) {
            const core::Variant v = rs->value(name);
            texts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rs->moveNext();
        }
        return texts;
    }

    FakeBuilderWindow w;
};
