/*
 * Checks how ampersand marks in captions are handled: displayText strips them for plain display,
 * and setCaption passes them on to widgets that read mnemonics and strips them for those that do
 * not.
 */
#include "platform/forms/AccessKeys.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(AccessKeys, DisplayTextDropsMarksAndKeepsDoubledAmpersands)
{
    // In "a&&&b" the first two ampersands make one literal and the third marks b, leaving "a&b"; a
    // lone ampersand at the end is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"&Where", "Where"},
        {"Create a Join from left Table && Field", "Create a Join from left Table & Field"},
        {"&Save ", "Save "},
        {"a&&&b", "a&b"},
        {"trailing&", "trailing"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(forms::displayText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(AccessKeys, CaptionsGoWhereQtReadsThemAsMnemonics)
{
    QWidget window;
    QPushButton button(&window);
    QGroupBox box(&window);
    QLabel plain(&window);
    QLabel withBuddy(&window);
    QLineEdit edit(&window);
    withBuddy.setBuddy(&edit);

    EXPECT_TRUE(forms::setCaption(&button, QStringLiteral("&OK")));
    EXPECT_EQ(button.text(), QStringLiteral("&OK"));
    EXPECT_TRUE(forms::setCaption(&box, QStringLiteral("&Where")));
    EXPECT_EQ(box.title(), QStringLiteral("&Where"));
    // Without a buddy a QLabel shows ampersands literally, so the text must arrive already
    // converted.
    EXPECT_TRUE(forms::setCaption(&plain, QStringLiteral("Table && Field")));
    EXPECT_EQ(plain.text(), QStringLiteral("Table & Field"));
    EXPECT_TRUE(forms::setCaption(&withBuddy, QStringLiteral("&Value")));
    EXPECT_EQ(withBuddy.text(), QStringLiteral("&Value"));
    EXPECT_TRUE(forms::setCaption(&window, QStringLiteral("&Caption")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Caption"));
    // A line edit has no caption to set, so the call reports false.
    EXPECT_FALSE(forms::setCaption(&edit, QStringLiteral("x")));
}

} // namespace
