/*
 * Checks the file at a path, recognises its format by its first eight bytes and hands it to the
 * reader for that format, which fills the given SQLite database. The reading runs inside a
 * savepoint, so an exception thrown by a reader undoes what was written, and under a budget worked
 * out from the file's size. Failures found here go through failWorkbook, which gives them one
 * error number and one source. The limits are a single object shared by the whole process, read
 * when a budget or an unpacking limit is computed, so changing them does not alter a budget
 * already made.
 */
#include "WorkbookLoader.h"

#include "WorkbookFormats.h"
#include "WorkbookLimits.h"

#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace ado::workbook {

WorkbookLimits& workbookLimits()
{
    static WorkbookLimits limits;
    return limits;
}

void failWorkbook(const QString& description)
{
    throw core::RuntimeError(WorkbookErrorNumber, description, ExcelSource);
}

void failTooLarge(const QString& shownPath)
{
    failWorkbook(QStringLiteral("The workbook file '%1' is too large to be read.").arg(shownPath));
}

void failProtected(const QString& shownPath)
{
    failWorkbook(QStringLiteral("The workbook file '%1' is protected by a password and cannot be read.").arg(shownPath));
}

namespace {

qint64 allowanceFor(qint64 fileBytes)
{
    // With the default figures the two cases meet at 256 MiB / 128 = 2 MiB: a 1 MiB file is
    // allowed 256 MiB, a 3 MiB file 384 MiB.
    const WorkbookLimits& l = workbookLimits();
    return fileBytes > l.smallFileBytes / l.bytesPerFileByte ? fileBytes * l.bytesPerFileByte : l.smallFileBytes;
}

} // namespace

qint64 unpackedLimitFor(qint64 fileBytes)
{
    return std::min(workbookLimits().maxTotalBytes, allowanceFor(fileBytes));
}

WorkbookBudget::WorkbookBudget(qint64 fileBytes, QString shownPath) : m_shown(std::move(shownPath))
{
    m_limit = std::min(workbookLimits().maxTableBytes, allowanceFor(fileBytes));
    // sysconf answers -1 for a figure it does not know, and the memory cap is then left out. On a
    // machine with 4 GiB the cap is 512 MiB.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        m_limit = std::min(m_limit, qint64(pages) * pageSize / 8);
}

void WorkbookBudget::refuse() const
{
    failTooLarge(m_shown);
}

int plainBiffVersion(const QByteArray& head)
{
    // The first record of the file is its BOF: the record number tells the
    // version, the length is that of a BOF of it.
    if (head.size() < 4 || head[0] != '\x09')
        return 0;
    // The length is little-endian: the bytes 09 00 04 00 give 4 and so version 2. A BIFF5 or BIFF8
    // stream starts with 09 08 and ends in the default case.
    const int length = quint8(head[2]) | quint8(head[3]) << 8;
    switch (head[1]) {
    case '\x00': return length == 4 ? 2 : 0;
    case '\x02': return length == 6 ? 3 : 0;
    case '\x04': return length == 6 ? 4 : 0;
    default: return 0;
    }
}

namespace {

// A failed load leaves no table behind, also when the caller already has a
// transaction open.
class Savepoint {
public:
    explicit Savepoint(sqlite3* db) : m_db(db)
    {
        // A throw from here skips the destructor, so no rollback is tried for a savepoint that was
        // never opened.
        if (sqlite3_exec(db, "SAVEPOINT workbook_load", nullptr, nullptr, nullptr) != SQLITE_OK)
            failWorkbook(QStringLiteral("The workbook could not be loaded: %1")
                             .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Savepoint()
    {
        if (!m_done) {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then takes it
            // off the transaction stack.
            sqlite3_exec(m_db, "ROLLBACK TO workbook_load", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE workbook_load", nullptr, nullptr, nullptr);
        }
    }
    void release()
    {
        if (sqlite3_exec(m_db, "RELEASE workbook_load", nullptr, nullptr, nullptr) != SQLITE_OK)
            failWorkbook(QStringLiteral("The workbook could not be loaded: %1")
                             .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        // Set only after the release succeeded, so that a failed one still ends in the
        // destructor's rollback.
        m_done = true;
    }

private:
    sqlite3* m_db;
    bool m_done = false;
};

} // namespace

void loadWorkbook(const QString& path, sqlite3* db)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        failWorkbook(QStringLiteral("The workbook file '%1' could not be found.").arg(shown));
    if (!info.isFile())
        failWorkbook(QStringLiteral("'%1' is not a workbook file.").arg(shown));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failWorkbook(QStringLiteral("The workbook file '%1' could not be opened: %2").arg(shown, file.errorString()));
    // A shorter file gives fewer bytes, which is why the sizes are tested before each memcmp
    // below.
    const QByteArray head = file.read(8);
    file.close();

    static const char zipLocal[] = "PK\x03\x04";
    static const char compound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    Savepoint savepoint(db);
    WorkbookBudget budget(info.size(), shown);
    if (head.size() >= 4 && std::memcmp(head.constData(), zipLocal, 4) == 0)
        loadXlsx(path, db, budget);
    else if (head.size() == 8 && std::memcmp(head.constData(), compound, 8) == 0)
        loadXls(path, db, budget);
    else if (const int version = plainBiffVersion(head))
        failWorkbook(QStringLiteral("The workbook file '%1' is in the BIFF%2 format of early spreadsheet programs, "
                                    "which cannot be read.")
                         .arg(shown)
                         .arg(version));
    else
        failWorkbook(QStringLiteral("The file '%1' is not a workbook that can be read.").arg(shown));
    savepoint.release();
}

} // namespace ado::workbook
