#pragma once

#include "platform/spreadsheet/Workbook.h"

#include <QString>
#include <functional>

// The export of the last run's statement to a workbook, without the window:
// the statement runs again on a private read-only connection, every row of
// it, the workbook is written to a private folder and handed to the
// desktop's program for .xlsx files.
namespace savedqueries {

struct ExportSource {
    QString connectionString;   // the shared connection's
    QString userName;
    QString password;
    QString sql;
};

// What the export reports as it goes ("Importing Data  ...", ...), before
// each stage.
struct ExportStages {
    QString importing;
    QString writing;
};

struct ExportedWorkbook {
    QString path;
    // False when no program took the file: it was then moved into the user's
    // documents folder, to path, for the person to open.
    bool opened = false;
};

// Runs the export. Throws core::RuntimeError naming the cause: the
// connection, the statement, a statement without rows to show, the sheet's
// limits, the folder, the disk, or a workbook no program took that cannot be
// moved (it then stays, and the message gives its path). On any other
// failure nothing is left behind.
ExportedWorkbook exportQueryResults(const ExportSource& source, spreadsheet::ExportLayout layout,
                                    const ExportStages& stages = {},
                                    const std::function<void(const QString&)>& status = {});

} // namespace savedqueries
