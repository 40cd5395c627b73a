#pragma once

// What the workbook targets share: lower limits, and a load into a fresh
// in-memory database that takes a refusal as an answer.
#include "platform/ado/workbook/WorkbookLimits.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QString>
#include <sqlite3.h>

#include <cstdlib>

namespace fuzz {

// A few bytes may ask for the limit; a real workbook's figures would make
// each such input take seconds and gigabytes.
inline void lowerWorkbookLimits()
{
    auto& limits = ado::workbook::workbookLimits();
    limits.maxPartBytes = 8 << 20;
    limits.maxTotalBytes = 16 << 20;
    limits.maxXlsFileBytes = 16 << 20;
    limits.maxTableBytes = 64 << 20;
    limits.smallFileBytes = 16 << 20;
}

inline void loadWorkbook(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        std::abort();
    try {
        ado::workbook::loadWorkbook(path, db);
    } catch (const core::RuntimeError&) {
        // Refused: that is the answer for a file that is not a workbook.
    }
    sqlite3_close(db);
}

} // namespace fuzz
