/*
 * Opens a SQLite connection with the adapter's functions registered, runs statements on it and
 * compares the results. A Jet statement goes through toSqlite and then the same path as plain SQL,
 * which collects each row as QVariants; an invalid QVariant stands for NULL throughout. A test can
 * so run a Jet statement and a hand-written SQLite one on the same connection and hand both
 * results to the comparison.
 */
#pragma once

#include "platform/ado/jet/JetSql.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

// Plain SQLite access for the adapter's tests: the statement runs exactly as
// the engine would run it, after toSqlite() and on a connection that has the
// functions registered.
namespace jettest {

using Rows = std::vector<std::vector<QVariant>>;

struct SampleDb {
    sqlite3* db = nullptr;
    // The read-only default keeps tests from changing the sample, and makes a missing file an
    // error instead of a new, empty database.
    explicit SampleDb(const char* path = TESSERA_SAMPLE_DB, int flags = SQLITE_OPEN_READONLY)
    {
        if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        ado::jet::registerFunctions(db);
    }
    // sqlite3_close refuses while a statement is still open, so statements must be finalized
    // first, as run() does before it returns.
    ~SampleDb() { sqlite3_close(db); }
    // A copy would close the same handle a second time.
    SampleDb(const SampleDb&) = delete;
    SampleDb& operator=(const SampleDb&) = delete;
};

// Runs plain SQLite SQL; a failure is reported with SQLite's message.
inline Rows run(sqlite3* db, const QString& sql, QString* error = nullptr)
{
    Rows rows;
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // The length is in bytes of UTF-8, not characters. The null tail pointer means that only the
    // first statement in the text is run.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        else
            ADD_FAILURE() << "prepare failed: " << sqlite3_errmsg(db) << "\n" << utf8.constData();
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: row.emplace_back(); break;
            case SQLITE_INTEGER: row.emplace_back(qint64(sqlite3_column_int64(st, i))); break;
            case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
            default:
                // Text and blobs both arrive here and become a QString.
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            }
        }
        rows.push_back(std::move(row));
    }
    // Rows read before the failure are still returned, so check the error as well as the rows. The
    // message is fetched before the finalize because it belongs to the connection's latest call.
    if (rc != SQLITE_DONE) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        else
            ADD_FAILURE() << "step failed: " << sqlite3_errmsg(db) << "\n" << utf8.constData();
    }
    sqlite3_finalize(st);
    return rows;
}

// Runs a Jet statement as the engine does.
inline Rows runJet(sqlite3* db, const QString& jet, QString* error = nullptr)
{
    // A statement that toSqlite refuses throws from here; error receives only SQLite's own
    // failures.
    return run(db, ado::jet::toSqlite(jet), error);
}

inline QString show(const QVariant& v)
{
    return v.isValid() ? v.toString() : QStringLiteral("<null>");
}

// Rows equal, numbers within a relative 1e-9 (sums in another order differ in the last bits).
inline ::testing::AssertionResult sameRows(const Rows& actual, const Rows& expected)
{
    // Rows are matched by position, so both queries need the same order.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " rows, expected " << expected.size();
    for (size_t r = 0; r < actual.size(); ++r) {
        if (actual[r].size() != expected[r].size())
            return ::testing::AssertionFailure() << "row " << r << ": column counts differ";
        for (size_t c = 0; c < actual[r].size(); ++c) {
            const QVariant& a = actual[r][c];
            const QVariant& e = expected[r][c];
            bool same;
            // NULL equals only NULL. This test comes first because an invalid QVariant would
            // otherwise convert to 0 or an empty text.
            if (!a.isValid() || !e.isValid()) {
                same = a.isValid() == e.isValid();
            } else if (a.typeId() != QMetaType::QString && e.typeId() != QMetaType::QString) {
                const double x = a.toDouble(), y = e.toDouble();
                // Below 1 the tolerance is a fixed 1e-9; above it grows with the value, so
                // 1,000,000 allows 0.001. Integer 2 and floating 2.0 count as equal.
                same = std::abs(x - y) <= 1e-9 * std::max(1.0, std::max(std::abs(x), std::abs(y)));
            } else {
                // The type check keeps the text "1" from matching the number 1.
                same = a.toString() == e.toString() && a.typeId() == e.typeId();
            }
            if (!same)
                return ::testing::AssertionFailure() << "row " << r << " column " << c << ": "
                                                     << qPrintable(show(a)) << ", expected "
                                                     << qPrintable(show(e));
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace jettest
