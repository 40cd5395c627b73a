// The keyword colours as they show on a real rich text control.
#include "platform/forms/RichTextBox.h"
#include "querymodel/KeywordColouring.h"

#include <gtest/gtest.h>

namespace colour = querymodel::sqlcolour;

// Paints a statement on the control and compares it character by character with the calculated
// colours. The checks by keyword after the loop use fixed colours, so they would also catch an
// error shared by both sides of that comparison.
TEST(KeywordColouringWindow, StatementShowsItsKeywordColoursOnTheRichTextBox)
{
    forms::RichTextBox box;
    box.resize(400, 200);
    box.show();
    const QString sql = QStringLiteral(
        "SELECT [T].[A] AS X, SUM([T].[B]) AS S\r\n"
        "FROM ([T] INNER JOIN [U] ON [T].[A] = [U].[A])\r\n"
        "WHERE ([T].[A] LIKE 'a%') OR ([T].[A] BETWEEN 1 AND 5)\r\n"
        "ORDER BY [T].[A] DESC");
    box.setText(sql);
    // Calculated from the text the control gives back, so the spans count the characters that it
    // really holds.
    const querymodel::KeywordColouring colouring = querymodel::computeKeywordColouring(box.text());
    querymodel::applyColouring(box, colouring);

    const QList<qint64> expected = querymodel::paintedColours(colouring, int(sql.size()));
    for (int i = 0; i < sql.size(); ++i) {
        // Line breaks are not compared, but they still take up positions, which keeps later
        // indexes in step.
        if (sql.at(i) == QLatin1Char('\r') || sql.at(i) == QLatin1Char('\n'))
            continue;
        ASSERT_EQ(box.colorAt(i), expected[i]) << "character " << i << " '"
                                               << QString(sql.at(i)).toStdString() << "'";
    }
    EXPECT_EQ(box.colorAt(sql.indexOf("SELECT")), colour::blue);
    EXPECT_EQ(box.colorAt(sql.indexOf("INNER")), colour::purple);
    // The run starts at the blank before SUM, so that blank has the colour as well.
    EXPECT_EQ(box.colorAt(sql.indexOf("SUM") - 1), colour::darkOrange);
    EXPECT_EQ(box.colorAt(sql.indexOf("LIKE")), colour::grey);
    EXPECT_EQ(box.colorAt(sql.indexOf("DESC")), colour::darkRed);
    EXPECT_EQ(box.colorAt(sql.indexOf("[U]")), colour::black);

    EXPECT_EQ(box.text(), sql);   // colouring never changes the text
    // The caret ends at the start of the last run with nothing selected.
    EXPECT_EQ(box.selStart(), colouring.selStart);
    EXPECT_EQ(box.selLength(), 0);
}
