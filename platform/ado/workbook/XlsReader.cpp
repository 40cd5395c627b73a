#include "SheetTable.h"
#include "WorkbookFormats.h"
#include "WorkbookLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

#include <cstring>

// The older binary workbook, read through freexl, which turns the cells'
// date formats into date texts itself.
namespace ado::workbook {

namespace {

// A password-protected .xlsx is not a zip but a compound file whose streams
// are named EncryptionInfo and EncryptedPackage. The directory holds the
// names in UTF-16; finding one there is enough to tell the user why the
// file cannot be read.
bool looksLikeEncryptedPackage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray needle;
    for (char c : std::string("EncryptedPackage")) {
        needle += c;
        needle += '\0';
    }
    const qint64 chunk = 1 << 20;
    QByteArray carry;
    for (qint64 seen = 0; seen < workbookLimits().maxXlsFileBytes && !file.atEnd(); seen += chunk) {
        QByteArray block = carry + file.read(chunk);
        if (block.contains(needle))
            return true;
        carry = block.right(needle.size());
    }
    return false;
}

std::string isoFromFreexl(unsigned char type, const char* text)
{
    if (!text)
        return {};
    std::string s(text);
    if (type == FREEXL_CELL_DATE)
        return s + " 00:00:00";
    if (type == FREEXL_CELL_TIME)
        return "1899-12-30 " + s;
    return s;
}

class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

} // namespace

void loadXls(const QString& path, sqlite3* db)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo(path).size() > workbookLimits().maxXlsFileBytes)
        failWorkbook(QStringLiteral("The workbook file '%1' is too large to be read.").arg(shown));

    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        if (looksLikeEncryptedPackage(path))
            failWorkbook(QStringLiteral("The workbook file '%1' is protected by a password and cannot be read.")
                             .arg(shown));
        if (opened == FREEXL_FILE_NOT_FOUND)
            failWorkbook(QStringLiteral("The workbook file '%1' could not be opened.").arg(shown));
        failWorkbook(QStringLiteral("The workbook file '%1' is damaged or is not a workbook (error %2).")
                         .arg(shown)
                         .arg(opened));
    }
    unsigned int password = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        failWorkbook(QStringLiteral("The workbook file '%1' is protected by a password and cannot be read.").arg(shown));

    unsigned int sheetCount = 0;
    // Every workbook has a sheet; a stream without one is not a workbook.
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0)
        failWorkbook(QStringLiteral("The workbook file '%1' is damaged: its sheets cannot be read.").arg(shown));

    for (unsigned int s = 0; s < sheetCount; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(s), &name) != FREEXL_OK || !name
            || freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(s)) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK)
            failWorkbook(QStringLiteral("The workbook file '%1' is damaged: a sheet cannot be read.").arg(shown));

        Sheet sheet;
        sheet.name = QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(xls.handle, r, c, &v) != FREEXL_OK)
                    failWorkbook(QStringLiteral("The workbook file '%1' is damaged: a cell cannot be read.").arg(shown));
                Cell cell;
                cell.row = r;
                cell.column = c;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = CellKind::Text;
                    cell.text = sheet.addText(v.value.text_value ? v.value.text_value : "");
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.kind = CellKind::Date;
                    cell.text = sheet.addText(isoFromFreexl(v.type, v.value.text_value));
                    break;
                default:
                    continue;
                }
                sheet.cells.push_back(cell);
            }
        }
        writeSheetTable(db, sheet, ExcelSource);
    }
}

} // namespace ado::workbook
