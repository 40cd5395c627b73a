/*
 * Drives two dialogs through simulated clicks and typing on their public widgets, then reads the
 * outcome back from those widgets, the dialog result and the globals in modGlobalVar. Each dialog
 * is built without a parent, so no main window is needed, though a QApplication must exist first.
 * The globals outlive the dialogs, so the fixture resets them after each test to keep one test's
 * choice out of the next.
 */
#include "frmNewUseConnection.h"
#include "frmOpenQuery.h"
#include "modGlobalVar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

class DialogsTest : public ::testing::Test {
protected:
    // Runs after a test even when its expectations failed, so a failure doesn't spread to later
    // tests.
    void TearDown() override
    {
        modGlobalVar::bNewConnection = false;
        modGlobalVar::iQueryOpenOption = 0;
        modGlobalVar::sOpenQueryName.clear();
    }
};

TEST_F(DialogsTest, TheConnectionDialogStartsOnTheExistingConnection)
{
    frmNewUseConnection d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" DB Connection"));
    EXPECT_EQ(d.fraOptions->title(), QStringLiteral("Options"));
    EXPECT_EQ(d.optConnection[0]->text(), QStringLiteral("&Existing Connection"));
    EXPECT_EQ(d.optConnection[1]->text(), QStringLiteral("&New Connection"));
    EXPECT_EQ(d.cmdQueryOK->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(d.optConnection[0]->isChecked());
    // The mask joins both hints, so either one being set fails the check.
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST_F(DialogsTest, TheConnectionOptionsSetTheNewConnectionFlag)
{
    frmNewUseConnection d(nullptr);
    d.show();
    QTest::mouseClick(d.optConnection[1], Qt::LeftButton);
    EXPECT_TRUE(modGlobalVar::bNewConnection);
    QTest::mouseClick(d.optConnection[0], Qt::LeftButton);
    EXPECT_FALSE(modGlobalVar::bNewConnection);
    // Leaves the flag true before OK is pressed, so the last expectation shows that accepting
    // keeps the choice.
    QTest::mouseClick(d.optConnection[1], Qt::LeftButton);
    QTest::mouseClick(d.cmdQueryOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(modGlobalVar::bNewConnection);
}

TEST_F(DialogsTest, TheOpenQueryDialogStartsWithOKDisabled)
{
    frmOpenQuery d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Query-Options"));
    EXPECT_EQ(d.optQueryOpen[0]->text(), QStringLiteral("&Query Name"));
    EXPECT_EQ(d.optQueryOpen[1]->text(), QStringLiteral("&Locate Query"));
    EXPECT_TRUE(d.optQueryOpen[0]->isChecked());
    EXPECT_TRUE(d.txtQueryName->isEnabled());
    EXPECT_TRUE(d.txtQueryName->text().isEmpty());
    EXPECT_FALSE(d.cmdQueryOK->isEnabled());
}

// Each step: what is done, then the state of OK, the text and the option value.
struct OpenStep {
    enum Action { Type, Clear, Option0, Option1 } action;
    bool okEnabled;
    const char* text;
    qint16 option;
};

TEST_F(DialogsTest, TheOpenQueryOptionsAndTheTextDriveOK)
{
    frmOpenQuery d(nullptr);
    d.show();
    // The rows run in order on one dialog, so each starts from the state the row before it left.
    const OpenStep steps[] = {
        {OpenStep::Type, true, "q.orv", 0},
        {OpenStep::Clear, false, "", 0},
        {OpenStep::Type, true, "q.orv", 0},
        {OpenStep::Option1, true, "", 1},       // the text is emptied, OK stays on
        {OpenStep::Type, true, "q.orv", 1},     // the box stays enabled
        {OpenStep::Option0, false, "q.orv", 0}, // OK off even with a text
        {OpenStep::Clear, false, "", 0},
    };
    for (const OpenStep& s : steps) {
        switch (s.action) {
        // Typing inserts at the caret and replaces nothing: had Option1 not emptied the box, the
        // next Type would give "q.orvq.orv" and fail the text check.
        case OpenStep::Type: QTest::keyClicks(d.txtQueryName, QStringLiteral("q.orv")); break;
        case OpenStep::Clear: d.txtQueryName->clear(); break;
        case OpenStep::Option0: QTest::mouseClick(d.optQueryOpen[0], Qt::LeftButton); break;
        case OpenStep::Option1: QTest::mouseClick(d.optQueryOpen[1], Qt::LeftButton); break;
        }
        // The pointer difference is the row's index, 0 to 6, and is added to any failure reported
        // below it in this pass.
        SCOPED_TRACE(int(&s - steps));
        EXPECT_EQ(d.cmdQueryOK->isEnabled(), s.okEnabled);
        EXPECT_EQ(d.txtQueryName->text(), QString::fromLatin1(s.text));
        EXPECT_TRUE(d.txtQueryName->isEnabled());
        EXPECT_EQ(modGlobalVar::iQueryOpenOption, s.option);
    }
}

TEST_F(DialogsTest, OKHandsOverThePathOnlyForTheFirstOption)
{
    {
        frmOpenQuery d(nullptr);
        d.show();
        QTest::keyClicks(d.txtQueryName, QStringLiteral("/data/sales.orv"));
        QTest::mouseClick(d.cmdQueryOK, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(modGlobalVar::sOpenQueryName, QStringLiteral("/data/sales.orv"));
    }
    {
        // TearDown has not run between the two blocks, so sOpenQueryName still holds
        // "/data/sales.orv" here. The empty value expected below therefore shows that OK overwrote
        // it.
        frmOpenQuery d(nullptr);
        d.show();
        QTest::mouseClick(d.optQueryOpen[1], Qt::LeftButton);
        QTest::keyClicks(d.txtQueryName, QStringLiteral("/data/other.orv"));
        QTest::mouseClick(d.cmdQueryOK, Qt::LeftButton);
        EXPECT_EQ(modGlobalVar::sOpenQueryName, QString());
        EXPECT_EQ(modGlobalVar::iQueryOpenOption, 1);
    }
}

TEST_F(DialogsTest, TheCloseBoxRejectsBothDialogs)
{
    frmNewUseConnection a(nullptr);
    // exec() blocks, so the close is queued first and fires once the dialog's own event loop runs.
    QTimer::singleShot(0, &a, [&a] { a.close(); });
    EXPECT_EQ(a.exec(), QDialog::Rejected);
    frmOpenQuery b(nullptr);
    QTimer::singleShot(0, &b, [&b] { b.close(); });
    EXPECT_EQ(b.exec(), QDialog::Rejected);
}
