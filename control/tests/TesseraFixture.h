#pragma once

#include "MsgBoxRecorder.h"
#include "SqliteFixture.h"
#include "TestHost.h"

#include "builder/UiServices.h"
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/Tessera.h"

#include "platform/datalink/DataLinkDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>


inline const QString kLineBreak = QStringLiteral("\r\n");

// The control connected late-bound, as a host does, on real database files.
class TesseraFixture : public TestHost {
protected:
    void SetUp() override
    {
        TestHost::SetUp();
        resetKel();
        container->initNew();
        // The builder's file dialog answers as a test tells it (cancelled
        // unless told otherwise), so no test waits for a person.
        QtUiServices::registerFileDialog([this](const FileDialogRequest& request, QWidget*) {
            fileDialogRequests.append(request);
            return fileDialogAnswer;
        });
    }
    void TearDown() override
    {
        closeBuilder();
        QtUiServices::registerFileDialog({});
        TestHost::TearDown();
        resetKel();
    }

    static void closeBuilder()
    {
        if (frmKel::current() && frmKel::current()->isLoaded()) {
            kel().bSkipSavePrompt = true;
            frmKel::unloadCurrent();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // OrvMakeConnection with its nine arguments in order; the ones not given
    // are left out.
    void makeConnection(QVariantList args = {}) { ctl.call(QStringLiteral("OrvMakeConnection"), args); }
    Tessera* tessera() const { return qobject_cast<Tessera*>(container->control()); }
    static QStringList tables() { return kel().colTables ? kel().colTables->toStringList() : QStringList(); }
    QStringList eventNames() const
    {
        QStringList names;
        for (const RecordedEvent& e : sink.events)
            names.append(e.name);
        return names;
    }
    // The arguments of the only ConnectionComplete.
    QVariantList connectionComplete() const
    {
        QVariantList found;
        int count = 0;
        for (const RecordedEvent& e : sink.events)
            if (e.name == QLatin1String("ConnectionComplete")) {
                EXPECT_EQ(e.id, 2);
                found = e.args;
                ++count;
            }
        EXPECT_EQ(count, 1);
        return found;
    }

    SqliteFile sales{"CREATE TABLE Orders (Id INTEGER PRIMARY KEY AUTOINCREMENT, Amount REAL);"
                     "CREATE TABLE Customers (Name TEXT);"
                     "CREATE VIEW BigOrders AS SELECT * FROM Orders WHERE Amount > 100;",
                     QStringLiteral("sales.db")};
    SqliteFile stock{"CREATE TABLE Parts (Code TEXT);", QStringLiteral("stock.db")};
    MsgBoxRecorder boxes;
    std::optional<QString> fileDialogAnswer;
    QList<FileDialogRequest> fileDialogRequests;
};


