/*
 * Feeds connection strings to the parser and to the password functions, and compares what comes
 * out with literal text. The first test reads values through a parsed object; the others call
 * static functions on raw text, which may be a log sentence and not a valid string. Both sides
 * have to agree on where a value ends, so the same quoting, doubled closers and unclosed quotes
 * turn up in both. Most tests loop over a table and print the input with a failure, which names
 * the row.
 */
#include "platform/ado/ConnectionString.h"

#include <gtest/gtest.h>

namespace {

using ado::ConnectionString;

TEST(ConnectionString, PairsValuesAndQuoting)
{
    // Blanks stand around keys and values on purpose, Server comes twice in different case, and
    // Flag has no equals sign at all.
    const ConnectionString cs(QStringLiteral(
        " Driver={SQL Server};Server = host ;PWD={a;b}}c};Database=\"x;y\";server=second;Flag;Empty="));
    EXPECT_EQ(cs.value("driver"), "SQL Server");
    EXPECT_EQ(cs.value("SERVER"), "host");      // trimmed, and the first of a repeated key counts
    EXPECT_EQ(cs.value("Pwd"), "a;b}c");        // braces keep ";", a doubled closer stands for itself
    EXPECT_EQ(cs.value("Database"), "x;y");
    EXPECT_TRUE(cs.contains("Flag"));
    EXPECT_EQ(cs.value("Flag"), "");
    EXPECT_EQ(cs.value("Empty"), "");
    EXPECT_FALSE(cs.contains("Missing"));
    // Quoting and parsing must be inverses: unquoted, the semicolon in this value would end it
    // after "p}w".
    EXPECT_EQ(ConnectionString("PWD=" + ConnectionString::braceQuoted("p}w;d")).value("PWD"), "p}w;d");
}

TEST(ConnectionString, PasswordsAreMaskedWhereverTheyStand)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    // The mask is eight asterisks for a value of one character as for one of six, so it doesn't
    // give the length away; an empty value stays empty. A key counts when it ends in Password, as
    // ProxyPassword does, while xpwd is left alone. In running text an unquoted value goes on to a
    // semicolon or line end, so ", server=h" disappears with the password.
    const Case cases[] = {
        {"Provider=SQLOLEDB;User ID=sa;Password=secret;Data Source=h",
         "Provider=SQLOLEDB;User ID=sa;Password=********;Data Source=h"},
        {"DRIVER={SQL Server};PWD={se;cret};SERVER=h", "DRIVER={SQL Server};PWD=********;SERVER=h"},
        {"Login failed. Connection: UID=sa;pwd=abc", "Login failed. Connection: UID=sa;pwd=********"},
        {"Data Source=h;Jet OLEDB:Database Password=xyz", "Data Source=h;Jet OLEDB:Database Password=********"},
        {"Password=", "Password="},
        {"No secret here", "No secret here"},
        // Inside a sentence, whatever its length, and never past a line end.
        {"Login failed for uid=sa, pwd=x, server=h", "Login failed for uid=sa, pwd=********"},
        {"PASSWORD = ab\r\nnext line", "PASSWORD = ********\r\nnext line"},
        {"Password={a}}b;c};PWD=\"q;r\";Data Source=h", "Password=********;PWD=********;Data Source=h"},
        {"ProxyPassword=p;xpwd=visible", "ProxyPassword=********;xpwd=visible"},
        {"UID=u;PWD\t=tab;Password\r\r=cr;Server=h", "UID=u;PWD\t=********;Password\r\r=********;Server=h"},
        {"Login failed: PWD=\"unclosed  ", "Login failed: PWD=********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionString::masked(QString::fromUtf8(c.text)).toStdString(), c.masked) << c.text;
}

TEST(ConnectionString, ReplacePasswordsHandsOverTheValueAsItStands)
{
    struct Case {
        const char* text;
        QStringList seen;   // from the end
        const char* out;
    };
    // The callback gets the raw value, quotes or braces included. Blanks between a closing quote
    // and the semicolon are not part of it and stay in the output, as in "PWD=S ;B=2".
    const Case cases[] = {
        {"A=1;PWD={x;y} ;B=2;Password=z", {"z", "{x;y}"}, "A=1;PWD=S ;B=2;Password=S"},
        // An unclosed quote runs to the end, its blanks part of the password.
        {"A=1;PWD=\"x;y  ", {"\"x;y  "}, "A=1;PWD=S"},
        {"PWD={x  \t", {"{x  \t"}, "PWD=S"},
        {"PWD='x' ;A=1", {"'x'"}, "PWD=S ;A=1"},
    };
    for (const Case& c : cases) {
        QStringList seen;
        const QString out = ConnectionString::replacePasswords(QString::fromUtf8(c.text), [&](const QString& raw) {
            seen.append(raw);
            return QStringLiteral("S");
        });
        // Joining the values checks their number and order at once: in the first row z must come
        // before {x;y}.
        EXPECT_EQ(seen.join(u'|').toStdString(), c.seen.join(u'|').toStdString()) << c.text;
        EXPECT_EQ(out.toStdString(), c.out) << c.text;
    }
    // The parser draws the same boundary for an unclosed quote and keeps both trailing blanks.
    EXPECT_EQ(ConnectionString(QStringLiteral("PWD=\"x  ")).value(QStringLiteral("PWD")), "x  ");
}

TEST(ConnectionString, PasswordsBlankedShowEmptyAndNothingElseChanges)
{
    struct Case {
        const char* text;
        const char* blanked;
        // Held in unquoted form: {se;cr}}et} in the text is se;cr}et here.
        const char* secret;   // no part of it may be left
    };
    // Blanks around a quoted value survive, so "= 'qu;oted' ;" leaves two of them. A brace inside
    // a value opens no quoting, hence "unclosed{" ends at its semicolon. A password nested in
    // quoted Extended Properties is found too, and the outer quotes stay.
    const Case cases[] = {
        {"Provider=SQLOLEDB;User ID=sa;Password=s3cr3t;Data Source=h",
         "Provider=SQLOLEDB;User ID=sa;Password=;Data Source=h", "s3cr3t"},
        {"Driver={SQL Server};Server=h;UID=sa;PWD={se;cr}}et};Database=d",
         "Driver={SQL Server};Server=h;UID=sa;PWD=;Database=d", "se;cr}et"},
        {"DRIVER={SQL Server};pWd = 'qu;oted' ;SERVER=h", "DRIVER={SQL Server};pWd =  ;SERVER=h", "qu;oted"},
        {"Data Source=a.mdb;Jet OLEDB:Database Password=\"x;\"\"y\";Mode=Share Deny None",
         "Data Source=a.mdb;Jet OLEDB:Database Password=;Mode=Share Deny None", "x;\"y"},
        {"PASSWORD=first;password=second", "PASSWORD=;password=", "first"},
        {"PWD=unclosed{;Server=h", "PWD=;Server=h", "unclosed"},
        {"PWD={runs;to;the;end", "PWD=", "runs;to;the;end"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"DSN=x;PWD=inner;\";Data Source=f",
         "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"DSN=x;PWD=;\";Data Source=f", "inner"},
        {"Password=;Server=h", "Password=;Server=h", ""},
        {"  Server = host ; Database = {a;b} ;", "  Server = host ; Database = {a;b} ;", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString out = ConnectionString::replacePasswords(QString::fromUtf8(c.text), QString());
        EXPECT_EQ(out.toStdString(), c.blanked) << c.text;
        const QString secret = QString::fromUtf8(c.secret);
        // Rows without a password have nothing to search for. For "s3cr3t" the loop tries s3c,
        // 3cr, cr3 and r3t.
        if (!secret.isEmpty()) {
            // Not the whole secret, nor any piece of it longer than two characters.
            for (qsizetype i = 0; i + 3 <= secret.size(); ++i)
                EXPECT_FALSE(out.contains(secret.mid(i, 3))) << c.text << " shows " << secret.mid(i, 3).toStdString();
        }
    }
    EXPECT_EQ(ConnectionString::replacePasswords(QStringLiteral("A=1;PWD=x"), QStringLiteral("***")), "A=1;PWD=***");
}

} // namespace
