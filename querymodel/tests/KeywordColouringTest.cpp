/*
 * Checks keyword colouring first as a plain calculation from text to spans, then through
 * ColorSQLKeywords on the fake window. colourMap() flattens the spans to one letter per character,
 * which shows the colour left on top where spans overlap. Other tests compare the spans
 * themselves, because their order decides what is painted over and the last one sets selStart.
 */
#include "FakeBuilderWindow.h"
#include "querymodel/QueryModel.h"

#include <gtest/gtest.h>

using querymodel::ColorSpan;
using querymodel::computeKeywordColouring;
namespace colour = querymodel::sqlcolour;

namespace {

// One letter per character: . black, B blue, G grey, P purple, O dark orange,
// R dark red.
QString colourMap(const QString& text)
{
    // Takes the text length as well, so characters that no span covers still get an entry.
    const QList<qint64> colours =
        querymodel::paintedColours(computeKeywordColouring(text), int(text.size()));
    QString map;
    for (qint64 c : colours) {
        switch (c) {
        case colour::black: map += '.'; break;
        case colour::blue: map += 'B'; break;
        case colour::grey: map += 'G'; break;
        case colour::purple: map += 'P'; break;
        case colour::darkOrange: map += 'O'; break;
        case colour::darkRed: map += 'R'; break;
        // No expected map contains a question mark, so an unlisted colour fails the comparison.
        default: map += '?';
        }
    }
    return map;
}

// Some runs include the blanks around a word: SUM after SELECT is painted as four characters,
// starting at the blank. In the text x AND AND y, two runs of five characters share the middle
// blank, which gives nine blue letters. A FROM inside [FROMDATE] is painted and the real one after
// it stays black.
struct ColourCase {
    const char* name;
    const char* text;
    const char* map;
};

// Each map is written under its text, one letter per character.
const ColourCase kCases[] = {
    {"alias and descending order",
     "SELECT [T].[A] AS X FROM [T] ORDER BY [T].[A] DESC",
     "BBBBBB........BBBB..BBBB.....BBBBBBBB........RRRRR"},
    {"first-occurrence keyword inside a name takes the colour",
     "SELECT [T].[FROMDATE] FROM [T]",
     "BBBBBB......BBBB.............."},
    {"any-case rows match lower case",
     "WHERE ([T].[A] = 'x and y') AND ([T].[Slike] = 1)",
     "BBBBB..............BBBBB...BBBBB.......GGGG......"},
    {"aggregates after a blank, not after a bracket",
     "SELECT SUM([T].[A]) AS S, COUNT([T].[B]) HAVING (SUM([T].[A]) > 1)",
     "BBBBBBOOOO.........BBBB..OOOOOO..........BBBBBB..................."},
    {"join kinds: full outer join stays black",
     "FROM ([A] INNER JOIN [B] ON [A].[x] = [B].[x])  FULL OUTER JOIN [C] ON x RIGHT OUTER JOIN [D]",
     "BBBB......PPPPPPPPPP....BBBB.......................................BBBB..PPPPPPPPPPPPPPPP...."},
    {"DISTINCT, TOP, PERCENT, IS NOT NULL stay black",
     "SELECT DISTINCT TOP 5 PERCENT [T].[A] FROM [T] WHERE ([T].[A] IS NOT NULL)",
     "BBBBBB................................BBBB.....BBBBB......................"},
    {"NOT LIKE paints over LIKE; BETWEEN and its AND",
     "WHERE ([T].[A] NOT LIKE 'a%') OR ([T].[B] BETWEEN 1 AND 5)",
     "BBBBB..........GGGGGGGG......BBBB.........GGGGGGG..BBBBB.."},
    {"ascending and descending items",
     "ORDER BY [T].[A] ASC, [T].[B] DESC",
     "BBBBBBBB........RRRR.........RRRRR"},
    {"overlapping AND matches are all found",
     "x AND AND y",
     ".BBBBBBBBB."},
    {"line breaks count as characters",
     "SELECT *\r\nFROM [T]\r\nGROUP BY [T].[A]\r\nHAVING (COUNT([T].[A]) > 1)",
     "BBBBBB....BBBB......BBBBBBBB..........BBBBBB....................."},
};

} // namespace

TEST(ColorSQLKeywords, ColoursEachKeywordAsItsTableRowSays)
{
    for (const ColourCase& c : kCases) {
        const QString text = QString::fromUtf8(c.text);
        // Stops at a map of the wrong length, since a shifted map would only give misleading
        // colour differences. strlen counts bytes, which equals characters here as the maps are
        // plain ASCII.
        ASSERT_EQ(text.size(), qsizetype(strlen(c.map))) << c.name << ": map out of line";
        EXPECT_EQ(colourMap(text).toStdString(), c.map) << c.name;
    }
}

TEST(ColorSQLKeywords, PaintsBlackFirstThenTheTableInOrderAndLeavesTheCaretAtTheLastRun)
{
    const QString text = QStringLiteral("SELECT [T].[A] FROM [T] WHERE ([T].[A] NOT LIKE 'a%')");
    const querymodel::KeywordColouring c = computeKeywordColouring(text);
    // Spans follow the keyword table, not the text: LIKE at 43 comes before NOT LIKE at 39, which
    // then paints over it. As NOT LIKE is the last run, selStart is 39.
    const QList<ColorSpan> expected = {
        {0, int(text.size()), colour::black},
        {0, 6, colour::blue},     // SELECT
        {15, 4, colour::blue},    // FROM
        {24, 5, colour::blue},    // WHERE
        {43, 4, colour::grey},    // LIKE
        {39, 8, colour::grey},    // NOT LIKE
    };
    EXPECT_EQ(c.spans, expected);
    EXPECT_EQ(c.selStart, 39);
}

TEST(ColorSQLKeywords, EmptyTextColoursNothing)
{
    const querymodel::KeywordColouring c = computeKeywordColouring(QString());
    EXPECT_TRUE(c.spans.isEmpty());
    EXPECT_EQ(c.selStart, 0);
    // A text without a keyword also leaves the caret at 0, although it is not empty.
    EXPECT_EQ(computeKeywordColouring("[T].[A] = 1").selStart, 0);
}

// Calls the function twice on the same text, so a result that depended on anything left over from
// the first call would show.
TEST(ColorSQLKeywords, ColouringIsTheSameEveryTime)
{
    const QString text = QString::fromUtf8(kCases[3].text);
    const auto once = computeKeywordColouring(text);
    const auto twice = computeKeywordColouring(text);
    EXPECT_EQ(once.spans, twice.spans);
    EXPECT_EQ(once.selStart, twice.selStart);
}

// Positions are counted from 1 and must fit a signed 16-bit number, at most 32,767. A keyword that
// starts beyond that is left black, and the search must still come to an end.
TEST(ColorSQLKeywords, MatchesBeyondTheSixteenBitPositionAreNotColouredAndTheSearchEnds)
{
    // SELECT at position 32,767 (1-based) still fits; everything after it not.
    QString text(32766, QLatin1Char('x'));
    text += QLatin1String("SELECT");
    text += QLatin1String(" FROM x AND y AND z");
    const QList<qint64> painted =
        querymodel::paintedColours(computeKeywordColouring(text), int(text.size()));
    // The 32,766 letters fill indexes 0 to 32765, so SELECT starts at index 32766, which is
    // position 32,767. Its last letter at 32771 is blue too, because only the start has to fit.
    EXPECT_EQ(painted[32766], colour::blue);
    EXPECT_EQ(painted[32771], colour::blue);
    for (int i = 32772; i < text.size(); ++i)
        EXPECT_EQ(painted[i], colour::black) << i;
}

TEST(ColorSQLKeywords, ReadsTheSqlWindowAndHandsItTheColouring)
{
    FakeBuilderWindow w;
    w.sqlText = QStringLiteral("SELECT *\r\nFROM [T]\r\n");
    querymodel::ColorSQLKeywords(w);
    EXPECT_EQ(w.sqlColourings, 1);
    EXPECT_EQ(w.sqlColouring.spans, computeKeywordColouring(w.sqlText).spans);
    // Compared with the literal, so any rewriting of the text during colouring would show.
    EXPECT_EQ(w.sqlText, QStringLiteral("SELECT *\r\nFROM [T]\r\n"));
}
