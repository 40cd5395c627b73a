// Jet SQL adapted for SQLite, for the embedded engine and for the SQLite ODBC
// driver. Any text is either refused by both (with the statement-rejected
// error) or adapted by both; an adapted statement keeps every quoted text and
// every name of the input in their order, each read back by SQLite as the
// same text or name, and SQLite can be asked to prepare it without harm. What
// the driver is given calls none of the functions only the embedded engine has.
#include "FuzzSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/jet/JetSql.h"
#include "platform/core/ErrorInfo.h"

#include <sqlite3.h>

#include <vector>

namespace {

struct Item {
    bool name;
    QString content;   // its quotes gone, and doubled ones made single
    bool operator==(const Item&) const = default;
};

// Jet reads "..." as a text, [...] as a name in which "]]" stands for "]",
// and #...# as a date; SQLite reads "..." and `...` as names (a doubled quote
// standing for one) and ends [...] at its first "]".
enum class Dialect { Jet, Sqlite };

// The quoted texts and names of a statement, read apart from the adapter's
// own reading: comments and dates hold none. Nullopt when the text does not
// read (an unclosed quote, bracket or date).
std::optional<std::vector<Item>> literals(const QString& s, Dialect dialect)
{
    const bool jet = dialect == Dialect::Jet;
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
        } else if (c == u'\'' || c == u'"' || (c == u'`' && !jet) || (c == u'[' && jet)) {
            const QChar end = c == u'[' ? QChar(u']') : c;
            QString content;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s[i] == end) {
                    if (i + 1 < n && s[i + 1] == end) {
                        content += end;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                content += s[i++];
            }
            out.push_back({c == u'[' || c == u'`' || (c == u'"' && !jet), content});
        } else if (c == u'[' || (c == u'#' && jet)) {
            const qsizetype close = s.indexOf(c == u'[' ? u']' : u'#', i + 1);
            if (close < 0)
                return std::nullopt;
            if (c == u'[')
                out.push_back({true, s.mid(i + 1, close - i - 1)});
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

sqlite3* openDatabase(bool jetFunctions)
{
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK)
        std::abort();
    if (jetFunctions)
        ado::jet::registerFunctions(d);
    sqlite3_exec(d, "CREATE TABLE Orders (OrderID INTEGER, [Order Date] DATETIME, Amount CURRENCY, Name TEXT)",
                 nullptr, nullptr, nullptr);
    return d;
}

// The functions the adapter itself writes for the embedded engine.
bool callsEngineFunction(const QString& sql, const char* error)
{
    for (const char* name : {"jet_add", "jet_sub", "jet_concat"}) {
        if (QString::fromUtf8(error).contains(QLatin1String("no such function: ") + QLatin1String(name))
            && !sql.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ado::jet::Reader;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto before = literals(sql, Dialect::Jet);
    int refused = 0;
    for (const Reader reader : {Reader::Sqlite, Reader::OdbcDriver}) {
        const bool driver = reader == Reader::OdbcDriver;
        QString adapted;
        try {
            adapted = ado::jet::toSqlite(sql, reader);
        } catch (const core::RuntimeError& e) {
            fuzz::require(e.number() == ado::err::StatementRejected, "a statement is refused as rejected",
                          e.description());
            ++refused;
            continue;
        }
        // A statement that is no query passes as it stands, and is no Jet;
        // a backquote of the statement's own passes too, and SQLite, unlike
        // Jet, reads a name from it. Neither is read back.
        if (!sql.contains(adapted) && !sql.contains(u'`')) {
            const auto after = literals(adapted, Dialect::Sqlite);
            fuzz::require(after.has_value(), "an adapted statement reads whole", adapted);
            if (before)
                fuzz::require(isSubsequence(*before, *after), "quoted texts and names stay as they were",
                              sql + QStringLiteral("\n=>\n") + adapted);
        }

        // The driver's SQLite has none of the embedded engine's functions.
        static sqlite3* const engine = openDatabase(true);
        static sqlite3* const plain = openDatabase(false);
        sqlite3* const db = driver ? plain : engine;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = adapted.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK && driver)
            fuzz::require(!callsEngineFunction(sql, sqlite3_errmsg(db)),
                          "the driver is given no function of the embedded engine",
                          sql + QStringLiteral("\n=>\n") + adapted);
        sqlite3_finalize(st);
    }
    fuzz::require(refused != 1, "both readers refuse alike", sql);
    return 0;
}
