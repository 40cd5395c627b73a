#include "savedqueries/SpreadsheetExport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"
#include "platform/shell/ShellExecute.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace savedqueries {

namespace {

const QString kSource = QStringLiteral("Spreadsheet");

ado::ConnectionPtr openReadOnly(const ExportSource& source)
{
    // Its own connection, so the export neither waits on nor changes the
    // shared one, and read-only, so the statement can change nothing.
    ado::ConnectionPtr connection = ado::Connection::create();
    // The mode has to be set before open, as ADO refuses to change it on an open connection.
    connection->setMode(ado::adModeRead);
    if (!source.userName.isEmpty() || !source.password.isEmpty())
        connection->open(source.connectionString, source.userName, source.password);
    else
        connection->open(source.connectionString);
    return connection;
}

// The private folder privateExportPath made goes again when nothing came of it.
void removeEmptyFolder(const QString& path)
{
    // rmdir removes only an empty folder, and a file already at the path keeps its folder.
    if (!QFileInfo::exists(path))
        QDir().rmdir(QFileInfo(path).absolutePath());
}

} // namespace

ExportedWorkbook exportQueryResults(const ExportSource& source, spreadsheet::ExportLayout layout,
                                    const ExportStages& stages, const std::function<void(const QString&)>& status)
{
    const auto report = [&](const QString& text) {
        if (status && !text.isEmpty())
            status(text);
    };
    ado::ConnectionPtr connection = openReadOnly(source);
    report(stages.importing);
    const ado::RecordsetPtr rows = connection->execute(source.sql);
    if (!rows || rows->state() != ado::adStateOpen)
        throw core::RuntimeError(3704, QStringLiteral("The statement returns no rows to export."), kSource);

    report(stages.writing);
    const QString path = spreadsheet::privateExportPath();
    try {
        spreadsheet::writeWorkbook(path, *rows, layout);
    } catch (...) {
        removeEmptyFolder(path);
        throw;
    }
    rows->close();
    connection->close();

    if (shell::openLink(QUrl::fromLocalFile(path)))
        return {path, true};
    // A whole workbook nobody opened is kept where the person finds it, not
    // in a temporary folder nobody chose.
    try {
        return {spreadsheet::keepInDocuments(path), false};
    } catch (const core::RuntimeError& e) {
        throw core::RuntimeError(e.number(),
                                 QStringLiteral("No program opened the workbook, and it stays as %1: %2")
                                     .arg(QDir::toNativeSeparators(path), e.description()),
                                 kSource);
    }
}

} // namespace savedqueries
