/*
 * Checks the box's text, selection and colours in terms of character positions that count CR LF as
 * two, although the document beneath holds a single line break there. Selection and colour calls
 * must therefore agree on the same converted positions.
 */
#include "platform/forms/RichTextBox.h"

#include <gtest/gtest.h>

using forms::RichTextBox;

TEST(RichTextBox, KeepsCrLfInItsTextAndCountsItAsTwoCharacters)
{
    RichTextBox box;
    const QString text = QStringLiteral("SELECT *\r\nFROM [T]\r\n");
    box.setText(text);
    EXPECT_EQ(box.text(), text);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("SELECT *\nFROM [T]\n"));

    // "SELECT *" fills 0 to 7 and CR LF 8 and 9, so FROM starts at 10; in toPlainText() it starts
    // at 9.
    box.setSelStart(10);   // the F of FROM
    box.setSelLength(4);
    EXPECT_EQ(box.selStart(), 10);
    EXPECT_EQ(box.selLength(), 4);
    EXPECT_EQ(box.textCursor().selectedText(), QStringLiteral("FROM"));
}

TEST(RichTextBox, SelColorColoursExactlyTheSelection)
{
    RichTextBox box;
    box.setText(QStringLiteral("ab\r\ncdef"));
    box.setSelStart(0);
    box.setSelLength(8);
    box.setSelColor(0);
    // Positions are a 0, b 1, CR 2, LF 3, c 4, d 5, so two characters colour d and e.
    box.setSelStart(5);   // d
    box.setSelLength(2);
    box.setSelColor(16711680);
    EXPECT_EQ(box.selColor(), 16711680);
    const qint64 expected[] = {0, 0, 0, 0, 0, 16711680, 16711680, 0};
    for (int i = 0; i < 8; ++i) {
        if (i == 2 || i == 3)
            continue;   // the line break has no colour of its own
        EXPECT_EQ(box.colorAt(i), expected[i]) << i;
    }
}

TEST(RichTextBox, SettingSelStartEmptiesTheSelectionAndANewTextDropsTheColours)
{
    RichTextBox box;
    box.setText(QStringLiteral("abc"));
    box.setSelStart(0);
    box.setSelLength(3);
    box.setSelColor(192);
    box.setSelStart(1);
    EXPECT_EQ(box.selLength(), 0);
    box.setText(QStringLiteral("xyz"));
    EXPECT_EQ(box.colorAt(0), RichTextBox::packedRgb(box.palette().color(QPalette::Text)));
}

TEST(RichTextBox, PackedColoursAreRedPlus256GreenPlus65536Blue)
{
    // 192 + 64 * 256 = 16576.
    EXPECT_EQ(RichTextBox::packedRgb(QColor(192, 64, 0)), 16576);
    EXPECT_EQ(RichTextBox::packedRgb(QColor(128, 0, 128)), 8388736);
    EXPECT_EQ(RichTextBox::colourOf(8421504), QColor(128, 128, 128));
}
