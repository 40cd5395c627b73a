#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace ado::workbook::test {

// An in-memory SQLite database, as the engine hands one to the loaders.
class MemoryDb {
public:
    MemoryDb();
    ~MemoryDb();
    MemoryDb(const MemoryDb&) = delete;
    MemoryDb& operator=(const MemoryDb&) = delete;
    sqlite3* get() const { return m_db; }

    // Every row of a query, its values joined by "|"; Null as "<null>".
    QStringList rows(const QString& sql) const;
    // The tables in the order they were made.
    QStringList tables() const;
    // "name TYPE" for every column of a table.
    QStringList columns(const QString& table) const;

private:
    sqlite3* m_db = nullptr;
};

// A workbook package written part by part, for what the writing library
// never produces: cells without references, error cells, odd targets.
struct RawWorkbook {
    struct SheetPart {
        QString name;
        std::string xml;       // the sheetData content
        std::string target;    // relationship target; "" for worksheets/sheetN.xml
    };
    std::vector<SheetPart> sheets;
    std::vector<std::string> sharedStrings;   // the <si> contents
    std::string numFmts;                      // <numFmt/> elements
    std::vector<int> cellXfs;                 // numFmtId of each cell style
    bool date1904 = false;
    std::map<std::string, std::string> extraParts;
    std::vector<std::string> skipParts;       // part names left out

    void write(const QString& path) const;
};

// A zip archive of the given entries, each stored deflated.
void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& entries);

// A compound file holding the given streams (each padded to at least 4096
// bytes, so that no mini stream is needed).
QByteArray compoundFile(const std::vector<std::pair<QString, QByteArray>>& streams);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray fileDigest(const QString& path);

} // namespace ado::workbook::test
