// Jet SQL adapted for SQLite. Any text is either refused (with the
// statement-rejected error) or adapted; an adapted statement keeps every
// quoted text and every bracketed name of the input, in their order and with
// the same content (however it is quoted for SQLite), and SQLite can be asked
// to prepare it without harm.
#include "FuzzSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/core/ErrorInfo.h"

#include <sqlite3.h>

#include <vector>

namespace {

struct Item {
    bool name;
    QString content;   // without its quotes, each doubled closing quote made single
    bool operator==(const Item&) const = default;
};

// Reads from s[i], just past an opening quote, up to the closing one; a doubled
// closing quote stands for one. False when the text ends first.
bool readQuoted(const QString& s, qsizetype& i, QChar close, QString& content)
{
    const qsizetype n = s.size();
    for (;;) {
        if (i >= n)
            return false;
        if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close) {
                content += close;
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        content += s[i++];
    }
}

enum class Dialect { Jet, Sqlite };

// The quoted texts and names of a statement, read apart from the adapter's
// own reading: comments and #dates# hold none. Jet doubles "]" inside a
// bracketed name; the adapted text carries such a name between backquotes,
// doubling those. Nullopt when the text does not read (an unclosed quote,
// bracket or date).
std::optional<std::vector<Item>> literals(const QString& s, Dialect dialect)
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
        } else if (c == u'\'' || c == u'"' || c == u'[' || (c == u'`' && dialect == Dialect::Sqlite)) {
            // SQLite ends a bracketed name at its first "]": the adapter
            // leaves in brackets only names without one.
            const QChar close = c == u'[' ? QChar(u']') : c;
            QString content;
            ++i;
            if (!readQuoted(s, i, close, content))
                return std::nullopt;
            out.push_back({c == u'[' || c == u'`', content});
        } else if (c == u'#') {
            const qsizetype close = s.indexOf(u'#', i + 1);
            if (close < 0)
                return std::nullopt;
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
    // A backquote of the statement's own is a name quote to both engines, left
    // alone by the adapter; this reading does not follow it.
    if (!sql.contains(u'`')) {
        const auto before = literals(sql, Dialect::Jet);
        const auto after = literals(adapted, Dialect::Sqlite);
        fuzz::require(after.has_value(), "an adapted statement reads whole", adapted);
        if (before)
            fuzz::require(isSubsequence(*before, *after), "quoted texts and bracketed names stay as they were",
                          sql + QStringLiteral("\n=>\n") + adapted);
    }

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
