#pragma once
// The shared module set up for a showing of the builder window, and the
// window taken down after a test so the next one starts from nothing.

#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace windowfixture {

// A fresh module on the database, with the given tables to pick and tables,
// joins and fields all open to the user. Call under ASSERT_NO_FATAL_FAILURE.
inline void prepare(const QString& connection, const QString& caption, std::initializer_list<const char*> tables)
{
    resetKel();
    KelGlobalDeclarations& k = kel();
    ASSERT_TRUE(OpenDatabaseConnection(connection, 0, 0, QString(), QString()).isEmpty());
    k.sRunTimeControlCaption = caption;
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    k.colTables = std::make_unique<core::Collection>();
    for (const char* t : tables)
        k.colTables->add(QString::fromLatin1(t), QString::fromLatin1(t));
}

// Unloads a loaded window without its save prompt, lets Qt delete it and
// clears the module.
inline void unloadWindow()
{
    if (frmKel::current() && frmKel::current()->isLoaded()) {
        kel().bSkipSavePrompt = true;
        frmKel::unloadCurrent();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetKel();
}

} // namespace windowfixture
