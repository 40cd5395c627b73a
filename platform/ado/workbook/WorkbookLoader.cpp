#include "WorkbookLoader.h"

#include "WorkbookFormats.h"
#include "WorkbookLimits.h"

#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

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

namespace {

// A failed load leaves no table behind, also when the caller already has a
// transaction open.
class Savepoint {
public:
    explicit Savepoint(sqlite3* db) : m_db(db)
    {
        if (sqlite3_exec(db, "SAVEPOINT workbook_load", nullptr, nullptr, nullptr) != SQLITE_OK)
            failWorkbook(QStringLiteral("The workbook could not be loaded: %1")
                             .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Savepoint()
    {
        if (!m_done) {
            sqlite3_exec(m_db, "ROLLBACK TO workbook_load", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE workbook_load", nullptr, nullptr, nullptr);
        }
    }
    void release()
    {
        if (sqlite3_exec(m_db, "RELEASE workbook_load", nullptr, nullptr, nullptr) != SQLITE_OK)
            failWorkbook(QStringLiteral("The workbook could not be loaded: %1")
                             .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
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
    const QByteArray head = file.read(8);
    file.close();

    static const char zipLocal[] = "PK\x03\x04";
    static const char compound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    Savepoint savepoint(db);
    if (head.size() >= 4 && std::memcmp(head.constData(), zipLocal, 4) == 0)
        loadXlsx(path, db);
    else if (head.size() == 8 && std::memcmp(head.constData(), compound, 8) == 0)
        loadXls(path, db);
    else
        failWorkbook(QStringLiteral("The file '%1' is not a workbook that can be read.").arg(shown));
    savepoint.release();
}

} // namespace ado::workbook
