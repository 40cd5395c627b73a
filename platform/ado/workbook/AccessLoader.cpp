#include "WorkbookLoader.h"

#include "AccessDates.h"
#include "SheetTable.h"
#include "WorkbookLimits.h"

#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <mdbtools.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Access database files, read through libmdb into the SQLite database the
// engine hands us. libmdb hands every value over as text, which the columns'
// declared types turn back into numbers; dates we read from the stored
// number ourselves, since libmdb's text of them fails outside 1900 to 4637.
namespace ado::workbook {

std::string accessDateText(double stored)
{
    // The first and the last day of the years 100 to 9999.
    constexpr double firstDay = -657434;
    constexpr double lastDay = 2958465;
    if (!std::isfinite(stored) || stored <= firstDay - 1 || stored >= lastDay + 1)
        return {};
    const double whole = std::trunc(stored);
    const double fraction = stored < 0 ? whole - stored : stored - whole;
    // Rounded as libmdb rounds, so that every date it reads right stays as it was.
    const qint64 seconds = qint64(fraction * 86400.0 + 0.5);
    const qint64 day = qint64(whole) + seconds / 86400;
    if (day < qint64(firstDay) || day > qint64(lastDay))
        return {};
    return isoDateTime(civilDay(1899, 12, 30) + day, seconds % 86400);
}

namespace {

const QString AccessSource = QStringLiteral("Microsoft JET Database Engine");
constexpr qint64 AccessErrorNumber = -2147467259;
// 21 bytes: 4 of magic, 16 of signature, and the version byte at 0x14 that loadAccessFile reads
// for the page size.
constexpr qint64 JetHeaderSize = 0x15;

[[noreturn]] void failAccess(const QString& description)
{
    throw core::RuntimeError(AccessErrorNumber, description, AccessSource);
}

// Gives an empty array when the file cannot be opened and a shorter one when the file is shorter;
// hasJetSignature turns both down by their size.
QByteArray fileHead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(JetHeaderSize);
}

// A true result also guarantees that the byte at 0x14 exists, which loadAccessFile relies on.
bool hasJetSignature(const QByteArray& head)
{
    if (head.size() < JetHeaderSize)
        return false;
    static const char magic[] = {0x00, 0x01, 0x00, 0x00};
    if (std::memcmp(head.constData(), magic, 4) != 0)
        return false;
    const QByteArray signature = head.mid(4, 16);
    // The explicit length 16 keeps the closing NUL in the comparison; without it the literal would
    // end after 15 bytes and never equal the 16 taken from the file.
    return signature == QByteArray("Standard Jet DB\0", 16) || signature == QByteArray("Standard ACE DB\0", 16);
}

// SQLite derives a column's affinity from these words: INT gives integers, DOUBLE reals, CURRENCY
// and DECIMAL numerics, so text that reads as a number is stored as one. CHAR and TEXT columns
// keep it as text.
std::string declaredType(const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BOOL: return "BOOLEAN";
    case MDB_BYTE: return "TINYINT";
    case MDB_INT: return "SMALLINT";
    case MDB_LONGINT: return "INTEGER";
    case MDB_MONEY: return "CURRENCY";
    case MDB_FLOAT: return "SINGLE";
    case MDB_DOUBLE: return "DOUBLE";
    case MDB_DATETIME: return "DATETIME";
    case MDB_BINARY: return "VARBINARY(" + std::to_string(col->col_size > 0 ? col->col_size : 255) + ")";
    case MDB_TEXT: {
        // A col_size of 50 gives VARCHAR(50); 0, or 255 and more, gives VARCHAR(255).
        const int size = col->col_size > 0 && col->col_size < 255 ? col->col_size : 255;
        return "VARCHAR(" + std::to_string(size) + ")";
    }
    case MDB_OLE: return "BLOB";
    case MDB_MEMO: return "LONGTEXT";
    case MDB_REPID: return "GUID";
    case MDB_NUMERIC:
        return "DECIMAL(" + std::to_string(col->col_prec) + "," + std::to_string(col->col_scale) + ")";
    default: return "LONGTEXT";
    }
}

// These closers let unique_ptr release libmdb's objects when an error unwinds the stack, too.
struct MdbCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableCloser {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// The stored number of a DateTime value of the row just fetched: libmdb
// leaves its place on the data page it read the row from.
std::string storedDate(MdbHandle* mdb, const MdbColumn* col)
{
    if (col->cur_value_len != 8 || col->cur_value_start < 0
        || col->cur_value_start + 8 > int(std::min<size_t>(mdb->fmt->pg_size, sizeof mdb->pg_buf)))
        return {};
    return accessDateText(mdb_get_double(mdb->pg_buf, col->cur_value_start));
}

QString bytesText(qint64 bytes)
{
    return QLocale(QLocale::English).toString(bytes) + QStringLiteral(" bytes");
}

// The workbook readers' budget, charged before anything is taken: libmdb
// reads an untrusted file inside our process. A refusal names the file's size
// and what a file of that size may take.
class AccessBudget {
public:
    AccessBudget(qint64 fileBytes, const QString& shown) : m_budget(fileBytes, shown), m_fileBytes(fileBytes), m_shown(shown)
    {
    }
    void charge(qint64 bytes)
    {
        if (bytes > m_budget.limit() - m_budget.used())
            failAccess(QStringLiteral("The database file '%1' is too large to be read: a file of %2 may take at most %3 "
                                      "of memory.")
                           .arg(m_shown, bytesText(m_fileBytes), bytesText(m_budget.limit())));
        m_budget.charge(bytes);
    }
    void release(qint64 bytes) { m_budget.release(bytes); }
    qint64 fileBytes() const { return m_fileBytes; }

private:
    WorkbookBudget m_budget;
    qint64 m_fileBytes;
    QString m_shown;
};

// What SQLite keeps for a value beside its bytes, and for a row.
constexpr qint64 kValueCost = 16;
constexpr qint64 kRowCost = 32;

// An OLE value, piece by piece, each charged before it is taken, and never
// past the length its field declares: a chain of pages in a damaged file may
// run on, or round in a circle, which libmdb's own reading of the whole would
// follow without end.
bool readOle(MdbHandle* mdb, MdbColumn* col, std::vector<char>& buffer, AccessBudget& budget, std::string& out)
{
    char head[MDB_MEMO_OVERHEAD];
    std::memcpy(head, buffer.data(), MDB_MEMO_OVERHEAD);
    const size_t declared = size_t(mdb_get_int32(head, 0)) & 0x00ffffff;
    if (declared == 0)
        return false;
    budget.charge(qint64(declared));
    out.clear();
    out.reserve(declared);
    // libmdb copies a page's piece into the bound buffer: at most a page.
    size_t piece = mdb_ole_read(mdb, col, head, buffer.size() - 1);
    while (piece > 0 && out.size() < declared) {
        out.append(buffer.data(), std::min(piece, declared - out.size()));
        piece = mdb_ole_read_next(mdb, col, head);
    }
    return !out.empty();
}

const QString kCopyFailure = QStringLiteral("The database file could not be copied: %1");

// For statements without parameters or result rows: step() takes any outcome but SQLITE_DONE as a
// failure.
void exec(sqlite3* db, const char* sql)
{
    LoadStatement(db, sql, kCopyFailure, AccessSource).step();
}

void copyTable(MdbHandle* mdb, MdbCatalogEntry* entry, sqlite3* db, const QString& shown, AccessBudget& budget)
{
    const auto damaged = [&] {
        failAccess(QStringLiteral("The database file '%1' is damaged: the table '%2' cannot be read.")
                       .arg(shown, QString::fromUtf8(entry->object_name)));
    };
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(entry));
    if (!table)
        damaged();
    // Each column takes an entry of the table's definition in the file; a
    // count beyond what the file holds is damage, not a table.
    const size_t bindSize = mdb->bind_size;
    const qint64 columnCost = qint64(sizeof(MdbColumn)) + qint64(bindSize) + 1;
    if (qint64(table->num_cols) * std::max<qint64>(mdb->fmt->tab_col_entry_size, 1) > budget.fileBytes())
        damaged();
    budget.charge(qint64(table->num_cols) * columnCost);
    if (!mdb_read_columns(table.get()) || !table->columns || table->columns->len != table->num_cols)
        damaged();
    const unsigned int columnCount = table->num_cols;
    if (columnCount == 0)
        return;

    const std::string name = quotedIdentifier(entry->object_name);
    std::string create = "CREATE TABLE " + name + " (";
    std::string insert = "INSERT INTO " + name + " VALUES (";
    std::vector<MdbColumn*> columns(columnCount);
    for (unsigned int i = 0; i < columnCount; ++i) {
        columns[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (i) {
            create += ", ";
            insert += ',';
        }
        create += quotedIdentifier(columns[i]->name) + ' ' + declaredType(columns[i]);
        insert += '?';
    }
    create += ')';
    insert += ')';
    LoadStatement(db, create, kCopyFailure, AccessSource).step();

    mdb_rewind_table(table.get());
    // Every table takes a page of SQLite's at least.
    budget.charge(4096);
    std::vector<std::vector<char>> buffers(columnCount, std::vector<char>(bindSize + 1));
    std::vector<int> lengths(columnCount);
    for (unsigned int i = 0; i < columnCount; ++i)
        mdb_bind_column(table.get(), int(i + 1), buffers[i].data(), &lengths[i]);

    LoadStatement ins(db, insert, kCopyFailure, AccessSource);
    sqlite3_stmt* st = ins.get();
    std::vector<std::string> oles(columnCount);
    while (mdb_fetch_row(table.get())) {
        sqlite3_clear_bindings(st);
        qint64 rowBytes = kRowCost;
        for (unsigned int i = 0; i < columnCount; ++i) {
            const int type = columns[i]->col_type;
            rowBytes += kValueCost;
            if (type == MDB_OLE) {
                if (lengths[i] && readOle(mdb, columns[i], buffers[i], budget, oles[i]))
                    sqlite3_bind_blob64(st, int(i + 1), oles[i].data(), oles[i].size(), SQLITE_STATIC);
                continue;
            }
            // libmdb reports a Null as a value of length 0.
            if (lengths[i] <= 0 && type != MDB_BOOL)
                continue;
            const int length = std::min<int>(lengths[i] > 0 ? lengths[i] : int(std::strlen(buffers[i].data())),
                                              int(bindSize));
            if (type == MDB_BOOL) {
                // Jet's True is -1.
                const bool yes = length > 0 && buffers[i][0] != '0';
                sqlite3_bind_int(st, int(i + 1), yes ? -1 : 0);
            } else if (type == MDB_DATETIME) {
                // A day number no date of the years 100 to 9999 has is Null.
                const std::string date = storedDate(mdb, columns[i]);
                if (!date.empty())
                    sqlite3_bind_text(st, int(i + 1), date.data(), int(date.size()), SQLITE_TRANSIENT);
                rowBytes += qint64(date.size());
            } else if (type == MDB_BINARY) {
                sqlite3_bind_blob(st, int(i + 1), buffers[i].data(), length, SQLITE_STATIC);
                rowBytes += length;
            } else {
                sqlite3_bind_text(st, int(i + 1), buffers[i].data(), length, SQLITE_STATIC);
                rowBytes += length;
            }
        }
        budget.charge(rowBytes);
        ins.step();
        // The OLE values were charged as they were read and stay in the table.
    }
    budget.release(qint64(columnCount) * columnCost);
}
} // namespace

bool isAccessFile(const QString& path)
{
    return hasJetSignature(fileHead(path));
}

void loadAccessFile(const QString& path, sqlite3* db)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        failAccess(QStringLiteral("The database file '%1' could not be found.").arg(shown));
    const QByteArray head = fileHead(path);
    if (!hasJetSignature(head))
        failAccess(QStringLiteral("The file '%1' is not an Access database file.").arg(shown));

    // The first version byte tells the page size. A file that does not hold
    // whole pages has been cut short; libmdb is not given it.
    const qint64 pageSize = head.at(0x14) == 0 ? 2048 : 4096;
    if (info.size() < 3 * pageSize || info.size() % pageSize != 0)
        failAccess(QStringLiteral("The database file '%1' is damaged.").arg(shown));

    std::unique_ptr<MdbHandle, MdbCloser> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        failAccess(QStringLiteral("The database file '%1' is damaged or cannot be opened.").arg(shown));
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_bind_size(mdb.get(), 1 << 16);

    GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
    if (!catalog)
        failAccess(QStringLiteral("The database file '%1' is damaged: its tables cannot be read.").arg(shown));
    // Each table has a page of the file for its definition.
    qint64 tables = 0;
    for (guint i = 0; i < catalog->len; ++i)
        tables += static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i))->object_type == MDB_TABLE;
    if (tables * pageSize > info.size())
        failAccess(QStringLiteral("The database file '%1' is damaged: it names %2 tables, more than a file of %3 holds.")
                       .arg(shown, QLocale(QLocale::English).toString(tables), bytesText(info.size())));
    AccessBudget budget(info.size(), shown);
    budget.charge(qint64(catalog->len) * qint64(sizeof(MdbCatalogEntry)));

    exec(db, "SAVEPOINT access_load");
    try {
        for (guint i = 0; i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
            if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry))
                continue;
            copyTable(mdb.get(), entry, db, shown, budget);
        }
        exec(db, "RELEASE access_load");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO access_load", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE access_load", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace ado::workbook
