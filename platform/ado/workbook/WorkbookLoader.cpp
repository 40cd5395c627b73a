#include "WorkbookLoader.h"

#include "platform/core/ErrorInfo.h"

namespace ado::workbook {

void loadWorkbook(const QString&, sqlite3*)
{
    throw core::RuntimeError(-2147467259, QStringLiteral("Workbook files cannot be read yet."),
                             QStringLiteral("Microsoft Excel Driver"));
}

bool isAccessFile(const QString&)
{
    return false;
}

void loadAccessFile(const QString&, sqlite3*)
{
    throw core::RuntimeError(-2147467259, QStringLiteral("Access database files cannot be read yet."),
                             QStringLiteral("Microsoft JET Database Engine"));
}

} // namespace ado::workbook
