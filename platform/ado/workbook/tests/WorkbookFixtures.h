#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

struct sqlite3;

// Readable failures for the Qt texts the tests compare.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{ ";
    for (const QString& s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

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
        std::string type = "worksheet";   // the relationship type's last word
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
// bytes, so that no mini stream is needed), after as many unused directory
// entries as asked for.
QByteArray compoundFile(const std::vector<std::pair<QString, QByteArray>>& streams, int unusedEntriesFirst = 0);

// The binary workbook stream of an older-format workbook: cells are numbers,
// shared strings or Booleans; style 1 shows its number as a date.
struct BiffCell {
    enum Kind { Number, String, Boolean } kind = Number;
    int row = 0;
    int column = 0;
    double number = 0;     // the number, the Boolean (0 or 1) or the string's index
    int style = 0;
};
struct BiffSheet {
    QString name;
    std::vector<BiffCell> cells;
};
QByteArray biffWorkbook(const std::vector<BiffSheet>& sheets, const QStringList& strings, bool date1904 = false);

// BIFF records, written one after the other.
struct BiffRecords {
    QByteArray bytes;
    BiffRecords& add(quint16 type, const QByteArray& data);
    static void put16(QByteArray& b, quint16 v);
    static void put32(QByteArray& b, quint32 v);
    static QByteArray number(double v);
    // The row, column and cell style that every cell record starts with.
    static QByteArray cell(int row, int column, int xf);
    static QByteArray wideChars(const QString& s);
};

// A workbook stream as the records give it: the globals' BOF, the given
// global records, a BOUNDSHEET for each sheet, EOF; then each sheet's BOF
// (of the given kind), its records and EOF. BIFF8, or BIFF5 for 0x0500.
struct RawBiffSheet {
    QString name;
    quint8 type = 0;              // as BOUNDSHEET says: 0 worksheet, 1 macro, 2 chart, 6 module
    QByteArray records;
    quint16 bofType = 0x0010;     // as the sheet's BOF says
};
QByteArray rawBiffStream(const QByteArray& globals, const std::vector<RawBiffSheet>& sheets, quint16 version = 0x0600);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray fileDigest(const QString& path);

} // namespace ado::workbook::test
