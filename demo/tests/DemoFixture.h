#pragma once

// The demo's main window as the program makes it, on a private component
// registry: the control is created by its ProgID from the staged package.
// Every modal window that opens is answered by the next planned answer, or
// rejected and recorded as unexpected, so no test waits for a person.
#include "DemoBoxes.h"
#include "frmMain.h"
#include "modGlobalVar.h"

#include <platform/automation/Dispatch.h>
#include <platform/core/MsgBox.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("TESSERA_COMPONENT_REGISTRY", registryPath().toLocal8Bit());
        qputenv("TESSERA_SECRET_KEY_FILE", dir.filePath(QStringLiteral("key/secret.key")).toLocal8Bit());
        previousBoxes = demo::setBoxHandler([this](const demo::Box& b) { boxes.append(b); });
        // The control's own boxes: its questions are answered No.
        previousMsgBox = core::setMsgBoxHandler([this](const core::MsgBoxRequest& r) {
            controlBoxes.append(r);
            const int kind = r.buttons & 0x7;
            return kind == core::vbYesNo || kind == core::vbYesNoCancel ? int(core::vbNo)
                                                                         : core::defaultMsgBoxAnswer(r.buttons);
        });
        modals.setInterval(20);
        QObject::connect(&modals, &QTimer::timeout, [this] { answerModal(); });
        modals.start();
    }

    void TearDown() override
    {
        closeBuilder();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modals.stop();
        demo::setBoxHandler(std::move(previousBoxes));
        core::setMsgBoxHandler(std::move(previousMsgBox));
        modGlobalVar::bNewConnection = false;
        modGlobalVar::iQueryOpenOption = 0;
        modGlobalVar::sOpenQueryName.clear();
    }

    QString registryPath() const { return dir.filePath(QStringLiteral("components.ini")); }

    // The program's start: the window, the control on it, the window shown.
    void start()
    {
        form = std::make_unique<frmMain>();
        ASSERT_TRUE(form->Form_Load());
        form->show();
    }
    automation::Dispatch ctl() const { return form->Tessera1(); }

    // Answers the next modal window with f (which closes it).
    template <typename Dialog>
    void plan(std::function<void(Dialog*)> f)
    {
        planned.append([f](QWidget* w) {
            auto* d = qobject_cast<Dialog*>(w);
            if (!d)
                return false;
            f(d);
            return true;
        });
    }

    // Answers a file dialog with path as a person does: the name typed into
    // its file-name box, which has the focus, then the dialog accepted. The
    // box is written directly: selectFile() leaves a focused box as it was,
    // and the dialog then opens the folder instead of closing.
    static void acceptFile(QFileDialog* d, const QString& path)
    {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        d->setDirectory(QFileInfo(path).absolutePath());
        QApplication::setActiveWindow(d);
        name->setFocus();
        name->setText(QFileInfo(path).fileName());
        QMetaObject::invokeMethod(d, "accept");   // a protected slot
        EXPECT_EQ(d->result(), QDialog::Accepted) << d->windowTitle().toStdString() << " stayed open";
        EXPECT_EQ(d->selectedFiles().join(u'|').toStdString(), path.toStdString()) << d->windowTitle().toStdString();
    }

    static QWidget* builder()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmKel") && w->isVisible())
                return w;
        return nullptr;
    }
    static void closeBuilder()
    {
        if (QWidget* w = builder())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The control's table list, read late-bound.
    QStringList tables() const
    {
        automation::Dispatch list = automation::Dispatch::fromValue(ctl().get(QStringLiteral("OrvTableCollection")));
        QStringList names;
        const qint64 count = list.get(QStringLiteral("CountTableCollection")).toLongLong();
        for (qint64 i = 1; i <= count; ++i)
            names.append(list.call(QStringLiteral("GetTableName"), {QVariant::fromValue(i)}).toString());
        return names;
    }

    QTemporaryDir dir;
    std::unique_ptr<frmMain> form;
    QList<demo::Box> boxes;
    QList<core::MsgBoxRequest> controlBoxes;
    QStringList unexpectedModals;
    QList<std::function<bool(QWidget*)>> planned;

private:
    void answerModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!planned.isEmpty() && planned.takeFirst()(modal))
            return;
        unexpectedModals.append(QString::fromLatin1(modal->metaObject()->className()));
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    }

    QTimer modals;
    demo::BoxHandler previousBoxes;
    core::MsgBoxHandler previousMsgBox;
};
