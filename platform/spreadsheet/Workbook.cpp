/*
 * Exports a recordset as an .xlsx workbook, adds empty pivot tables over its rows when asked, and
 * provides the private folder and the final home for such files. The rows are read once for the
 * sheet, gathering statistics on each column, and a second time for the pivot cache when there are
 * pivots. A Writer carries that state from step to step, so its steps depend on their order:
 * check, sheets, records, then the pivot parts. The file is built under a reserved name beside its
 * target and renamed only when finished, so a failed export leaves an existing workbook as it was.
 */
#include "Workbook.h"

#include "Cells_p.h"
#include "Package_p.h"

#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QSet>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace spreadsheet {

using namespace detail;

// The order of the list is the order of the tabs. An empty pivotTable marks the sheet that takes
// the rows, and check() accepts only lists with exactly one of those.
QList<SheetSpec> sheetsOf(ExportLayout layout)
{
    const QString rows = QStringLiteral("Query Results");
    switch (layout) {
    case ExportLayout::DataAndPivot:
        return {{QStringLiteral("Pivot Report"), QStringLiteral("QueryBuilder Data")}, {rows, {}}};
    case ExportLayout::Data:
        return {{rows, {}}};
    case ExportLayout::Pivot:
        // The rows are still written when only the pivot is to be seen, because the cache names
        // their sheet as its source. The sheet is hidden instead.
        return {{QStringLiteral("Pivot Table"), QStringLiteral("Pivot Results")}, {rows, {}, true}};
    }
    // A layout outside the enumeration gives an empty list, which check() refuses because it has
    // no sheet for the rows.
    return {};
}

namespace {

constexpr qint64 kLimitError = 5;   // the runtime's "invalid procedure call or argument"
constexpr qint64 kFileError = 75;   // the runtime's "path/file access error"

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// libxml2 takes its strings as unsigned char, so plain literals need this cast.
const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// Groups digits the English way whatever the user's locale, to match the English messages: 1048576
// gives "1,048,576".
QString thousands(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// What a column holds, for the pivot cache's description of its field.
struct FieldStats {
    bool text = false, number = false, date = false, boolean = false, blank = false;
    // integers starts true and is cleared by the first number with a fraction: 3, 4, 2.5 leaves it
    // false. It means something only once number is set, since a column without numbers keeps it
    // true.
    bool integers = true, longText = false;
    // These bounds hold only while number is set, and the dates below only while date is set.
    // Until then they are just initial values.
    double minNumber = 0, maxNumber = 0;
    QDateTime minDate, maxDate;

    // Texts and Booleans are listed once each and the records point at them,
    // as the spreadsheet writes them; numbers and dates stand in the records.
    bool listed() const { return text || boolean || (number && date) || (!number && !date); }

    // Takes one cell of the column, blanks included. writeRows() must have passed every row
    // through here before listed() can be trusted for the records, because one late text changes
    // the answer for the whole column.
    void add(const Cell& c)
    {
        switch (c.kind) {
        case CellKind::Blank: blank = true; break;
        case CellKind::Text: text = true; longText = longText || c.text.size() > 255; break;
        case CellKind::Boolean: boolean = true; break;
        case CellKind::Number:
            // The flag is tested before it is set below, so the first number seeds both bounds.
            // Without that, a column holding only 5 would keep a minimum of 0.
            if (!number || c.number < minNumber)
                minNumber = c.number;
            if (!number || c.number > maxNumber)
                maxNumber = c.number;
            number = true;
            integers = integers && c.number == double(qint64(c.number));
            break;
        // Dates and times share one flag and one range, so a column mixing the two still counts as
        // a single kind.
        case CellKind::Date: case CellKind::Time:
            if (!date || c.date < minDate)
                minDate = c.date;
            if (!date || c.date > maxDate)
                maxDate = c.date;
            date = true;
            break;
        }
    }
};

// The file being written, removed unless it is finished.
class PendingFile {
public:
    explicit PendingFile(QString path) : m_path(std::move(path)) {}
    // Also runs while an exception unwinds, which is how a failed export cleans up after itself.
    ~PendingFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    // Two copies would both own the file, and the first to go would remove it under the other.
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    const QString& path() const { return m_path; }
    // Gives up ownership by emptying the path, so path() is of no use afterwards. Callers that
    // still need the name must take it first.
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// A name of our own beside the target, made with the owner's rights only.
QString reserveName(const QString& dir, const QString& stem)
{
    // For the stem "a.xlsx" the pattern is ".a.xlsx.XXXXXX" in the target's own folder. Staying in
    // that folder keeps the later rename within one filesystem.
    QByteArray templ = QFile::encodeName(dir + QStringLiteral("/.") + stem + QStringLiteral(".XXXXXX"));
    // mkstemp replaces the X's in place and creates the file, so the name is really taken. The
    // descriptor is closed at once because the writers reopen the file by name.
    const int fd = ::mkstemp(templ.data());
    if (fd < 0)
        fail(kFileError, QStringLiteral("The folder '%1' cannot be written: %2.")
                             .arg(QDir::toNativeSeparators(dir), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    return QFile::decodeName(templ);
}

// Both arguments count from zero: (0, 0) is "A1" and (27, 9) is "AB10".
QString cellName(int column, qint64 row)
{
    QString letters;
    // Column letters have no zero digit, hence the minus one in both the remainder and the
    // quotient. For column 27, c is 28 and gives B, then c is 1 and gives A. Column 25 gives Z and
    // stops.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// The field names as a pivot cache needs them: none empty, none twice (in any letter case).
QStringList cacheFieldNames(const QStringList& names)
{
    QStringList out;
    QSet<QString> seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // An empty name becomes its position counted from one, so an unnamed third field is
        // "Column3".
        const QString base = names[i].isEmpty() ? QStringLiteral("Column%1").arg(i + 1) : names[i];
        QString name = base;
        // The number is appended to the base and tried again until nothing matches: "Name", "name"
        // gives "Name", "name2", and "a", "a", "a2" gives "a", "a2", "a22". Earlier fields keep
        // their names.
        for (int n = 2; seen.contains(name.toCaseFolded()); ++n)
            name = base + QString::number(n);
        seen.insert(name.toCaseFolded());
        out << name;
    }
    return out;
}

// Serves one export: check() appends to m_names, so a second write() on the same object would
// double the fields. The recordset and the sheet list are held by reference and must outlive it.
class Writer {
public:
    Writer(const ado::Recordset& rows, const QList<SheetSpec>& sheets) : m_rows(rows), m_sheets(sheets) {}

    void write(const QString& path);

private:
    void check();
    void writeSheets(const QString& file, const QString& tmpdir);
    void writeRows(lxw_workbook* wb, lxw_worksheet* ws);
    void checkRowsFile(lxw_worksheet* ws) const;
    void checkParts(const QString& file, const std::string& rowsPart, int error) const;
    void writeRecords(const QString& file);
    QByteArray cacheDefinition(const std::string& recordsId) const;
    QByteArray pivotTable(const QString& name, int cacheId) const;
    void addPivots(const QString& file, const QString& recordsFile);

    const ado::Recordset& m_rows;
    const QList<SheetSpec>& m_sheets;
    QString m_shown;   // the workbook, as failures name it
    // Found by check() and named in the cache definition as the source of the pivot's rows.
    QString m_dataSheet;
    qint64 m_rowsBytes = 0;   // the rows' XML, as the writer's temporary file holds it
    // The names as the recordset gives them, possibly empty or repeated. cacheFieldNames() derives
    // the usable ones where they are needed, with the same result each time.
    QStringList m_names;
    // Taken once in check(), so the sheet, the records and the source range agree on the number of
    // rows.
    qint64 m_rowCount = 0;
    // One entry per field, filled by writeRows() and read by writeRecords() and cacheDefinition().
    std::vector<FieldStats> m_stats;
    // Filled by writeRecords(). A value's position here is the index the records use, so the order
    // must not change before cacheDefinition() writes the lists.
    std::vector<std::vector<std::string>> m_items;   // the listed values of each field, as XML
};

// Makes the refusals that need no look at the values, before anything is created on disk, and
// fills in the names, the counts and the empty statistics that the later steps index by column.
void Writer::check()
{
    if (m_rows.state() != ado::adStateOpen)
        fail(kLimitError, QStringLiteral("The results are not open."));
    int dataSheets = 0;
    for (const SheetSpec& s : m_sheets) {
        if (s.pivotTable.isEmpty()) {
            ++dataSheets;
            // With several such sheets the last name would stay here, but the count below refuses
            // that list anyway.
            m_dataSheet = s.name;
        }
    }
    if (dataSheets != 1)
        fail(kLimitError, QStringLiteral("A workbook of results holds its rows on exactly one sheet."));
    const int columns = m_rows.fields().count();
    if (columns == 0)
        fail(kLimitError, QStringLiteral("The results have no fields to write."));
    if (columns > kMaxColumns)
        fail(kLimitError, QStringLiteral("The results have %1 fields; a sheet holds at most %2 columns.")
                              .arg(thousands(columns), thousands(kMaxColumns)));
    m_rowCount = m_rows.visibleRowCount();
    if (m_rowCount > kMaxDataRows)
        fail(kLimitError, QStringLiteral("The results have %1 rows; a sheet holds at most %2 below the field names.")
                              .arg(thousands(m_rowCount), thousands(kMaxDataRows)));
    for (int c = 0; c < columns; ++c)
        m_names << m_rows.fields().item(c).name();
    for (const QString& name : m_names)
        if (name.size() > kMaxTextLength)
            fail(kLimitError, QStringLiteral("A field name has %1 characters; a cell holds at most %2.")
                                  .arg(thousands(name.size()), thousands(kMaxTextLength)));
    m_stats.assign(size_t(columns), FieldStats());
}

// The rows go to the writer's temporary file, whose failed writes the
// writer does not report: a full disk would otherwise give a workbook short
// of rows.
void Writer::checkRowsFile(lxw_worksheet* ws) const
{
    // In constant memory mode libxlsxwriter streams the sheet's rows into this file.
    FILE* f = ws->optimize_tmpfile;
    // Cleared so that an unrelated earlier failure is not reported as the reason.
    errno = 0;
    if (!f)
        failWrite(m_shown, errno);
    // Flushing forces buffered bytes out, so a full disk shows now. The stream's error flag covers
    // writes that failed earlier, when the buffer was emptied on its own.
    if (std::fflush(f) != 0 || std::ferror(f))
        failWrite(m_shown, errno);
}

// Writes the header and the rows from top to bottom, as constant memory mode requires, and
// collects the column statistics in the same pass.
void Writer::writeRows(lxw_workbook* wb, lxw_worksheet* ws)
{
    checkRowsFile(ws);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    lxw_format* timeFormat = workbook_add_format(wb);
    format_set_num_format(timeFormat, "hh:mm:ss");

    const int columns = int(m_names.size());
    // The pivot over these rows needs a name in every header cell.
    const QStringList cacheNames = cacheFieldNames(m_names);
    // The sheet shows a repeated name as it is and only fills in an empty one. The cache
    // definition uses the distinct names instead.
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c),
                               sheetText(m_names[c].isEmpty() ? cacheNames[c] : m_names[c]).constData(),
                               nullptr);
    for (qint64 r = 0; r < m_rowCount; ++r) {
        // Row 0 holds the field names, so record r goes to sheet row r + 1.
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const Cell cell = cellOf(m_rows.valueAt(r, c));
            // Done before the cell is written and for blanks too, as the cache must say whether a
            // column has any.
            m_stats[size_t(c)].add(cell);
            const lxw_col_t col = lxw_col_t(c);
            lxw_error e = LXW_NO_ERROR;
            switch (cell.kind) {
            case CellKind::Blank:
                // Nothing is written for a blank; the sheet simply has no cell there.
                break;
            case CellKind::Number:
                e = worksheet_write_number(ws, row, col, cell.number, nullptr);
                break;
            case CellKind::Boolean:
                e = worksheet_write_boolean(ws, row, col, cell.flag, nullptr);
                break;
            case CellKind::Text:
                if (cell.text.size() > kMaxTextLength)
                    fail(kLimitError,
                         QStringLiteral("The value of the field '%1' in row %2 has %3 characters; a cell holds at most %4.")
                             .arg(m_names[c], thousands(r + 1), thousands(cell.text.size()), thousands(kMaxTextLength)));
                e = worksheet_write_string(ws, row, col, sheetText(cell.text).constData(), nullptr);
                break;
            case CellKind::Date: case CellKind::Time: {
                const QDate d = cell.date.date();
                const QTime t = cell.date.time();
                const bool timeOnly = cell.kind == CellKind::Time;
                // With year, month and day all zero the library stores only the fraction of a day,
                // so 18:00 becomes 0.75.
                lxw_datetime dt{timeOnly ? 0 : d.year(), timeOnly ? 0 : d.month(), timeOnly ? 0 : d.day(),
                                t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                // A date whose time is exactly midnight is shown without a time, so one column can
                // hold cells in both the date and the date and time format.
                lxw_format* f = timeOnly ? timeFormat : t.msecsSinceStartOfDay() == 0 ? dateFormat : dateTimeFormat;
                e = worksheet_write_datetime(ws, row, col, &dt, f);
                break;
            }
            }
            if (e != LXW_NO_ERROR)
                fail(kFileError, QStringLiteral("Row %1 cannot be written: %2.")
                                     .arg(thousands(r + 1), QString::fromUtf8(lxw_strerror(e))));
        }
        // Looks at the file after rows 4096, 8192 and so on, so a full disk ends a long export
        // early without the cost of a flush on every row.
        if (r % 4096 == 4095)
            checkRowsFile(ws);
    }
    lxw_worksheet_write_single_row(ws);   // the last row, which the writer holds until it closes
    checkRowsFile(ws);
    // Measured only after the last row is out and flushed, since checkParts() takes it as the
    // least the finished part must contain.
    m_rowsBytes = std::ftell(ws->optimize_tmpfile);
}

// The writer also assembles each part in a temporary file before it goes
// into the package, and a failed write there goes unreported too: on a disk
// that filled up meanwhile, a part comes out cut short in a package that is
// otherwise whole. So every small part must read back as well-formed XML,
// and the rows' part must be at least as long as the rows.
void Writer::checkParts(const QString& file, const std::string& rowsPart, int error) const
{
    int zipError = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &zipError);
    if (!z)
        failWrite(m_shown, error);
    bool whole = true;
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < entries && whole; ++i) {
        zip_stat_t st;
        // Without a recorded size there is nothing to compare or allocate by, so such an entry
        // counts as damaged.
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            whole = false;
            break;
        }
        const std::string name = st.name;
        if (name == rowsPart) {
            // The minus one drops the literal's terminating zero. The tags take 35 bytes, so 1000
            // bytes of rows need a part of at least 1035.
            static constexpr qint64 closingTags = sizeof "<sheetData></sheetData></worksheet>" - 1;
            // This part can be huge, so it is judged by its uncompressed size alone and never
            // loaded or parsed.
            whole = qint64(st.size) >= m_rowsBytes + closingTags;
            continue;
        }
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        whole = f && zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size);
        if (f)
            zip_fclose(f);
        // Parsing is the test: a part cut short has unclosed elements and gives no document. An
        // empty part fails as well.
        xmlDoc* doc = whole ? xmlReadMemory(bytes.constData(), int(bytes.size()), name.c_str(), nullptr, XML_PARSE_NONET)
                            : nullptr;
        whole = doc != nullptr;
        xmlFreeDoc(doc);
    }
    // Closes the archive without writing, as it was opened only to be read.
    zip_discard(z);
    if (whole)
        return;
    // The writer's temporary files are gone by now. It held the rows and
    // their copy in the sheet's part at once: a folder with less room than
    // that was full while it wrote.
    struct statvfs fs {};
    // Only guesses when the system gave no reason. With 300 MB of rows and 500 MB free, less than
    // the 600 MB needed at once, the failure is reported as a full disk.
    if (!error && ::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) == 0
        && qint64(fs.f_bavail) * qint64(fs.f_frsize) < 2 * m_rowsBytes)
        error = ENOSPC;
    failWrite(m_shown, error);
}

// Builds the whole workbook except its pivot parts. Pivot sheets are left empty here and get their
// tables in addPivots().
void Writer::writeSheets(const QString& file, const QString& tmpdir)
{
    // Kept in a variable because the options only point at its characters.
    const QByteArray tmp = QFile::encodeName(tmpdir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go to disk as they come
    // The temporary files go beside the target, so they use the same free space that checkParts()
    // measures afterwards.
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!wb)
        fail(kFileError, QStringLiteral("The workbook '%1' cannot be made.").arg(m_shown));
    bool activated = false;
    std::string rowsPart;
    try {
        for (const SheetSpec& spec : m_sheets) {
            lxw_worksheet* ws = workbook_add_worksheet(wb, spec.name.toUtf8().constData());
            if (!ws)
                fail(kLimitError, QStringLiteral("The sheet name '%1' cannot be used.").arg(spec.name));
            if (spec.hidden) {
                worksheet_hide(ws);
            } else if (!activated) {
                // The first visible sheet is the one the workbook opens on; a hidden sheet must
                // not be chosen.
                worksheet_activate(ws);
                activated = true;
            }
            if (spec.pivotTable.isEmpty()) {
                writeRows(wb, ws);
                // The library numbers sheet parts in the order they are added, from one. The
                // address of spec minus the start of the list gives its index, so the second sheet
                // is sheet2.xml; this needs spec to be a reference, not a copy.
                rowsPart = "xl/worksheets/sheet" + std::to_string(&spec - m_sheets.data() + 1) + ".xml";
            }
        }
    } catch (...) {
        // Closing is also what frees the workbook. Its result does not matter here: the first
        // failure is passed on, and the caller's PendingFile removes the file.
        workbook_close(wb);
        throw;
    }
    errno = 0;
    const lxw_error e = workbook_close(wb);
    // The writer's own text for a failed file operation is only "Zip generic
    // error"; the system's reason is still in errno.
    const int error = errno;
    // A system reason is preferred to the library's text; that text is used only when errno stayed
    // zero.
    if (e != LXW_NO_ERROR && error)
        failWrite(m_shown, error);
    if (e != LXW_NO_ERROR)
        fail(kFileError, QStringLiteral("The workbook '%1' cannot be written: %2.")
                             .arg(m_shown, QString::fromUtf8(lxw_strerror(e))));
    // A successful close is not yet proof of a whole file, so the parts are read back.
    checkParts(file, rowsPart, error);
}

// One value as the cache lists or records it.
void appendItem(std::string& out, const Cell& c)
{
    // The same XML serves inside the records and in a field's list, so writeRecords() can use it
    // as the key for finding equal values.
    switch (c.kind) {
    case CellKind::Blank: out += "<m/>"; return;
    case CellKind::Number: out += "<n v=\""; appendNumber(out, c.number); out += "\"/>"; return;
    case CellKind::Boolean: out += c.flag ? "<b v=\"1\"/>" : "<b v=\"0\"/>"; return;
    case CellKind::Text: out += "<s v=\""; appendEscaped(out, c.text); out += "\"/>"; return;
    case CellKind::Date: case CellKind::Time: out += "<d v=\""; out += isoDateTime(c.date); out += "\"/>"; return;
    }
}

// Reads all rows again rather than sharing the first pass, because whether a column is listed is
// known only after its last row: a single text at the end turns a column of numbers into a listed
// one.
void Writer::writeRecords(const QString& file)
{
    FILE* f = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!f)
        failWrite(m_shown, errno);
    const int columns = int(m_names.size());
    // For each column, maps a value's XML to its position in m_items.
    std::vector<std::unordered_map<std::string, int>> index(static_cast<size_t>(columns));
    m_items.assign(size_t(columns), {});
    std::string out;
    out.reserve(1 << 20);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotCacheRecords xmlns=\"";
    out += kMainNs;
    out += "\" xmlns:r=\"";
    out += kRelNs;
    out += "\" count=\"" + std::to_string(m_rowCount) + "\">";
    std::string item;
    int error = 0;
    const auto flush = [&] {
        // Keeps the failure instead of throwing, so the file still gets closed. The row loop stops
        // on it.
        if (std::fwrite(out.data(), 1, out.size(), f) != out.size())
            error = errno;
        out.clear();
    };
    for (qint64 r = 0; r < m_rowCount && !error; ++r) {
        out += "<r>";
        for (int c = 0; c < columns; ++c) {
            const Cell cell = cellOf(m_rows.valueAt(r, c));
            // Columns of only numbers or only dates carry their values in place, and their blanks
            // as well.
            if (!m_stats[size_t(c)].listed()) {
                appendItem(out, cell);
                continue;
            }
            item.clear();
            appendItem(item, cell);
            // The next free position is stored only when the value is new. The values a, b, a give
            // the list a, b and the indexes 0, 1, 0. As the key includes the element, the number 1
            // and the text "1" stay apart.
            auto [it, added] = index[size_t(c)].try_emplace(item, int(m_items[size_t(c)].size()));
            if (added)
                m_items[size_t(c)].push_back(item);
            out += "<x v=\"" + std::to_string(it->second) + "\"/>";
        }
        out += "</r>";
        // Flushes a little before the reserved megabyte is full, so rows of ordinary length do not
        // make the buffer grow. A longer row still fits, as the string grows.
        if (out.size() > (1 << 20) - 4096)
            flush();
    }
    out += "</pivotCacheRecords>";
    if (!error)
        flush();
    // The last buffered bytes may fail only here. An earlier error is kept, being nearer the
    // cause.
    if (std::fclose(f) != 0 && !error)
        error = errno;
    if (error)
        failWrite(m_shown, error);
}

std::string number(double v)
{
    std::string s;
    appendNumber(s, v);
    return s;
}

// Must follow writeRecords(), which fills the lists. recordsId is the id of the relationship from
// this definition to its records, so that relationship has to be added first.
QByteArray Writer::cacheDefinition(const std::string& recordsId) const
{
    const int columns = int(m_names.size());
    const QStringList names = cacheFieldNames(m_names);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotCacheDefinition xmlns=\"";
    out += kMainNs;
    out += "\" xmlns:r=\"";
    out += kRelNs;
    // refreshOnLoad asks the spreadsheet to rebuild the cache from the sheet when it opens the
    // workbook.
    out += "\" r:id=\"" + recordsId + "\" refreshOnLoad=\"1\" recordCount=\"" + std::to_string(m_rowCount)
        + "\" createdVersion=\"3\" refreshedVersion=\"3\" minRefreshableVersion=\"3\">";
    out += "<cacheSource type=\"worksheet\"><worksheetSource ref=\"";
    // The range includes the header row, so the row count is also the zero-based index of the last
    // row: 3 fields and 10 rows give A1:C11, and no rows give A1:C1.
    out += (cellName(0, 0) + u':' + cellName(columns - 1, m_rowCount)).toStdString();
    out += "\" sheet=\"";
    appendEscaped(out, m_dataSheet);
    out += "\"/></cacheSource><cacheFields count=\"" + std::to_string(columns) + "\">";
    for (int c = 0; c < columns; ++c) {
        const FieldStats& s = m_stats[size_t(c)];
        out += "<cacheField name=\"";
        appendEscaped(out, names[c]);
        out += "\" numFmtId=\"0\"><sharedItems";
        if (!s.text)
            out += " containsSemiMixedTypes=\"0\"";
        // The schema takes this attribute as true when it is absent, so it is written only to deny
        // it, for columns with dates and no other kind besides blanks.
        if (s.date && !s.text && !s.number && !s.boolean)
            out += " containsNonDate=\"0\"";
        if (s.date)
            out += " containsDate=\"1\"";
        if (!s.text)
            out += " containsString=\"0\"";
        if (s.blank)
            out += " containsBlank=\"1\"";
        // Blanks are not counted as a kind: numbers with gaps are not mixed, numbers with texts
        // are.
        if (int(s.text) + int(s.number) + int(s.date) + int(s.boolean) > 1)
            out += " containsMixedTypes=\"1\"";
        if (s.number) {
            out += " containsNumber=\"1\"";
            if (s.integers)
                out += " containsInteger=\"1\"";
            out += " minValue=\"" + number(s.minNumber) + "\" maxValue=\"" + number(s.maxNumber) + '"';
        }
        if (s.date)
            out += " minDate=\"" + isoDateTime(s.minDate) + "\" maxDate=\"" + isoDateTime(s.maxDate) + '"';
        if (s.longText)
            out += " longText=\"1\"";
        if (!s.listed()) {
            out += "/></cacheField>";
            continue;
        }
        // Written in the order of first appearance, which is what the indexes in the records refer
        // to.
        const std::vector<std::string>& items = m_items[size_t(c)];
        out += " count=\"" + std::to_string(items.size()) + "\">";
        for (const std::string& i : items)
            out += i;
        out += "</sharedItems></cacheField>";
    }
    out += "</cacheFields></pivotCacheDefinition>";
    return QByteArray::fromStdString(out);
}

// Describes a pivot table with no field placed on any axis, for the user to arrange. cacheId must
// be the number the workbook gives the cache in its pivotCaches element.
QByteArray Writer::pivotTable(const QString& name, int cacheId) const
{
    const int columns = int(m_names.size());
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<pivotTableDefinition xmlns=\"";
    out += kMainNs;
    out += "\" name=\"";
    appendEscaped(out, name);
    out += "\" cacheId=\"" + std::to_string(cacheId)
        + "\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\""
          " applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"3\""
          " minRefreshableVersion=\"3\" createdVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\""
          " indent=\"0\" outline=\"1\" outlineData=\"1\">"
          // An empty pivot table takes the room of its drop areas from its top left cell.
          "<location ref=\"A1:C18\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"0\"/>";
    out += "<pivotFields count=\"" + std::to_string(columns) + "\">";
    // One entry per cache field and in the same order, since a pivot table refers to the cache's
    // fields by position.
    for (int c = 0; c < columns; ++c)
        out += "<pivotField showAll=\"0\"/>";
    out += "</pivotFields><pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\" showColHeaders=\"1\""
           " showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/></pivotTableDefinition>";
    return QByteArray::fromStdString(out);
}

// Adds the parts a pivot needs and links them: the workbook and each pivot table point to the
// cache definition, the definition to its records, and a sheet to its table. All of it waits in
// the Package until commit().
void Writer::addPivots(const QString& file, const QString& recordsFile)
{
    Package pkg(file, m_shown);
    std::string workbookPart;
    // The empty name stands for the package itself, whose relationships lead to the main part.
    for (const Relationship& r : pkg.relationships({}))
        if (r.type == reltype::officeDocument)
            workbookPart = r.target;
    if (workbookPart.empty() || !pkg.has(workbookPart))
        fail(kFileError, QStringLiteral("The workbook has no main part."));
    const std::string folder = folderOf(workbookPart);
    const std::vector<Relationship> workbookRels = pkg.relationships(workbookPart);

    const QByteArray workbookXml = pkg.read(workbookPart);
    xmlDoc* doc = xmlReadMemory(workbookXml.constData(), int(workbookXml.size()), workbookPart.c_str(), nullptr,
                                XML_PARSE_NONET);
    if (!doc || !xmlDocGetRootElement(doc)) {
        // Freed by hand because the owner below does not exist yet; from there on every exit,
        // exceptions included, frees it.
        xmlFreeDoc(doc);
        fail(kFileError, QStringLiteral("The workbook's main part is not well-formed XML."));
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> hold(doc, xmlFreeDoc);
    xmlNode* root = xmlDocGetRootElement(doc);

    // The sheets by name, each a part found through its relationship.
    std::unordered_map<std::string, std::string> sheetParts;
    xmlNode* pivotCaches = nullptr;
    xmlNode* before = nullptr;   // what pivotCaches must stand before, in the schema's order
    // Becomes one more than the highest id in use: with caches 3 and 7 present the new one is 8,
    // and with none it is 1.
    int cacheId = 1;
    static const char* const after[] = {"smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr",
                                        "webPublishObjects", "extLst"};
    for (xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = reinterpret_cast<const char*>(n->name);
        if (name == "sheets") {
            for (xmlNode* s = n->children; s; s = s->next) {
                if (s->type != XML_ELEMENT_NODE)
                    continue;
                const std::string rid = attr(s, "id", kRelNs);
                // The sheet element gives only a relationship id, and the type is compared too, so
                // a sheet of another kind is not taken for a worksheet.
                for (const Relationship& r : workbookRels)
                    if (r.id == rid && r.type == reltype::worksheet)
                        sheetParts[attr(s, "name")] = r.target;
            }
        } else if (name == "pivotCaches") {
            pivotCaches = n;
            for (xmlNode* p = n->children; p; p = p->next)
                if (p->type == XML_ELEMENT_NODE)
                    cacheId = std::max(cacheId, std::atoi(attr(p, "cacheId").c_str()) + 1);
        } else if (!before) {
            for (const char* a : after)
                if (name == a)
                    before = n;
        }
    }

    // The cache and its records, then each pivot table on its sheet.
    const std::string definitionPart = pkg.freeName(folder + "/pivotCache", "pivotCacheDefinition");
    const std::string recordsPart = pkg.freeName(folder + "/pivotCache", "pivotCacheRecords");
    // Added before the definition is written, because the definition's text contains this id.
    const std::string recordsId = pkg.addRelationship(definitionPart, reltype::pivotCacheRecords, recordsPart);
    // Only the file's name is handed over, so the records file has to exist until commit().
    // write() keeps it until this method has returned.
    pkg.writeFile(recordsPart, recordsFile, true);
    pkg.write(definitionPart, cacheDefinition(recordsId));
    pkg.addOverride(definitionPart, "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml");
    pkg.addOverride(recordsPart, "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml");
    for (const SheetSpec& spec : m_sheets) {
        if (spec.pivotTable.isEmpty())
            continue;
        const auto sheet = sheetParts.find(spec.name.toStdString());
        if (sheet == sheetParts.end() || !pkg.has(sheet->second))
            fail(kFileError, QStringLiteral("The workbook has no sheet '%1'.").arg(spec.name));
        // Asked for inside the loop, after the previous table was written, so that two pivot
        // sheets get different part names.
        const std::string tablePart = pkg.freeName(folder + "/pivotTables", "pivotTable");
        // All pivot tables share the one cache, so the records are stored once however many pivot
        // sheets there are.
        pkg.write(tablePart, pivotTable(spec.pivotTable, cacheId));
        pkg.addRelationship(tablePart, reltype::pivotCacheDefinition, definitionPart);
        pkg.addRelationship(sheet->second, reltype::pivotTable, tablePart);
        pkg.addOverride(tablePart, "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml");
    }

    const std::string cacheRid = pkg.addRelationship(workbookPart, reltype::pivotCacheDefinition, definitionPart);
    xmlNs* mainNs = root->ns;
    // Reuses the prefix the document already binds to this namespace and declares "r" only when
    // there is none.
    xmlNs* relNs = xmlSearchNsByHref(doc, root, X(kRelNs));
    if (!relNs)
        relNs = xmlNewNs(root, X(kRelNs), X("r"));
    if (!pivotCaches) {
        pivotCaches = xmlNewDocNode(doc, mainNs, X("pivotCaches"), nullptr);
        // When none of the later elements is present, the end of the root is the right place.
        if (before)
            xmlAddPrevSibling(before, pivotCaches);
        else
            xmlAddChild(root, pivotCaches);
    }
    xmlNode* entry = xmlNewChild(pivotCaches, mainNs, X("pivotCache"), nullptr);
    xmlNewProp(entry, X("cacheId"), X(std::to_string(cacheId).c_str()));
    xmlNewNsProp(entry, relNs, X("id"), X(cacheRid.c_str()));
    // The XML is taken only now, after the last change to the tree, and commit() comes last
    // because it writes out what has been gathered.
    pkg.write(workbookPart, xmlBytes(doc));
    pkg.commit();
}

// Runs the steps in the order their shared state needs. Until the rename at the end, the target
// path is not touched.
void Writer::write(const QString& path)
{
    check();
    m_shown = QDir::toNativeSeparators(path);
    const QFileInfo target(path);
    const QString dir = target.absolutePath();
    if (!QFileInfo(dir).isDir())
        fail(kFileError, QStringLiteral("The folder '%1' does not exist.").arg(QDir::toNativeSeparators(dir)));
    // Declared before any writing, so a failure in a later step removes the unfinished workbook.
    PendingFile workbook(reserveName(dir, target.fileName()));
    writeSheets(workbook.path(), dir);
    const bool pivots = std::any_of(m_sheets.begin(), m_sheets.end(),
                                    [](const SheetSpec& s) { return !s.pivotTable.isEmpty(); });
    if (pivots) {
        // Lives only in this block: the records file is removed once its contents are in the
        // package, or when a step fails.
        PendingFile records(reserveName(dir, QStringLiteral("records")));
        writeRecords(records.path());
        addPivots(workbook.path(), records.path());
    }
    // The rights are set before the rename, so the workbook never stands under its final name with
    // wider ones. rename() replaces an existing file in one step, so other programs see either the
    // old workbook or the new one.
    if (::chmod(QFile::encodeName(workbook.path()).constData(), S_IRUSR | S_IWUSR) != 0
        || ::rename(QFile::encodeName(workbook.path()).constData(), QFile::encodeName(path).constData()) != 0)
        failWrite(m_shown, errno);
    // The reserved name is gone after the rename, so there is nothing left to remove.
    workbook.keep();
}

} // namespace

void writeWorkbook(const QString& path, const ado::Recordset& rows, const QList<SheetSpec>& sheets)
{
    // The Writer is a temporary for one export, and both references it holds last until the call
    // returns.
    Writer(rows, sheets).write(path);
}

void writeWorkbook(const QString& path, const ado::Recordset& rows, ExportLayout layout)
{
    writeWorkbook(path, rows, sheetsOf(layout));
}

namespace {

// Shared by the code that makes these folders, the sweep that removes old ones and
// keepInDocuments(), so the three must agree on it.
const QString kExportFolderPrefix = QStringLiteral("tessera-export-");

// A private folder of an earlier export, untouched for a day, no program
// still has open: its own mode and owner, and nothing in it changed since.
bool isStaleExportFolder(const QString& path, qint64 now)
{
    struct stat st {};
    // lstat does not follow links, so a link with a matching name is not taken for a folder. Owner
    // and mode must be just what mkdtemp gives; the folder is otherwise left alone.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 0777) != 0700)
        return false;
    constexpr qint64 day = 24 * 60 * 60;
    // A folder changed 23 hours ago stays, one changed 24 hours ago may go.
    if (now - st.st_mtime < day)
        return false;
    const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        // One recent entry, or one that cannot be examined, keeps the whole folder. Rewriting a
        // file does not change its folder's time, so the folder's own age is not enough.
        if (::lstat(QFile::encodeName(path + u'/' + entry).constData(), &st) != 0 || now - st.st_mtime < day)
            return false;
    }
    return true;
}

// Takes the time once for all folders. A folder that cannot be removed is passed over silently, as
// the sweep must not stop a new export.
void removeStaleExportFolders(const QString& tempPath)
{
    const qint64 now = ::time(nullptr);
    const QStringList folders = QDir(tempPath).entryList({kExportFolderPrefix + u'*'},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& folder : folders) {
        const QString path = tempPath + u'/' + folder;
        if (isStaleExportFolder(path, now))
            QDir(path).removeRecursively();
    }
}

// Renames without replacing; 0, or the errno value (EEXIST when the name is taken).
int renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks and renames in one step, so a file created by another program in between
    // cannot be overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two values mean that the flag or the call is not supported; other errors are real
    // answers, EEXIST among them, and go to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A filesystem that cannot: a hard link refuses a taken name as well.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    ::unlink(source.constData());
    return 0;
}

// A copy of the workbook beside target, under a name of our own.
QString copyBeside(const QString& path, const QString& folder, const QString& shown)
{
    // Removes a partial copy when reading or writing fails.
    PendingFile copy(reserveName(folder, QFileInfo(path).fileName()));
    QFile in(path);
    QFile out(copy.path());
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWrite(shown, errno);
    QByteArray chunk;
    // read() returns nothing both at the end and on an error, which is why in.error() is examined
    // after the loop.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            failWrite(shown, errno);
    }
    // flush() hands Qt's buffer to the system and fsync() waits for the disk, since the caller
    // deletes the original once the copy has its name.
    if (in.error() != QFileDevice::NoError || !out.flush() || ::fsync(out.handle()) != 0)
        failWrite(shown, errno);
    out.close();
    // Taken before keep(), which empties the path. From here on the caller owns the file.
    const QString kept = copy.path();
    copy.keep();
    return kept;
}

} // namespace

// Moves the workbook into the documents folder under the first free name and returns where it
// ended up. Existing files are never replaced.
QString keepInDocuments(const QString& path)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QFileInfo source(path);
    // Only the last suffix is split off, so "a.b.xlsx" is followed by "a.b (2).xlsx".
    const QString stem = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : u'.' + source.suffix();
    QString from = path;
    // Owns the copy until it has its final name, so a failure on the way removes it and leaves the
    // original in place.
    std::optional<PendingFile> copy;
    for (int n = 1; n < 10000; ++n) {
        const QString target = folder + u'/' + (n == 1 ? stem : QStringLiteral("%1 (%2)").arg(stem).arg(n)) + suffix;
        const int error = renameNoReplace(from, target);
        if (error == EEXIST)
            continue;
        // Comparing from with path lets this happen only once; the copy is already in the target's
        // folder.
        if (error == EXDEV && from == path) {
            // Another filesystem: a whole copy first, then the name.
            copy.emplace(copyBeside(path, folder, QDir::toNativeSeparators(target)));
            from = copy->path();
            // Cancels the loop's step so the same name is tried again: with n at 1 it drops to 0
            // and the next round starts at 1.
            --n;
            continue;
        }
        if (error)
            failWrite(QDir::toNativeSeparators(target), error);
        if (copy)
            copy->keep();
        // The original goes only after the copy stands under its final name. After a plain rename
        // there is nothing to remove.
        if (from != path)
            QFile::remove(path);
        // rmdir removes only an empty folder, so one holding other files stays, and the prefix
        // confines this to folders made for exports.
        if (source.absoluteDir().dirName().startsWith(kExportFolderPrefix))
            QDir().rmdir(source.absolutePath());
        return target;
    }
    fail(kFileError, QStringLiteral("The folder '%1' has no free name for the workbook.").arg(QDir::toNativeSeparators(folder)));
}

// Returns a path in a new folder of its own. The file itself is not created, and because the
// folder is new the name cannot be taken already.
QString privateExportPath(const QString& fileName)
{
    // Old folders are cleared here, each time a new one is wanted, so no separate cleanup has to
    // run.
    removeStaleExportFolders(QDir::tempPath());
    // mkdtemp makes the folder with the owner's rights only (0700).
    QByteArray templ = QFile::encodeName(QDir::tempPath() + u'/' + kExportFolderPrefix + QStringLiteral("XXXXXX"));
    // Fills in the X's of templ in place, so templ holds the real name afterwards.
    if (!::mkdtemp(templ.data()))
        fail(kFileError, QStringLiteral("No folder for the workbook can be made in '%1': %2.")
                             .arg(QDir::toNativeSeparators(QDir::tempPath()), QString::fromLocal8Bit(std::strerror(errno))));
    return QFile::decodeName(templ) + u'/' + fileName;
}

} // namespace spreadsheet
