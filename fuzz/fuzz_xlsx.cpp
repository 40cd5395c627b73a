// A workbook package loaded into a database. The first byte picks the form
// of the rest: even, the bytes of a zip file as they stand; odd, the XML
// parts of a package separated by NUL bytes, zipped here under the names a
// workbook's parts have, so the mutations reach the XML readers instead of
// stopping at the zip format.
#include "FuzzSupport.h"
#include "FuzzWorkbooks.h"

#include <zip.h>

namespace {

const char* const kPartNames[] = {
    "[Content_Types].xml",
    "_rels/.rels",
    "xl/workbook.xml",
    "xl/_rels/workbook.xml.rels",
    "xl/worksheets/sheet1.xml",
    "xl/sharedStrings.xml",
    "xl/styles.xml",
    "xl/worksheets/sheet2.xml",
};

void writePackage(const QString& path, const QByteArray& parts)
{
    QFile::remove(path);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        std::abort();
    const QList<QByteArray> pieces = parts.split('\0');
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(std::size(kPartNames)); ++i) {
        zip_source_t* source = zip_source_buffer(zip, pieces[i].constData(), zip_uint64_t(pieces[i].size()), 0);
        if (!source || zip_file_add(zip, kPartNames[i], source, ZIP_FL_OVERWRITE) < 0)
            std::abort();
    }
    if (zip_close(zip) != 0)
        std::abort();   // the buffers are read at close, while pieces still holds them
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::lowerWorkbookLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const QString path = fuzz::scratchFile(QStringLiteral("input.xlsx"));
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        writePackage(path, rest);
    else
        fuzz::writeFile(path, rest);
    fuzz::loadWorkbook(path);
    return 0;
}
