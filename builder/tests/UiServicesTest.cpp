/*
 * Checks both implementations of the dialog services through the global uiServices() accessor. The
 * first test runs the scripted double, which takes its answers in order and records each request.
 * The second runs the Qt services, which are in place again once a double has been destroyed. Both
 * change global state, so they put back what they set.
 */
#include "builder/UiServices.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/tests/MsgBoxRecorder.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(UiServices, TheRecordingDoublePlaysItsScriptAndKeepsWhatItWasAsked)
{
    resetKel();
    RecordingUiServices ui;
    EXPECT_EQ(&uiServices(), &ui);
    // The lambda doesn't run here but when the first dialog is shown, so sCriteriaText becomes "=
    // 10" during showDialog.
    ui.answerOk([] { kel().sCriteriaText = QStringLiteral("= 10"); });
    ui.answerCancel();
    ui.answerOk({}, QStringLiteral("/tmp/q.orv"));
    EXPECT_TRUE(uiServices().showDialog(EditingDialog::CriteriaBuilder, nullptr));
    EXPECT_EQ(kel().sCriteriaText, "= 10");
    EXPECT_FALSE(uiServices().showDialog(EditingDialog::FieldOrder, nullptr));
    FileDialogRequest save;
    save.kind = FileDialogRequest::Save;
    save.dialogTitle = QStringLiteral("Save Query");
    save.filter = QStringLiteral("orv(*.orv)|*.orv");
    save.flags = 2;
    EXPECT_EQ(uiServices().showFileDialog(save, nullptr), QStringLiteral("/tmp/q.orv"));
    // Three answers were queued and this is the fourth request, so the script is empty and the box
    // counts as cancelled. The request is still recorded.
    EXPECT_FALSE(uiServices().inputBox(QStringLiteral("Name"), QStringLiteral("Create View"), QString(), nullptr));
    ASSERT_EQ(ui.requests.size(), 4);
    EXPECT_EQ(ui.requests[1].dialog, EditingDialog::FieldOrder);
    EXPECT_EQ(ui.requests[2].file.dialogTitle, "Save Query");
    EXPECT_EQ(ui.requests[3].title, "Create View");

    // Message boxes still go to the runtime's box.
    MsgBoxRecorder boxes;
    boxes.answer = core::vbNo;
    EXPECT_EQ(uiServices().msgBox(QStringLiteral("Sure ?"), core::vbYesNo, QStringLiteral("T")), core::vbNo);
    EXPECT_EQ(boxes.boxes.size(), 1);
    resetKel();
}

TEST(UiServices, TheQtServicesShowWhatIsRegisteredAndCancelTheRest)
{
    {
        // Installed and destroyed at once: its destructor must hand the services back to the Qt
        // ones checked below.
        RecordingUiServices inner;
    }
    UiServices& qt = uiServices();
    EXPECT_EQ(dynamic_cast<QtUiServices*>(&qt) != nullptr, true);
    EXPECT_FALSE(qt.showFileDialog(FileDialogRequest{}, nullptr));
    // The input box is a QInputDialog, and its Cancel answers nothing.
    QString shownTitle;
    // Set before the call, because inputBox blocks until the box closes. If no input box appears,
    // shownTitle stays empty and the title check fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            shownTitle = box->windowTitle();
            box->reject();
        }
    });
    EXPECT_FALSE(qt.inputBox(QStringLiteral("Name"), QStringLiteral("Create View"), QString(), nullptr));
    EXPECT_EQ(shownTitle, "Create View");
    int shown = 0;
    // Returning false looks the same as a cancelled dialog, so the counter is what proves that the
    // registered function ran.
    QtUiServices::registerDialog(EditingDialog::TableJoinTypes, [&](QWidget*) {
        ++shown;
        return false;
    });
    EXPECT_FALSE(qt.showDialog(EditingDialog::TableJoinTypes, nullptr));
    EXPECT_EQ(shown, 1);
    // The registered lambda refers to the local counter, so it must be replaced before the test
    // ends.
    QtUiServices::registerDialog(EditingDialog::TableJoinTypes, {});
}

} // namespace
