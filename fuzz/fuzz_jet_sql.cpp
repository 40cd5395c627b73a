// Jet SQL adapted for SQLite. Any text is either refused (with the
// statement-rejected error) or adapted; an adapted statement keeps every
// quoted text and every bracketed name of the input, in their order and with
// the same content, and SQLite can be asked to prepare it without harm.
#include "FuzzSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/core/ErrorInfo.h"

#include <sqlite3.h>

#include <vector>

namespace {

struct Item {
    bool bracket;
    QString content;   // a text without its quotes (doubled quotes made single); a name with its brackets
    bool operator==(const Item&) const = default;
};

// The quoted texts and bracketed names of a statement, read apart from the
// adapter's own reading: comments and #dates# hold none. Nullopt when the
// text does not read (an unclosed quote, bracket or date).
std::optional<std::vector<Item>> literals(const QString& s)
{
    std::vector<Item> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.push_back({false, text});
        } else if (c == u'[' || c == u'#') {
            const qsizetype close = s.indexOf(c == u'[' ? u']' : u'#', i + 1);
            if (close < 0)
                return std::nullopt;
            if (c == u'[')
                out.push_back({true, s.mid(i, close + 1 - i)});
            i = close + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool isSubsequence(const std::vector<Item>& part, const std::vector<Item>& whole)
{
    size_t k = 0;
    for (const Item& w : whole)
        if (k < part.size() && part[k] == w)
            ++k;
    return k == part.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString adapted;
    try {
        adapted = ado::jet::toSqlite(sql);
    } catch (const core::RuntimeError& e) {
        fuzz::require(e.number() == ado::err::StatementRejected, "a statement is refused as rejected",
                      e.description());
        return 0;
    }
    const auto before = literals(sql);
    const auto after = literals(adapted);
    fuzz::require(after.has_value(), "an adapted statement reads whole", adapted);
    if (before)
        fuzz::require(isSubsequence(*before, *after), "quoted texts and bracketed names stay as they were",
                      sql + QStringLiteral("\n=>\n") + adapted);

    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK)
            std::abort();
        ado::jet::registerFunctions(d);
        sqlite3_exec(d, "CREATE TABLE Orders (OrderID INTEGER, [Order Date] DATETIME, Amount CURRENCY, Name TEXT)",
                     nullptr, nullptr, nullptr);
        return d;
    }();
    sqlite3_stmt* st = nullptr;
    const QByteArray text = adapted.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    sqlite3_finalize(st);
    return 0;
}
