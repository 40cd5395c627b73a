#pragma once

#include "platform/ado/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The saved-query format without the window: a main file (".orv") holding
// one row that names the side files by full path and keeps the connection
// values, and up to nine side files, each one persisted recordset. Side
// files are named base path & recordset name & ".dat", no separator.
namespace savedqueries {

// The side files in the order the save writes them: the name of the
// main-record column that holds the path, and the file name's ending.
struct SideFile {
    QString column;
    QString suffix;
    bool always;   // written even without rows
};
const QList<SideFile>& sideFiles();

// The fourteen columns of the main record, in order, with their sizes.
struct MainColumn {
    QString name;
    qint64 size;
};
const QList<MainColumn>& mainColumns();

// The main record's column that names the values recordset's file.
extern const QString kQueryValuesColumn;   // "rsOrvQueryValues"

// What the values recordset keeps of the window: its options and lists.
struct QueryValues {
    QStringList tables, unselTables, removeTables, fields, selFields, unselFields;
    qint16 distinct = 0;
    QString topx;
    qint16 percent = 0;
};

// A new main record, open, without rows.
ado::RecordsetPtr newMainRecord();
// rsQueryValues, open, with the options row first and then one row per entry
// of each list; a table of the query's is not listed as available too.
// Throws SaveError for an entry longer than its column.
ado::RecordsetPtr newQueryValues(const QueryValues& values);

// Why a save failed, in words for the person who asked for it.
class SaveError : public std::exception {
public:
    explicit SaveError(QString reason) : m_reason(std::move(reason)), m_what(m_reason.toUtf8()) {}
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QByteArray m_what;
};

struct ConnectionValues {
    QString connectionString;
    qint64 connectTimeout = 0;
    qint64 commandTimeout = 0;
    QString userName;
    QString password;
};

struct SaveRequest {
    QString basePath;   // the main file less ".orv"
    // The model recordsets by their column names of the main record
    // ("rsWhere", "rsGroupBy"...); an absent or column-less rsWhere names no
    // file.
    QHash<QString, ado::RecordsetPtr> recordsets;
    ado::RecordsetPtr queryValues;
    ConnectionValues connection;
};

// Writes the query, all or nothing: every value checked first, every file
// written and flushed under a hidden working name in its folder, then a
// journal of the save flushed beside them, then each old file stepped aside
// under a kept name and the new one renamed into its name (side files before
// the main file, and the side files the query no longer needs stepped aside
// too), and the journal removed last. Until then the next save, open or
// delete of the name undoes the save from the journal (recoverSavedQuery),
// so that the query reads as the old one or as the new one, never a mix. A
// save that fails undoes itself and leaves the old files as they were; one
// whose undo failed leaves that to the next save, open or delete. A save
// of this program writing in the same folder is waited for. mainRecord gets
// its one row (the old rows are deleted) and is closed at the end. Throws
// SaveError.
void writeSavedQuery(const SaveRequest& request, ado::Recordset& mainRecord);

// The query whose main file is mainPath as an interrupted save left it:
// put back as it was before that save, and what the save left (also the
// temporaries of earlier versions, once a few minutes old) removed. Waits a
// few seconds for a save of this program that is writing in the folder, and
// leaves everything while one still is. The open calls it before it reads;
// a save and Delete do so themselves.
void recoverSavedQuery(const QString& mainPath);

// The main file a dialog's name stands for: ".orv" appended unless the name
// ends in it, in any letter case.
QString withOrvSuffix(const QString& fileName);

// Opens a persisted recordset; the data layer's error (3709 for a file that
// is missing, damaged or no recordset) is thrown as it comes.
ado::RecordsetPtr openPersisted(const QString& path);

// Whether an opened file is what the main record takes it for, by its
// columns (names in order, letter case aside): the main record's fourteen
// and exactly one row; for a side file, named by its main-record column, the
// columns its recordset has in the window, rsWhere's all variable-length
// text, the values recordset's nine.
bool isMainRecord(ado::Recordset& rs);
bool isSideRecordset(const QString& column, ado::Recordset& rs);

// The connection values of an opened main record, the password and the
// connection string's passwords opened; nothing when a value is missing,
// a timeout is not a whole number, or a sealed value cannot be opened.
std::optional<ConnectionValues> readConnectionValues(ado::Recordset& mainRecord);

// The values recordset read back (the options from its first row).
// Every pass ends quietly where the rows end or a value cannot be read.
// A table never stands in both table lists: one that a save listed as
// available too was one the user had not chosen (a save made before the
// tables were taken kept the host's whole list as the query's), unless
// every table is such, as with the host's fixed tables.
QueryValues readQueryValues(ado::Recordset& queryValues);

// The files of the query whose main file is mainPath, found by the naming
// rule: the main file first, then the nine side files.
QStringList savedQueryFiles(const QString& mainPath);

// Deletes those files, after an interrupted save of the query was undone and
// its working files removed; a missing file is passed over. Returns a line per file
// that exists and could not be deleted: the path and the system's reason.
QStringList deleteSavedQueryFiles(const QString& mainPath);

} // namespace savedqueries
