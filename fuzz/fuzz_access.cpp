// An Access database file: told apart from other files, then copied into a
// database. The input is taken as it stands, and once more padded to whole
// pages when it starts like an Access file, so that the mutations reach the
// copy instead of stopping at the size check.
#include "FuzzSupport.h"

#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <sqlite3.h>

namespace {

void load(const QString& path)
{
    if (!ado::workbook::isAccessFile(path))
        return;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        std::abort();
    try {
        ado::workbook::loadAccessFile(path, db);
    } catch (const core::RuntimeError&) {
        // Refused: a damaged file.
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::scratchFile(QStringLiteral("input.mdb"));
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::writeFile(path, file);
    load(path);

    if (file.size() > 0x14 && ado::workbook::isAccessFile(path)) {
        const qsizetype page = file.at(0x14) == 0 ? 2048 : 4096;
        const qsizetype whole = qMax<qsizetype>(3, (file.size() + page - 1) / page) * page;
        if (whole != file.size()) {
            file.resize(whole, '\0');
            fuzz::writeFile(path, file);
            load(path);
        }
    }
    return 0;
}
