/*
 * Pins down the text functions, the date and number rules and the date formatter, mostly through
 * tables of input and expected output. Two helpers serve the tests: one turns a raised
 * RuntimeError into its number, the other builds the UTC date times that parsed texts are compared
 * with and patterns are applied to. The last test joins both halves by formatting what cDate has
 * parsed.
 */
#include "platform/core/ErrorInfo.h"
#include "platform/core/Locale.h"
#include "platform/core/Text.h"

#include "cmake/TestText.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Returns 0 when the call raises nothing, so comparing with an error constant also fails when the
// error is missing. Exceptions of other types are not caught.
int errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return int(e.number());
    }
    return 0;
}

// UTC matches what cDate returns; a local date time could stand for another instant. Leaving out
// the time gives midnight, as a date text without a time does.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

} // namespace

TEST(Text, InStrCountsFromOneAndHonoursStartAndCompareMode)
{
    // "[Orders]" takes eight characters, so the dot is the ninth.
    EXPECT_TEXT(inStr("[Orders].[Amount]", "."), 9);
    EXPECT_TEXT(inStr("abcabc", "c"), 3);
    // Starting at 4 skips the "c" at 3, but the result still counts from the beginning of the
    // whole text.
    EXPECT_TEXT(inStr(4, "abcabc", "c"), 6);
    // 7 is one past the last of six characters, which is no error, just nothing found.
    EXPECT_TEXT(inStr(7, "abcabc", "c"), 0);
    EXPECT_TEXT(inStr("abc", "B"), 0);
    EXPECT_TEXT(inStr("abc", "B", CompareMode::Text), 2);
    EXPECT_TEXT(inStr(2, "abc", ""), 2);      // an empty text is found where the search starts
    EXPECT_TEXT(inStr(4, "abc", ""), 4);
    EXPECT_TEXT(inStr(5, "abc", ""), 0);
    EXPECT_TEXT(inStr("", "a"), 0);
    // Position 0 does not exist and raises an error instead of giving 0, which would read as "not
    // found".
    EXPECT_TEXT(errorOf([] { inStr(0, "abc", "a"); }), err::InvalidProcedureCall);
}

TEST(Text, MidLeftRightTakeWhatThereIs)
{
    // Start 2 and length 6 drop the brackets around an eight-character name.
    EXPECT_TEXT(mid("[Orders]", 2, 6), "Orders");
    EXPECT_TEXT(mid("abc", 2), "bc");
    EXPECT_TEXT(mid("abc", 3, 10), "c");
    // A start past the end gives an empty text, while a start below 1 raises an error further
    // down.
    EXPECT_TEXT(mid("abc", 4), "");
    EXPECT_TEXT(mid("abc", 2, 0), "");
    EXPECT_TEXT(left("abc", 2), "ab");
    EXPECT_TEXT(left("abc", 9), "abc");
    EXPECT_TEXT(right("abc", 2), "bc");
    EXPECT_TEXT(right("abc", 0), "");
    EXPECT_TEXT(errorOf([] { mid("abc", 0); }), err::InvalidProcedureCall);
    EXPECT_TEXT(errorOf([] { mid("abc", 1, -2); }), err::InvalidProcedureCall);
    EXPECT_TEXT(errorOf([] { left("abc", -1); }), err::InvalidProcedureCall);
    EXPECT_TEXT(errorOf([] { right("abc", -1); }), err::InvalidProcedureCall);
}

TEST(Text, TrimRemovesBlanksOnly)
{
    EXPECT_TEXT(trim("  a b  "), "a b");
    EXPECT_TEXT(lTrim("  a  "), "a  ");
    EXPECT_TEXT(rTrim("  a  "), "  a");
    EXPECT_TEXT(trim("\ta\t"), "\ta\t");
    // The text ends in a line feed, so trimming from the right stops at once and only the leading
    // blank goes.
    EXPECT_TEXT(trim(" \r\n"), "\r\n");
    // Trimming from the right runs down to length 0 here, where its bounds check has to end the
    // loop.
    EXPECT_TEXT(trim("   "), "");
}

TEST(Text, CaseLengthAndLineBreak)
{
    EXPECT_TEXT(uCase("not like"), "NOT LIKE");
    EXPECT_TEXT(lCase("BETWEEN"), "between");
    // The accented letter is two UTF-8 bytes but one UTF-16 unit, so with the "a" the length is 2;
    // the character in the next line needs a surrogate pair.
    EXPECT_TEXT(len(QString::fromUtf8("a\xC3\xA9")), 2);
    EXPECT_TEXT(len(QString::fromUtf8("\xF0\x9F\x98\x80")), 2);   // UTF-16 units, as the runtime counts
    EXPECT_TEXT(vbCrLf, QString("\r\n"));
}

TEST(Text, ReplaceEveryOccurrenceFromStart)
{
    // The replacement contains the text searched for, as when quotes are doubled for an SQL
    // literal.
    EXPECT_TEXT(replace("O'Brien's", "'", "''"), "O''Brien''s");
    EXPECT_TEXT(replace("aaa", "a", "b", 1, 2), "bba");
    // From position 3 the text is "cabc", and replacing its "b" gives "caxc".
    EXPECT_TEXT(replace("abcabc", "b", "x", 3), "caxc");            // the result starts at start
    EXPECT_TEXT(replace("AbAB", "b", "-", 1, -1, CompareMode::Text), "A-A-");
    EXPECT_TEXT(replace("abc", "", "x"), "abc");
    EXPECT_TEXT(replace("aa", "a", "aa"), "aaaa");                  // no rescanning of what was put in
    EXPECT_TEXT(errorOf([] { replace("abc", "a", "b", 0); }), err::InvalidProcedureCall);
}

TEST(Locale, TextsThatAreDates)
{
    // Read at run time because "3/5" and "Mar 5" take the current year.
    const int year = QDate::currentDate().year();
    struct Case {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"1/1/2024", at(2024, 1, 1)},
        {"12/31/2024", at(2024, 12, 31)},
        {" 03/05/2024 ", at(2024, 3, 5)},
        {"2024-03-05", at(2024, 3, 5)},
        {"2024/3/5", at(2024, 3, 5)},
        {"3-5-2024", at(2024, 3, 5)},
        {"3.5.2024", at(2024, 3, 5)},
        {"3/5/24", at(2024, 3, 5)},
        {"3/5/29", at(2029, 3, 5)},
        {"3/5/30", at(1930, 3, 5)},
        {"3/5/99", at(1999, 3, 5)},
        {"3/5", at(year, 3, 5)},
        {"3/2024", at(2024, 3, 1)},
        {"2024/03", at(2024, 3, 1)},
        {"2/29/2024", at(2024, 2, 29)},
        {"March 5, 2024", at(2024, 3, 5)},
        {"mar 5 2024", at(2024, 3, 5)},
        {"5 Mar 2024", at(2024, 3, 5)},
        {"5-MAR-2024", at(2024, 3, 5)},
        {"Sept 9, 2024", at(2024, 9, 9)},
        {"Mar 2024", at(2024, 3, 1)},
        {"Mar 5", at(year, 3, 5)},
        {"10:30", at(1899, 12, 30, 10, 30)},
        {"10:30:15", at(1899, 12, 30, 10, 30, 15)},
        {"10:30 PM", at(1899, 12, 30, 22, 30)},
        {"12:00 am", at(1899, 12, 30, 0, 0)},
        {"12:15pm", at(1899, 12, 30, 12, 15)},
        {"7 a", at(1899, 12, 30, 7, 0)},
        {"23:59:59", at(1899, 12, 30, 23, 59, 59)},
        {"1/1/2024 10:30 PM", at(2024, 1, 1, 22, 30)},
        {"2024-03-05 13:45:00", at(2024, 3, 5, 13, 45)},
        {"March 5, 2024 9:05 am", at(2024, 3, 5, 9, 5)},
    };
    // isDate and cDate are run on the same text so that the two cannot drift apart. The rows
    // 3/5/29 and 3/5/30 sit on both sides of the century switch, giving 2029 and 1930.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(isDate(c.text));
        EXPECT_TEXT(cDate(c.text), c.expected);
    }
}

TEST(Locale, TextsThatAreNotDates)
{
    // Near misses of the accepted forms: "13/1/2024" is not reread as day first, "1-1/2024" mixes
    // separators, and "10-12", "2024-03" and "12.5" have two numbers without a slash. "24:00" and
    // "13:00 pm" pass the hour limits of their clocks, "Ma 5" has too few letters of a month, and
    // "Marching 5" goes beyond its name.
    for (const char* text : {"", "   ", "abc", "12", "12.5.6.7", "2/30/2024", "13/1/2024", "0/1/2024",
                             "1/32/2024", "1/1/10000", "1/1/0099", "1-1/2024", "24:00", "10:60",
                             "13:00 pm", "10 o'clock", "Ma 5", "Marching 5", "5 Mar Apr",
                             "2024 Mar 5", "%abc%", "O'Brien", "1/1/2024 x", "#1/1/2024#", "12.5", "10-12", "2024-03", "3.2024"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(isDate(text));
        // A refused text must raise the type mismatch, not yield an invalid date time.
        EXPECT_TEXT(errorOf([text] { cDate(text); }), err::TypeMismatch);
    }
}

TEST(Locale, TextsThatAreNumeric)
{
    // Blanks around a number are accepted, and the point may come first or last as long as there
    // is a digit.
    for (const char* text : {"0", "5", " 12 ", "-3", "+3", "12.5", ".5", "5.", "1e5", "1.5E-3", "007"})
        EXPECT_TRUE(isNumeric(text)) << text;
    // "1e" has no digits in its exponent and "e5" none before it; a sign counts only in front, so
    // "5-" fails, and hexadecimal forms are refused.
    for (const char* text : {"", " ", ".", "-", "abc", "1,234", "$5", "(5)", "1e", "e5", "1.2.3", "5-",
                             "1 2", "&H10", "12/5", "0x10"})
        EXPECT_FALSE(isNumeric(text)) << text;
}

TEST(Locale, FormatByPattern)
{
    // Day, month, hour, minute and second all have one digit, so "m" and "mm" or "h" and "hh" give
    // different texts.
    const QDateTime morning = at(2024, 3, 5, 9, 7, 3);
    // An hour after noon tells the two clocks apart: 21 without an am/pm token, 9 with one, even
    // though the token comes after the hour in the pattern.
    const QDateTime evening = at(2024, 12, 31, 21, 45, 59);
    // Midnight and noon are both written as 12 on the twelve-hour clock; only the am or pm
    // differs.
    const QDateTime midnight = at(2024, 1, 1);
    const QDateTime noon = at(2024, 1, 1, 12, 0, 0);
    struct Case {
        QDateTime value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {midnight, "mm/dd/yyyy h:mm:ss am/pm", "01/01/2024 12:00:00 am"},
        {noon, "mm/dd/yyyy h:mm:ss am/pm", "01/01/2024 12:00:00 pm"},
        {evening, "mm/dd/yyyy h:mm:ss am/pm", "12/31/2024 9:45:59 pm"},
        {evening, "mm/dd/yyyy hh:nn:ss AM/PM", "12/31/2024 09:45:59 PM"},
        {evening, "m/d/yy h:m a/p", "12/31/24 9:45 p"},
        {morning, "m/d/yy h:m A/P", "3/5/24 9:7 A"},
        {morning, "d-m-yyyy", "5-3-2024"},
        {morning, "dd.mm.yy", "05.03.24"},
        {morning, "ddd, mmm d yyyy", "Tue, Mar 5 2024"},
        {morning, "dddd d mmmm yyyy", "Tuesday 5 March 2024"},
        {morning, "DD/MM/YYYY HH:NN:SS", "05/03/2024 09:07:03"},
        {evening, "hh:mm", "21:45"},
        {evening, "h mm", "21 45"},                 // m after h is the minute
        {evening, "mm h", "12 21"},                 // m before h is the month
        {evening, "h:n:s", "21:45:59"},
        {morning, "yyyy-mm-dd", "2024-03-05"},
        {morning, "\\d\\a\\y d", "day 5"},
        {morning, "\"at\" h", "at 9"},
        {morning, "[yyyy]", "[2024]"},
    };
    // In "mm/dd/yyyy h:mm:ss" the same letters mean two things: for the evening value the first
    // "mm" is month 12 and the second, after "h", is minute 45.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_TEXT(formatDate(c.value, c.pattern), QString(c.expected));
    }
}

TEST(Locale, FormatKnowsEveryDateToken)
{
    // Day 65 of the year is 31 + 29 + 5. With 1 January on a Monday the first week ends on the
    // 6th, and (64 + 1) / 7 is 9 whole weeks before this one, so "ww" gives 10.
    const QDateTime morning = at(2024, 3, 5, 9, 7, 3);      // a Tuesday; 1 January 2024 is a Monday
    const QDateTime lastDay = at(2024, 12, 31, 21, 45, 59); // day 366 of a leap year
    const QDateTime newYear = at(2023, 1, 1);               // a Sunday
    // Six days of the first week lie before 1 January, so day 366 follows (365 + 6) / 7 = 53 whole
    // weeks.
    const QDateTime longYear = at(2000, 12, 31);            // 2000 begins on a Saturday: 54 weeks
    struct Case {
        QDateTime value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {morning, "w", "3"},
        {newYear, "w", "1"},
        {at(2023, 1, 7), "w", "7"},
        {morning, "ww", "10"},
        {newYear, "ww", "1"},
        {at(2023, 1, 7), "ww", "1"},
        {at(2023, 1, 8), "ww", "2"},
        {at(2024, 1, 6), "ww", "1"},    // Saturday of the week that holds 1 January
        {at(2024, 1, 7), "ww", "2"},
        {lastDay, "ww", "53"},
        {longYear, "ww", "54"},
        {morning, "www", "103"},        // ww, then w
        {morning, "q", "1"},
        {lastDay, "q", "4"},
        {at(2024, 7, 1), "Q", "3"},
        {morning, "y", "65"},
        {lastDay, "y", "366"},
        {morning, "yyy", "2465"},       // yy, then y
        {morning, "yyyy", "2024"},
        {morning, "c", "3/5/2024 9:07:03 AM"},
        {newYear, "c", "1/1/2023"},
        {cDate("10:30"), "c", "10:30:00 AM"},
        {morning, "ddddd", "3/5/2024"},
        {morning, "dddddd", "Tuesday, March 5, 2024"},
        {morning, "ttttt", "9:07:03 AM"},
        {lastDay, "ttttt", "9:45:59 PM"},
        {lastDay, "ddddd ttttt", "12/31/2024 9:45:59 PM"},
        {lastDay, "h:nn AMPM", "9:45 PM"},
        {morning, "tt", "tt"},          // not a token
        {morning, "h \"o'clock\"", "9 o'clock"},
        {morning, "\\w ww, \\q q, \\y y", "w 10, q 1, y 65"},
    };
    // Runs of letters are read as the longest token first: "www" is week 10 and weekday 3, "yyy"
    // is year 24 and day 65.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_TEXT(formatDate(c.value, c.pattern), QString(c.expected));
    }
}

TEST(Locale, EmptyPatternGivesTheGeneralDate)
{
    // Midnight counts as no time and is left out.
    EXPECT_TEXT(formatDate(at(2024, 3, 5), ""), "3/5/2024");
    // Hour 14 becomes 2 without a leading zero, while minutes and seconds keep two digits.
    EXPECT_TEXT(formatDate(at(2024, 3, 5, 14, 5, 9), ""), "3/5/2024 2:05:09 PM");
    // The date part is the zero date here, so only the time is written.
    EXPECT_TEXT(formatDate(cDate("10:30"), ""), "10:30:00 AM");
}

TEST(Locale, ParsedTextsFormatBackByTheDefaultPattern)
{
    const QString pattern = "mm/dd/yyyy h:mm:ss am/pm";
    // Unlike the general date, this pattern writes both parts even when one is zero: midnight
    // appears as 12:00:00 am, and the time alone below shows 12/30/1899.
    EXPECT_TEXT(formatDate(cDate("2024-03-05"), pattern), "03/05/2024 12:00:00 am");
    EXPECT_TEXT(formatDate(cDate("12/31/2024"), pattern), "12/31/2024 12:00:00 am");
    EXPECT_TEXT(formatDate(cDate("1/1/2024 10:30 PM"), pattern), "01/01/2024 10:30:00 pm");
    EXPECT_TEXT(formatDate(cDate("10:30"), pattern), "12/30/1899 10:30:00 am");
}
