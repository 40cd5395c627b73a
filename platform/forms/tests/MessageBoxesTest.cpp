/*
 * Drives the real modal box from within its own event loop: a zero timer queued before the
 * blocking call finds the active modal widget, reads what it shows and presses a key, and the call
 * then returns the button that key chose. The last test covers the offscreen case, where no
 * handler gets installed.
 */
#include "platform/forms/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Shows the real box and presses a key in it once it is up.
int answerWith(int style, Qt::Key key, QString* shownText = nullptr, QMessageBox::Icon* shownIcon = nullptr)
{
    // Must be queued before the call below, which blocks until the box is closed; the timer then
    // fires inside that call.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        if (shownText)
            *shownText = box->text();
        if (shownIcon)
            *shownIcon = box->icon();
        QTest::keyClick(box, key);
    });
    return forms::showMessageBox({QStringLiteral("line one\r\nline two"), style, QStringLiteral("Title")});
}

TEST(MessageBoxes, StyleGivesButtonsIconAndDefault)
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    EXPECT_EQ(answerWith(core::vbOKOnly | core::vbCritical, Qt::Key_Return, &text, &icon), core::vbOK);
    EXPECT_EQ(text, "line one\nline two");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(answerWith(core::vbYesNo | core::vbQuestion, Qt::Key_Return), core::vbYes);
    // Return presses the default button, so moving the default to the second button turns the same
    // key from vbYes into vbNo.
    EXPECT_EQ(answerWith(core::vbYesNo | core::vbQuestion | core::vbDefaultButton2, Qt::Key_Return), core::vbNo);
    EXPECT_EQ(answerWith(core::vbYesNoCancel, Qt::Key_Escape), core::vbCancel);
}

TEST(MessageBoxes, AnEmptyTitleStaysEmptyAndIsNotTheApplicationsName)
{
    for (const QString& title : {QString(), QStringLiteral("Value Search")}) {
        QString shown;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            // The window handle carries the title given to the platform window, which need not
            // equal the widget's own; the widget's title is only the fallback.
            shown = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        forms::showMessageBox({QStringLiteral("text"), core::vbOKOnly, title});
        EXPECT_NE(shown, QApplication::applicationName());
        EXPECT_EQ(shown.trimmed(), title);
    }
}

TEST(MessageBoxes, NotInstalledWithoutAScreenOrOverAnotherHandler)
{
    forms::installMessageBoxes();   // offscreen: nothing to install
    EXPECT_FALSE(core::hasMsgBoxHandler());
}

} // namespace
