/*
 * Turns the bytes of an .xls file into one SQLite table per worksheet. loadXls maps the file,
 * finds the workbook stream in the compound file and gives it to a BiffReader, which first
 * collects the styles, shared strings and sheet list from the globals and then reads each sheet by
 * its offset. That order matters, because cells refer to styles and shared strings by index.
 * Records are handed around as views into the stream, so the stream has to outlive the reader.
 * Malformed input raises Damaged, which loadXls turns into the common workbook error.
 */
#include "CompoundFile.h"
#include "NumberFormats.h"
#include "SheetTable.h"
#include "WorkbookFormats.h"
#include "WorkbookLimits.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

// The older binary workbook: a compound file whose Workbook (or, before
// BIFF8, Book) stream is a sequence of records. The globals come first
// (formats, cell styles, the sheets and where they start, the shared
// strings), then one substream of cell records per sheet. Every length is
// checked against the record that holds it.
namespace ado::workbook {

namespace {

// The record types the reader acts on; the loops pass over others by their length. A new type
// needs a value here and a case in readGlobals or readSheet, depending on which substream holds
// it.
enum Record : std::uint16_t {
    BofRecord = 0x0809,
    EofRecord = 0x000A,
    FilePass = 0x002F,
    CodePageRecord = 0x0042,
    DateMode = 0x0022,
    FormatRecord = 0x041E,
    XfRecord = 0x00E0,
    BoundSheet = 0x0085,
    SstRecord = 0x00FC,
    Continue = 0x003C,
    WsBool = 0x0081,
    Number = 0x0203,
    Rk = 0x027E,
    MulRk = 0x00BD,
    Label = 0x0204,
    LabelSst = 0x00FD,
    RString = 0x00D6,
    BoolErr = 0x0205,
    Formula = 0x0006,
    StringRecord = 0x0207,
    SharedFormula = 0x04BC,
    ArrayRecord = 0x0221,
    TableRecord = 0x0236,
};

// The BOF records of BIFF2, 3 and 4, which stand where a BIFF5 or BIFF8
// stream has its own.
int earlyBiffVersion(std::uint16_t type)
{
    // These are the same two bytes plainBiffVersion tests in a file's head, read here as one
    // little-endian number: 09 02 becomes 0x0209, version 3.
    switch (type) {
    case 0x0009: return 2;
    case 0x0209: return 3;
    case 0x0409: return 4;
    default: return 0;
    }
}

// Thrown for contents that contradict themselves. Its text is a phrase without a full stop, since
// loadXls sets it into a sentence that ends in one. A bad FORMAT record is the one case caught
// earlier, in readGlobals.
struct Damaged {
    const char* why;
};

// The fixed-width readers check the end of the field against the record, so a caller may read at
// any small offset without testing the size first. Code that indexes the data directly has to make
// its own size check.
std::uint16_t u16(std::string_view b, std::size_t at)
{
    if (at + 2 > b.size())
        throw Damaged{"a record is shorter than its contents"};
    return qFromLittleEndian<std::uint16_t>(b.data() + at);
}

std::uint32_t u32(std::string_view b, std::size_t at)
{
    if (at + 4 > b.size())
        throw Damaged{"a record is shorter than its contents"};
    return qFromLittleEndian<std::uint32_t>(b.data() + at);
}

double f64(std::string_view b, std::size_t at)
{
    if (at + 8 > b.size())
        throw Damaged{"a record is shorter than its contents"};
    return qFromLittleEndian<double>(b.data() + at);
}

// An RK packs a number into 32 bits. Bit 1 chooses between a signed 30-bit integer and the top 30
// bits of a double, and bit 0 asks for a division by 100. So 0x134B is 1234 with both bits set and
// gives 12.34, while 0x3FF00000 is the upper half of the double 1.0.
double rkValue(std::uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        // The shift is made on the signed type so that negative integers keep their sign:
        // 0xFFFFFFFE gives -1.
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

// The texts of BIFF5 and earlier are bytes of the workbook's code page.
class CodePage {
public:
    CodePage() = default;
    // The converter handle is owned and closed by the destructor; a copy would close it a second
    // time.
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }

    // False for a code page that has no converter here.
    bool set(int codePage)
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
        // Cleared before the new name is looked up, so that a code page without a converter does
        // not leave a closed handle behind for append or the destructor.
        m_cd = iconv_t(-1);
        // A BIFF5 file that says UTF-16 keeps its plain texts in single
        // bytes and only the others in UTF-16.
        m_utf16 = codePage == 1200;
        if (const char* name = codePageConverterName(codePage))
            m_cd = iconv_open("UTF-8", name);
        return m_cd != iconv_t(-1);
    }

    void append(std::string_view bytes, std::string& out)
    {
        // Plain ASCII needs no conversion. With UTF-16 a zero byte counts as a sign of two-byte
        // text, so the bytes 41 00 go to the converter while a lone 41 is taken as the letter A.
        bool ascii = true;
        for (char c : bytes)
            ascii = ascii && (unsigned char)c < 0x80 && !(m_utf16 && c == 0);
        // Without a converter, or with an odd number of bytes in a UTF-16 workbook, each byte is
        // taken as the code point of the same value.
        if (ascii || m_cd == iconv_t(-1) || (m_utf16 && bytes.size() % 2)) {
            for (char c : bytes)
                appendUtf8(out, (unsigned char)c);
            return;
        }
        // Puts the converter back into its initial state, so that nothing from a previous text
        // that broke off carries over into this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string buffer(bytes.size() * 4 + 4, '\0');
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        char* to = buffer.data();
        std::size_t toLeft = buffer.size();
        // iconv moves both pointers and both counts as it goes, so after a stop the next call
        // carries on from the place reached, with the output so far kept.
        while (inLeft > 0) {
            if (iconv(m_cd, &in, &inLeft, &to, &toLeft) != std::size_t(-1))
                break;
            // A byte the code page does not map stands as a replacement.
            if (toLeft < 3)
                break;
            std::memcpy(to, "\xEF\xBF\xBD", 3);
            to += 3;
            toLeft -= 3;
            ++in;
            --inLeft;
        }
        out.append(buffer.data(), std::size_t(to - buffer.data()));
    }

private:
    iconv_t m_cd = iconv_t(-1);
    bool m_utf16 = false;
};

// A record and the CONTINUE records after it, read as one: a text's
// characters may stop at a record's end and go on in the next, which then
// starts with a new byte of options.
class Pieces {
public:
    // The parts are views only; the stream they point into must live as long as this object.
    explicit Pieces(std::vector<std::string_view> parts) : m_parts(std::move(parts)) {}

    // Empty records at the current position are passed first, so false means that at least one
    // more byte can be read.
    bool atEnd()
    {
        settle();
        return m_part >= m_parts.size();
    }
    std::uint8_t byte()
    {
        settle();
        if (m_part >= m_parts.size())
            throw Damaged{"a text runs past the end of its record"};
        return std::uint8_t(m_parts[m_part][m_at++]);
    }
    // Built from single bytes, so a number may be split between two records. The low byte is read
    // in a statement of its own because the order of two calls within one expression is not fixed.
    std::uint16_t word()
    {
        const std::uint16_t lo = byte();
        return std::uint16_t(lo | (byte() << 8));
    }
    std::uint32_t dword()
    {
        const std::uint32_t lo = word();
        return lo | (std::uint32_t(word()) << 16);
    }
    // Formatting runs and phonetic data simply go on in the next record, without the options byte
    // that characters expects there. A count larger than what is left ends in Damaged once the
    // parts are used up.
    void skip(std::uint64_t n)
    {
        while (n > 0) {
            settle();
            if (m_part >= m_parts.size())
                throw Damaged{"a text runs past the end of its record"};
            const std::size_t here = std::min<std::uint64_t>(n, m_parts[m_part].size() - m_at);
            m_at += here;
            n -= here;
        }
    }

    // count characters, one or two bytes each as the options say; at a
    // record's end the next record's first byte says it anew (and may be
    // all that record holds).
    void characters(std::uint32_t count, bool wide, std::string& out)
    {
        // The first half of a surrogate pair waits here for the second. It is kept outside the
        // loop because the two halves may lie in different records.
        std::uint32_t high = 0;
        while (count > 0) {
            // Record ends are handled here and not by settle, which would let the options byte
            // pass for a character. The loop runs again when that byte was the whole record. It is
            // reached only while characters are still due, so data after the last one is not taken
            // for options.
            while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
                ++m_part;
                m_at = 0;
                if (m_part >= m_parts.size())
                    break;
                wide = (byte() & 0x01) != 0;
            }
            if (m_part >= m_parts.size())
                break;
            const std::string_view p = m_parts[m_part];
            if (!wide) {
                // Takes as many single-byte characters as the text still needs and this record
                // still holds. Each byte is the low half of a UTF-16 unit whose high half is zero,
                // so E9 stands for U+00E9 whatever the code page.
                const std::size_t n = std::min<std::size_t>(count, p.size() - m_at);
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned char c = (unsigned char)p[m_at + i];
                    if (c < 0x80)
                        out += char(c);
                    else
                        appendUtf8(out, c);
                }
                m_at += n;
                count -= std::uint32_t(n);
            } else {
                // Records may part two characters but not the two bytes of one, so a single byte
                // left over is damage.
                if (m_at + 2 > p.size())
                    throw Damaged{"a text stops inside a character"};
                const std::uint32_t unit = qFromLittleEndian<std::uint16_t>(p.data() + m_at);
                m_at += 2;
                --count;
                if (high) {
                    if (unit >= 0xDC00 && unit < 0xE000) {
                        // For the units D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200,
                        // which is U+1F600.
                        appendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                        high = 0;
                        continue;
                    }
                    // The waiting first half found no partner. It becomes a replacement character,
                    // and the current unit is then judged on its own below.
                    appendUtf8(out, 0xFFFD);
                    high = 0;
                }
                if (unit >= 0xD800 && unit < 0xDC00)
                    high = unit;
                else if (unit >= 0xDC00 && unit < 0xE000)
                    appendUtf8(out, 0xFFFD);
                else
                    appendUtf8(out, unit);
            }
        }
        // A text may also end on a first half, which would otherwise vanish without a trace.
        if (high)
            appendUtf8(out, 0xFFFD);
        if (count > 0)
            throw Damaged{"a text runs past the end of its record"};
    }

    // A BIFF8 text: its length (one or two bytes), options, and the counts
    // of its formatting runs and phonetic guide, which are passed over.
    std::string unicodeString(int lengthBytes)
    {
        const std::uint32_t count = lengthBytes == 1 ? byte() : word();
        // An empty text may end its record without a byte of options.
        if (count == 0 && atEnd())
            return {};
        // The two optional counts stand before the characters, and the data they measure stands
        // after them in the same order. All of it must be consumed, because in the shared string
        // table the next text starts right behind.
        const std::uint8_t options = byte();
        const std::uint32_t runs = options & 0x08 ? word() : 0;
        const std::uint32_t phonetic = options & 0x04 ? dword() : 0;
        std::string out;
        out.reserve(count);
        characters(count, options & 0x01, out);
        skip(std::uint64_t(runs) * 4);
        skip(phonetic);
        return out;
    }

private:
    // Moves past a record's end, except in the middle of characters.
    void settle()
    {
        // A loop, because a record may be empty and the position must come to rest on a real byte
        // or behind the last part.
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
    }

    std::vector<std::string_view> m_parts;
    std::size_t m_part = 0;
    std::size_t m_at = 0;
};

// Walks the records of a stream, each a two-byte type, a two-byte length and the data. The data
// handed out is a view, not a copy.
class RecordStream {
public:
    explicit RecordStream(std::string_view bytes, std::size_t at = 0) : m_bytes(bytes), m_at(at) {}

    bool next(std::uint16_t& type, std::string_view& data)
    {
        // Fewer than four bytes left, or a start beyond the stream, counts as the end and not as
        // damage. Callers that need an EOF record report its absence themselves.
        if (m_at + 4 > m_bytes.size())
            return false;
        type = qFromLittleEndian<std::uint16_t>(m_bytes.data() + m_at);
        const std::uint16_t length = qFromLittleEndian<std::uint16_t>(m_bytes.data() + m_at + 2);
        if (m_at + 4 + length > m_bytes.size())
            throw Damaged{"a record runs past the end of the workbook stream"};
        data = m_bytes.substr(m_at + 4, length);
        m_at += 4 + std::size_t(length);
        return true;
    }
    // The data of the CONTINUE records that follow.
    std::vector<std::string_view> withContinues(std::string_view first)
    {
        std::vector<std::string_view> parts{first};
        // Looks at the type before taking the record, so the first one that is not a CONTINUE
        // stays for the caller's next call.
        while (m_at + 4 <= m_bytes.size() && qFromLittleEndian<std::uint16_t>(m_bytes.data() + m_at) == Continue) {
            std::uint16_t type;
            std::string_view data;
            next(type, data);
            parts.push_back(data);
        }
        return parts;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at;
};

class BiffReader {
public:
    BiffReader(std::string_view stream, bool namedBook, sqlite3* db, WorkbookBudget& budget, const QString& shown)
        : m_stream(stream), m_namedBook(namedBook), m_db(db), m_budget(budget), m_shown(shown)
    {
        // The code page for BIFF5 texts until a CODEPAGE record names another. BIFF8 texts do not
        // go through it.
        m_codePage.set(1252);
    }

    void run()
    {
        readGlobals();
        if (m_sheets.empty())
            throw Damaged{"the workbook lists no sheets"};
        // The offsets of all sheets, including those without cells, because any of them may mark
        // where a worksheet's records stop. They are sorted since the sheet list need not follow
        // the order in the stream.
        std::vector<std::uint32_t> starts;
        for (const SheetEntry& entry : m_sheets)
            starts.push_back(entry.offset);
        std::sort(starts.begin(), starts.end());
        for (const SheetEntry& entry : m_sheets) {
            // Chart sheets, macro sheets and modules hold no cells.
            if (entry.type != 0)
                continue;
            Sheet sheet(m_budget);
            sheet.name = entry.name;
            // Cells refer to shared strings by index into this one list, which is complete by now
            // and is not changed while sheets are read.
            sheet.sharedTexts = &m_sharedStrings;
            // Room for the cells the sheet's records can hold, at the size of
            // the shortest common cell record, up to where the next sheet starts.
            const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
            // upper_bound finds a strictly greater offset, so two entries with the same offset do
            // not leave each other without room.
            const std::size_t end = next == starts.end() ? m_stream.size() : std::min<std::size_t>(*next, m_stream.size());
            if (entry.offset < end) {
                // An RK or LABELSST record is 4 bytes of header and 10 of data, so 14,000 bytes
                // between two sheets give room for 1,000 cells. MULRK packs cells tighter, which
                // makes this a first reservation and not an upper bound.
                const std::size_t room = (end - entry.offset) / 14;
                // Charged before the reservation, so a sheet beyond the budget is refused without
                // the memory being taken.
                m_budget.charge(qint64(room * sizeof(Cell)));
                sheet.charged += qint64(room * sizeof(Cell));
                sheet.cells.reserve(room);
            }
            // Damage in one sheet is not caught here: it ends the whole load, and the savepoint in
            // loadWorkbook takes back the tables already written.
            if (readSheet(entry.offset, sheet))
                writeSheetTable(m_db, sheet, ExcelSource);
        }
    }

private:
    struct SheetEntry {
        QString name;
        // Counted in bytes from the start of the workbook stream, where the sheet's BOF record
        // should stand.
        std::uint32_t offset = 0;
        std::uint8_t type = 0;
    };

    // A BIFF5 text: its length and the bytes of the code page.
    std::string byteString(std::string_view data, std::size_t at, int lengthBytes)
    {
        const std::uint32_t count = lengthBytes == 1 ? (at < data.size() ? std::uint8_t(data[at]) : 0)
                                                     : u16(data, at);
        if (lengthBytes == 1 && at >= data.size())
            throw Damaged{"a record is shorter than its contents"};
        at += std::size_t(lengthBytes);
        if (at + count > data.size())
            throw Damaged{"a text runs past the end of its record"};
        std::string out;
        m_codePage.append(data.substr(at, count), out);
        return out;
    }

    // Reads a text that lies within a single record, in whichever form the workbook's version
    // uses. Texts that may go on in CONTINUE records are read through Pieces by their callers.
    std::string text(std::string_view data, std::size_t at, int lengthBytes)
    {
        if (!m_biff8)
            return byteString(data, at, lengthBytes);
        // substr throws an exception of its own for a position behind the end, which loadXls would
        // not turn into a workbook error.
        if (at > data.size())
            throw Damaged{"a record is shorter than its contents"};
        Pieces pieces({data.substr(at)});
        return pieces.unicodeString(lengthBytes);
    }

    void readGlobals()
    {
        RecordStream records(m_stream);
        std::uint16_t type;
        std::string_view data;
        if (!records.next(type, data))
            throw Damaged{"the workbook stream is empty"};
        if (const int early = earlyBiffVersion(type))
            failWorkbook(QStringLiteral("The workbook file '%1' is in the BIFF%2 format of early spreadsheet programs, "
                                        "which cannot be read.")
                             .arg(m_shown)
                             .arg(early));
        if (type != BofRecord)
            throw Damaged{"the workbook stream does not start with a BOF record"};
        const std::uint16_t version = u16(data, 0);
        // A version that is neither of the two known ones is decided by the stream's name: BIFF5
        // for Book, BIFF8 for Workbook.
        m_biff8 = version == 0x0600 || (version != 0x0500 && !m_namedBook);

        // Formats and cell styles are only collected here and joined at the EOF record, so their
        // order in the globals does not matter.
        std::unordered_map<std::uint16_t, NumberFormatKind> formats;
        std::vector<std::uint16_t> xfFormats;
        while (records.next(type, data)) {
            switch (type) {
            case EofRecord:
                finishStyles(formats, xfFormats);
                return;
            case FilePass:
                failProtected(m_shown);
            case CodePageRecord:
                // Applies to the texts that come after it, as each is converted when its record is
                // read. BIFF8 ignores the record, since its texts are Unicode.
                if (!m_biff8 && !m_codePage.set(u16(data, 0)))
                    failWorkbook(QStringLiteral("The workbook file '%1' is written in code page %2, which cannot be "
                                                "read here.")
                                     .arg(m_shown)
                                     .arg(u16(data, 0)));
                break;
            case DateMode:
                m_date1904 = u16(data, 0) == 1;
                break;
            case FormatRecord:
                // A format that cannot be read leaves its cells numbers.
                try {
                    const std::uint16_t id = u16(data, 0);
                    formats[id] = formatCodeKind(text(data, 2, m_biff8 ? 2 : 1));
                } catch (const Damaged&) {
                }
                break;
            case XfRecord:
                // Cells name a style by its position in this list, so every XF record has to add
                // an entry, whatever its format.
                xfFormats.push_back(u16(data, 2));
                break;
            case BoundSheet: {
                SheetEntry entry;
                entry.offset = u32(data, 0);
                // The bytes used here are the offset in 0 to 3, the sheet type in 5 and the name's
                // length in 6, hence at least seven.
                if (data.size() < 7)
                    throw Damaged{"a record is shorter than its contents"};
                entry.type = std::uint8_t(data[5]);
                entry.name = QString::fromStdString(text(data, 6, 1));
                m_sheets.push_back(std::move(entry));
                break;
            }
            case SstRecord:
                readSharedStrings(records.withContinues(data));
                break;
            default:
                break;
            }
        }
        throw Damaged{"the workbook's globals have no end"};
    }

    void finishStyles(const std::unordered_map<std::uint16_t, NumberFormatKind>& formats,
                      const std::vector<std::uint16_t>& xfFormats)
    {
        m_xfKinds.reserve(xfFormats.size());
        for (std::uint16_t id : xfFormats) {
            const auto own = formats.find(id);
            // A format defined in the workbook goes before the built-in meaning of the same
            // number.
            m_xfKinds.push_back(own != formats.end() ? own->second : builtInFormatKind(id));
        }
    }

    void readSharedStrings(std::vector<std::string_view> parts)
    {
        Pieces pieces(std::move(parts));
        pieces.dword();   // references to the strings in the workbook
        const std::uint32_t unique = pieces.dword();
        // The count is only an upper bound: a table that ends early is accepted with the strings
        // it has, and no memory is reserved from the figure. A cell pointing beyond them is caught
        // in readSheet.
        for (std::uint32_t i = 0; i < unique && !pieces.atEnd(); ++i) {
            std::string s = pieces.unicodeString(2);
            m_budget.charge(WorkbookBudget::textCost(s.size()));
            m_budget.chargeGrowth(m_sharedStrings);
            m_sharedStrings.push_back(std::move(s));
        }
    }

    NumberFormatKind kindOf(std::uint16_t xf) const
    {
        // A style number outside the list leaves the cell a plain number.
        return xf < m_xfKinds.size() ? m_xfKinds[xf] : NumberFormatKind::Number;
    }

    // Reads one sheet's cells; false for a substream that is no worksheet
    // (a chart or a macro sheet the sheet list called a worksheet, or a
    // dialog sheet).
    bool readSheet(std::uint32_t offset, Sheet& sheet)
    {
        RecordStream records(m_stream, offset);
        std::uint16_t type;
        std::string_view data;
        // The offset comes from the sheet list, so this also catches one that points beyond the
        // stream or into the middle of other data.
        if (!records.next(type, data) || type != BofRecord)
            throw Damaged{"a sheet does not start where the workbook says"};
        if (u16(data, 2) != 0x0010)
            return false;

        // Shared by all numeric records. A date or time style turns the value into text through
        // formattedDateText; when that returns nothing the cell stays a number.
        auto addNumber = [&](std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
            Cell cell;
            cell.row = row;
            cell.column = column;
            cell.number = value;
            const NumberFormatKind kind = kindOf(xf);
            if (kind != NumberFormatKind::Number) {
                std::string iso = formattedDateText(value, kind, m_date1904);
                if (!iso.empty()) {
                    cell.kind = CellKind::Date;
                    cell.text = sheet.addText(std::move(iso));
                }
            }
            sheet.addCell(cell);
        };
        auto addText = [&](std::uint16_t row, std::uint16_t column, std::string s) {
            Cell cell;
            cell.row = row;
            cell.column = column;
            cell.kind = CellKind::Text;
            cell.text = sheet.addText(std::move(s));
            sheet.addCell(cell);
        };

        // A formula whose result is a text: the text follows in a STRING record.
        bool pendingString = false;
        // The STRING record carries no position, so the formula's row and column are kept until it
        // comes.
        std::uint16_t pendingRow = 0, pendingColumn = 0;
        int nested = 0;
        while (records.next(type, data)) {
            // Some writers give a formula the record type of BIFF4.
            if (type == 0x0406)
                type = Formula;
            // Depth is counted so that the EOF of an embedded substream is not taken for the end
            // of the sheet, and none of its cells get into the table.
            if (nested > 0) {
                // An embedded chart's substream inside the sheet.
                if (type == BofRecord)
                    ++nested;
                else if (type == EofRecord)
                    --nested;
                continue;
            }
            // Only these record types may stand between a formula and its text. After any other, a
            // later STRING record belongs to no cell and is ignored.
            if (pendingString && type != StringRecord && type != SharedFormula && type != ArrayRecord
                && type != TableRecord)
                pendingString = false;
            switch (type) {
            case EofRecord:
                return true;
            case BofRecord:
                nested = 1;
                break;
            case WsBool:
                // A dialog sheet is a worksheet with this option.
                if (u16(data, 0) & 0x0010)
                    return false;
                break;
            case Number:
                addNumber(u16(data, 0), u16(data, 2), u16(data, 4), f64(data, 6));
                break;
            case Rk:
                addNumber(u16(data, 0), u16(data, 2), u16(data, 4), rkValue(u32(data, 6)));
                break;
            case MulRk: {
                const std::uint16_t row = u16(data, 0);
                const std::uint16_t first = u16(data, 2);
                if (data.size() < 6)
                    throw Damaged{"a record is shorter than its contents"};
                // The record is a row, a first column, six bytes per cell (style and RK) and a
                // last column that is not used. Three cells make 24 bytes, and (24 - 6) / 6 = 3.
                // Without the size check above, the unsigned subtraction would wrap round.
                const std::size_t count = (data.size() - 6) / 6;
                for (std::size_t i = 0; i < count; ++i)
                    addNumber(row, std::uint16_t(first + i), u16(data, 4 + 6 * i), rkValue(u32(data, 6 + 6 * i)));
                break;
            }
            case Label:
            case RString:
                // Both records begin alike; the formatting runs that follow the text in an RSTRING
                // are not read.
                addText(u16(data, 0), u16(data, 2), text(data, 6, 2));
                break;
            case LabelSst: {
                const std::uint32_t index = u32(data, 6);
                if (index >= m_sharedStrings.size())
                    throw Damaged{"a cell refers to a shared string that does not exist"};
                Cell cell;
                cell.row = u16(data, 0);
                cell.column = u16(data, 2);
                cell.kind = CellKind::Text;
                cell.text = index;
                // Tells that the index above is one into the workbook's shared strings and not
                // into the sheet's own texts, so a string used by many cells is held once.
                cell.sharedText = true;
                sheet.addCell(cell);
                break;
            }
            case BoolErr: {
                if (data.size() < 8)
                    throw Damaged{"a record is shorter than its contents"};
                Cell cell;
                cell.row = u16(data, 0);
                cell.column = u16(data, 2);
                // Byte 7 says whether byte 6 holds an error code or a truth value.
                if (data[7]) {
                    // An error value (#N/A, #DIV/0!) reads as Null.
                    cell.kind = CellKind::Error;
                } else {
                    cell.kind = CellKind::Boolean;
                    cell.number = data[6] ? 1 : 0;
                }
                sheet.addCell(cell);
                break;
            }
            case Formula: {
                const std::uint16_t row = u16(data, 0), column = u16(data, 2), xf = u16(data, 4);
                if (data.size() < 14)
                    throw Damaged{"a record is shorter than its contents"};
                // The result takes bytes 6 to 13. FFFF in its last two marks something other than
                // a number, since a double with those top bits is a NaN; byte 6 then gives the
                // kind and byte 8 a truth value.
                if (u16(data, 12) != 0xFFFF) {
                    addNumber(row, column, xf, f64(data, 6));
                    break;
                }
                Cell cell;
                cell.row = row;
                cell.column = column;
                switch (std::uint8_t(data[6])) {
                case 0:
                    // No cell is added yet. If the text never comes, the formula leaves no cell at
                    // all.
                    pendingString = true;
                    pendingRow = row;
                    pendingColumn = column;
                    break;
                case 1:
                    cell.kind = CellKind::Boolean;
                    cell.number = data[8] ? 1 : 0;
                    sheet.addCell(cell);
                    break;
                case 2:
                    cell.kind = CellKind::Error;
                    sheet.addCell(cell);
                    break;
                case 3:
                    // An empty text result has no STRING record after it, so the cell is added at
                    // once.
                    addText(row, column, std::string());
                    break;
                default:
                    break;
                }
                break;
            }
            case StringRecord:
                if (pendingString) {
                    // Cleared first, so that a second STRING record does not add another cell at
                    // the same place.
                    pendingString = false;
                    if (m_biff8) {
                        // A long result may run on into CONTINUE records, which are taken from the
                        // stream here; the BIFF5 branch reads the one record only.
                        Pieces pieces(records.withContinues(data));
                        addText(pendingRow, pendingColumn, pieces.unicodeString(2));
                    } else {
                        addText(pendingRow, pendingColumn, byteString(data, 0, 2));
                    }
                }
                break;
            default:
                break;
            }
        }
        // Records that run out before the EOF mean a cut-off file, which is refused and not loaded
        // in part.
        throw Damaged{"a sheet has no end"};
    }

    std::string_view m_stream;
    bool m_namedBook;
    sqlite3* m_db;
    WorkbookBudget& m_budget;
    const QString& m_shown;
    // Set from the first BOF record and deciding for the whole workbook how its texts are read.
    bool m_biff8 = true;
    bool m_date1904 = false;
    CodePage m_codePage;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::string> m_sharedStrings;
    // The kind of each cell style by its number, filled by finishStyles before any sheet is read.
    std::vector<NumberFormatKind> m_xfKinds;
};

} // namespace

const char* codePageConverterName(int codePage)
{
    struct Known {
        int codePage;
        const char* name;
    };
    // The code pages a CODEPAGE record may name, by the names glibc's iconv
    // knows. The Macintosh ones have names of their own there; the others
    // of the 10000s (Japanese, Chinese, Korean, Arabic, Hebrew, Greek,
    // Romanian, Thai, Turkish) and the DOS Arabic ones have no
    // converter, and no near relative may stand in for them.
    static constexpr Known known[] = {
        {367, "ASCII"}, {437, "CP437"}, {737, "CP737"}, {775, "CP775"},
        {850, "CP850"}, {852, "CP852"}, {855, "CP855"}, {857, "CP857"},
        {858, "CP858"}, {860, "CP860"}, {861, "CP861"}, {862, "CP862"},
        {863, "CP863"}, {864, "CP864"}, {865, "CP865"}, {866, "CP866"},
        {869, "CP869"}, {874, "CP874"}, {932, "CP932"}, {936, "CP936"},
        {949, "CP949"}, {950, "CP950"}, {1200, "UTF-16LE"}, {1250, "CP1250"},
        {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
        {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
        {1361, "JOHAB"}, {10000, "MACINTOSH"}, {10007, "CP10007"}, {10017, "MACUKRAINIAN"},
        {10029, "MAC-CENTRALEUROPE"}, {10079, "MAC-IS"}, {32768, "MACINTOSH"}, {32769, "CP1252"},
    };
    for (const Known& k : known) {
        if (k.codePage == codePage)
            return k.name;
    }
    // CodePage::set then returns false and readGlobals refuses the workbook, so its texts are not
    // read by a wrong table.
    return nullptr;
}

void loadXls(const QString& path, sqlite3* db, WorkbookBudget& budget)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Tested before the file is mapped or read into memory.
    if (file.size() > workbookLimits().maxXlsFileBytes)
        failTooLarge(shown);
    if (!file.open(QIODevice::ReadOnly))
        failWorkbook(QStringLiteral("The workbook file '%1' could not be opened.").arg(shown));
    const qint64 size = file.size();
    const uchar* mapped = file.map(0, size);
    // Declared outside the branch because the view below points into it when mapping fails. A
    // mapping lives as long as the file object, which also lasts to the end of the function.
    QByteArray copy;
    if (!mapped) {
        copy = file.readAll();
        mapped = reinterpret_cast<const uchar*>(copy.constData());
    }
    const std::string_view bytes(reinterpret_cast<const char*>(mapped), std::size_t(size));

    try {
        const CompoundFile compound(bytes);
        // The root's own stream first: an embedded object keeps a workbook
        // stream of its own in a storage. A password-protected package of
        // the newer format travels in a compound file of its own.
        bool namedBook = false;
        std::optional<QByteArray> stream;
        // Both names are tried in the root before the search widens, so a Book stream of the root
        // goes before a Workbook stream in an embedded object. Within one scope Workbook goes
        // first, and the encryption test comes before either.
        for (const CompoundFile::Scope scope : {CompoundFile::Root, CompoundFile::Anywhere}) {
            if (compound.hasStream(QStringLiteral("EncryptedPackage"), scope))
                failProtected(shown);
            if ((stream = compound.stream(QStringLiteral("Workbook"), scope)))
                break;
            if ((stream = compound.stream(QStringLiteral("Book"), scope))) {
                namedBook = true;
                break;
            }
        }
        if (!stream)
            failWorkbook(QStringLiteral("The workbook file '%1' is damaged or is not a workbook: it holds no workbook "
                                        "stream.")
                             .arg(shown));
        // The stream is a copy in memory of its own, so it counts against the same budget as the
        // cells read from it.
        budget.charge(stream->size());
        BiffReader(std::string_view(stream->constData(), std::size_t(stream->size())), namedBook, db, budget, shown)
            .run();
    } catch (const CompoundFile::Damaged& e) {
        // The two Damaged types are unrelated and need a handler each. Errors from failWorkbook,
        // failTooLarge and failProtected match neither and reach the caller unchanged.
        failWorkbook(QStringLiteral("The workbook file '%1' is damaged: %2.").arg(shown, e.why));
    } catch (const Damaged& e) {
        failWorkbook(QStringLiteral("The workbook file '%1' is damaged: %2.").arg(shown, QString::fromUtf8(e.why)));
    }
}

} // namespace ado::workbook
