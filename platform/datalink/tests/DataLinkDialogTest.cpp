/*
 * Drives the real connection dialog through its widgets and checks the strings it composes, the
 * boxes its test button raises and the access keys of its labels. Message boxes are caught by a
 * recorder, so their texts can be compared. The last test goes through promptNew(), whose modal
 * loop is answered by a timer queued beforehand.
 */
#include "platform/datalink/DataLink.h"
#include "platform/datalink/DataLinkDialog.h"

#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using datalink::DataLinkDialog;

TEST(DataLinkDialog, ComposesADatabaseFileStringThatConnects)
{
    SqliteFile db("CREATE TABLE T (A INTEGER);");
    MsgBoxRecorder boxes;
    DataLinkDialog dialog;
    dialog.show();
    dialog.kindBox()->setCurrentIndex(DataLinkDialog::Access);
    // With the file field still empty there is nothing to test, so the button must be off until
    // the path is typed.
    EXPECT_FALSE(dialog.testButton()->isEnabled());
    QTest::keyClicks(dialog.fileEdit(), db.path());
    ASSERT_TRUE(dialog.testButton()->isEnabled());
    QTest::mouseClick(dialog.testButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "Test connection succeeded.");

    const QString cs = dialog.connectionString();
    EXPECT_EQ(cs, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db.path());
    // The composed string is also opened outside the dialog, which shows that the data layer
    // accepts it as it stands.
    auto connection = ado::Connection::create();
    connection->open(cs);
    EXPECT_EQ(connection->state(), ado::adStateOpen);
}

TEST(DataLinkDialog, FailedTestSaysSoWithoutThePassword)
{
    MsgBoxRecorder boxes;
    DataLinkDialog dialog;
    dialog.kindBox()->setCurrentIndex(DataLinkDialog::SqlServer);
    // The top-level name "invalid" is reserved and never resolves, so the connection fails on
    // every machine.
    dialog.serverEdit()->setText("nohost.invalid");
    dialog.databaseEdit()->setText("Sales");
    dialog.userEdit()->setText("sa");
    // The ";" makes the password need braces, which the exact string at the end checks.
    dialog.passwordEdit()->setText("pa;ss");
    EXPECT_FALSE(dialog.testConnection());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].prompt.startsWith("Test connection failed."));
    EXPECT_FALSE(boxes.boxes[0].prompt.contains("pa;ss"));
    // A ";" in a value cannot add a key.
    EXPECT_EQ(dialog.connectionString(),
              "Provider=SQLOLEDB;Data Source=nohost.invalid;Initial Catalog=Sales;User ID=sa;Password={pa;ss}");
}

TEST(DataLinkDialog, WorkbookForm)
{
    DataLinkDialog dialog;
    dialog.kindBox()->setCurrentIndex(DataLinkDialog::Excel);
    dialog.fileEdit()->setText("/data/book.xlsx");
    EXPECT_EQ(dialog.connectionString(), "Driver={Microsoft Excel Driver (*.xls)};DBQ=/data/book.xlsx");
    // Without a file the driver prefix must vanish as well, not remain as half a string.
    dialog.fileEdit()->clear();
    EXPECT_EQ(dialog.connectionString(), "");
}

TEST(DataLinkDialog, EveryLabelUnderlinesItsKeyAndTheKeyReachesItsField)
{
    DataLinkDialog dialog;
    dialog.show();
    // Focus is only given to widgets of the active window, so the checks of focusWidget() below
    // would fail before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // A label without a buddy would show its "&" as typed.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().contains(u'&'))
            EXPECT_TRUE(label->buddy()) << label->text().toStdString();
    }
    struct Case {
        DataLinkDialog::Kind kind;
        Qt::Key key;
        QWidget* field;
    };
    const Case cases[] = {
        {DataLinkDialog::Access, Qt::Key_F, dialog.fileEdit()},
        {DataLinkDialog::Excel, Qt::Key_F, dialog.fileEdit()},
        {DataLinkDialog::SqlServer, Qt::Key_S, dialog.serverEdit()},
        {DataLinkDialog::SqlServer, Qt::Key_P, dialog.passwordEdit()},
        {DataLinkDialog::Access, Qt::Key_K, dialog.kindBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // The kind comes first because a label on the hidden page does not react to its key: Alt+S
        // needs the server page in front.
        dialog.kindBox()->setCurrentIndex(c.kind);
        dialog.testButton()->setFocus();
        QTest::keyClick(&dialog, c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.field);
    }
}

// The real dialog, run modally by promptNew and answered by keys.
std::optional<QString> answerDialog(bool confirm, const QString& path)
{
    // This must be queued before promptNew(), which blocks in its own event loop; the timer fires
    // inside that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<DataLinkDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->fileEdit()->setText(path);
        // Return presses the dialog's default button and Escape rejects it.
        QTest::keyClick(dialog, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
    return datalink::promptNew();
}

TEST(DataLinkDialog, PromptReturnsTheStringOrNothingWhenCancelled)
{
    // A path was filled in here too, yet cancelling drops it.
    EXPECT_EQ(answerDialog(false, "/tmp/x.db"), std::nullopt);
    EXPECT_EQ(answerDialog(true, "/tmp/x.db"), QString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/x.db"));
    // Confirming an empty field is an answer: the optional holds "" and is not nullopt.
    EXPECT_EQ(answerDialog(true, ""), QString(""));
}

} // namespace
