/*
 * Drives the real about box through Qt's test calls: the keys that close it, its fixed texts and
 * size, the fit of the link lines, and clicks on both links. closesOn queues its key press before
 * the modal loop starts, because showModal returns only after the box has closed. The other tests
 * build the box directly and inspect or click it without a modal loop.
 */
#include "control/frmAbout.h"
#include "platform/shell/ShellExecute.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Shows the box modally and presses a key in it once it is up.
bool closesOn(Qt::Key key)
{
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(qobject_cast<frmAbout*>(box));
        QTest::keyClick(box, key);
    });
    // A fallback that closes the box if the key did nothing, so that a failing test does not wait
    // forever.
    QTimer::singleShot(2000, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    frmAbout::showModal();
    closed = QApplication::activeModalWidget() == nullptr;
    return closed;
}

TEST(AboutBox, EnterAndEscapeCloseIt)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(closesOn(key));
        // closesOn is true after the fallback as well, so only the time tells the two apart: the
        // fallback fires at 2000 ms, past this limit.
        EXPECT_LT(timer.elapsed(), 1500) << "the key did not close the box";
    }
}

TEST(AboutBox, CaptionTitleAndLayout)
{
    frmAbout box;
    EXPECT_EQ(box.windowTitle(), "About Tessera");
    EXPECT_EQ(box.lblTitle->text().split('\n').first(), "Tessera v1.2");
    EXPECT_EQ(box.lblTitle->text().split('\n').last(), "Brennic Development");
    // Twips become pixels at 15 to one: 391 by 182.
    EXPECT_EQ(box.size(), QSize(5865 / 15, 2730 / 15));
    EXPECT_TRUE(box.cmdOK->isDefault());
}

TEST(AboutBox, EveryTextOfTheLinkLinesShowsWhole)
{
    frmAbout box;
    QList<QLabel*> line;
    // 2160 / 15 is 144, the row of the web line; the mail line starts at 162, and the other labels
    // start higher up.
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->y() >= 2160 / 15)
            line.append(label);
    ASSERT_EQ(line.size(), 4);   // two captions, two addresses
    for (QLabel* label : line) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_GE(label->contentsRect().width(), needed) << label->text().toStdString();
        EXPECT_LT(label->geometry().right(), box.cmdOK->x()) << label->text().toStdString();
        for (QLabel* other : line)
            if (other != label && other->y() == label->y())
                EXPECT_FALSE(other->geometry().intersects(label->geometry())) << label->text().toStdString();
    }
}

TEST(AboutBox, LinksGoToTheShellAndAFailureLeavesTheBoxOpen)
{
    QList<QUrl> asked;
    auto previous = shell::setOpenLinkHandler([&](const QUrl& url) {
        asked.append(url);
        return false;   // nothing registered for the scheme
    });
    frmAbout box;
    box.show();
    QTest::mouseClick(box.lblWeb, Qt::LeftButton);
    QTest::mouseClick(box.lblSupport, Qt::LeftButton);
    // Put back before the first ASSERT: a failed one returns at once and would leave a handler
    // that refers to the local list.
    shell::setOpenLinkHandler(std::move(previous));

    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].scheme(), "https");
    EXPECT_EQ(asked[0].host(), frmAbout::webAddress());
    EXPECT_EQ(asked[1].toString(), "mailto:" + frmAbout::supportAddress());
    EXPECT_TRUE(box.isVisible());
}

} // namespace
