// A workbook file of the older binary format (a compound file holding the
// workbook's records) loaded into a database: it loads or is refused.
#include "FuzzSupport.h"
#include "FuzzWorkbooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::lowerWorkbookLimits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = fuzz::scratchFile(QStringLiteral("input.xls"));
    fuzz::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    fuzz::loadWorkbook(path);
    return 0;
}
