#pragma once

#include <QtGlobal>

// How much a workbook may unpack to before it is refused. A real workbook of a
// million rows unpacks to a few hundred megabytes; a zip bomb is stopped here
// long before it fills the memory. Tests lower the figures to exercise them.
namespace ado::workbook {

struct WorkbookLimits {
    qint64 maxPartBytes = qint64(1) << 30;    // one XML part, unpacked
    qint64 maxTotalBytes = qint64(2) << 30;   // every part of one workbook
    qint64 maxXlsFileBytes = qint64(512) << 20;
};

WorkbookLimits& workbookLimits();

} // namespace ado::workbook
