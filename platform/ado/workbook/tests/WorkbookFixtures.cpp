/*
 * Builds the input files for the workbook tests and reads back the database that a loader fills.
 * For the XML format, RawWorkbook assembles the parts as text and hands them to writeZip. For the
 * binary format, biffWorkbook turns cells into records, rawBiffStream frames them as a workbook
 * stream, and compoundFile wraps such streams in a container that writeFile can put on disk. The
 * builders check little of what they are given, so that tests can produce odd files; sizes and
 * indexes are up to the caller. MemoryDb owns its SQLite handle and turns query results into text
 * for comparison.
 */
#include "WorkbookFixtures.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

namespace ado::workbook::test {

MemoryDb::MemoryDb()
{
    // Each ":memory:" handle is a database of its own, which lasts until the handle is closed.
    sqlite3_open(":memory:", &m_db);
}

MemoryDb::~MemoryDb()
{
    // SQLite refuses to close a handle that still has unfinalized statements, which is why rows()
    // finalizes its own.
    sqlite3_close(m_db);
}

QStringList MemoryDb::rows(const QString& sql) const
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    // A statement that does not compile is recorded as a test failure and gives an empty list.
    // SQLite leaves st null in that case, so there is nothing to finalize.
    if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // The switch goes by the type of the stored value, not the declared column type, so
            // one column can print differently from row to row. With 15 significant digits a
            // double of 3.0 prints as "3" and 2.5 as "2.5".
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: values << QStringLiteral("<null>"); break;
            case SQLITE_INTEGER: values << QString::number(sqlite3_column_int64(st, i)); break;
            case SQLITE_FLOAT: values << QString::number(sqlite3_column_double(st, i), 'g', 15); break;
            default:
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                            sqlite3_column_bytes(st, i));
            }
        }
        out << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

QStringList MemoryDb::tables() const
{
    return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
}

QStringList MemoryDb::columns(const QString& table) const
{
    // The name goes into a string literal, so its apostrophes are doubled: It's]$ becomes
    // 'It''s]$'. Brackets need no treatment there. A table that does not exist gives an empty
    // list, not an error.
    QString quoted = table;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return rows(QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1')").arg(quoted));
}

void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(zip, content.data(), content.size(), 0);
        // With the overwrite flag a repeated name replaces the earlier entry. On success the
        // archive takes over the source, so it is not freed here.
        ASSERT_GE(zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

void RawWorkbook::write(const QString& path) const
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<std::string, std::string>> parts;
    parts.emplace_back("[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\""
                           + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The sheet list and the relationships grow side by side in the loop below and are closed
    // after it; the relationship id ties each pair together.
    std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
        + "\">" + (date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>") + "<sheets>";
    std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced separately, and afterwards,
    // because the "&" of "&apos;" would otherwise be escaped again.
    auto escaped = [](const QString& s) {
        return s.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toStdString();
    };
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Ids start at rId10, which keeps rId1 and rId2 free for the shared strings and the
        // styles.
        const std::string id = "rId" + std::to_string(i + 10);
        const std::string target = sheets[i].target.empty() ? "worksheets/sheet" + std::to_string(i + 1) + ".xml"
                                                            : sheets[i].target;
        workbook += "<sheet name=\"" + escaped(sheets[i].name) + "\" sheetId=\"" + std::to_string(i + 1)
            + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/" + sheets[i].type + "\" Target=\"" + target
            + "\"/>";
        // A target with a leading slash counts from the package root, any other from xl/. So
        // "/xl/a.xml" is stored as "xl/a.xml", and "worksheets/sheet1.xml" as
        // "xl/worksheets/sheet1.xml". The target is never empty here, since the default has been
        // filled in above.
        const std::string partName = target[0] == '/' ? target.substr(1) : "xl/" + target;
        parts.emplace_back(partName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + sheets[i].type + " xmlns=\""
                                         + main + "\"><sheetData>" + sheets[i].xml + "</sheetData></"
                                         + sheets[i].type + ">");
    }
    workbook += "</sheets></workbook>";
    rels += "<Relationship Id=\"rId1\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>";
    parts.emplace_back("xl/workbook.xml", workbook);
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);

    std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\">";
    // These go in as they are, so the caller supplies well-formed and already escaped XML.
    for (const std::string& si : sharedStrings)
        sst += "<si>" + si + "</si>";
    parts.emplace_back("xl/sharedStrings.xml", sst + "</sst>");

    std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main + "\">";
    if (!numFmts.empty())
        styles += "<numFmts>" + numFmts + "</numFmts>";
    // Cells index cellXfs, not this list. A reader that confused the two would take style 0 for a
    // date, because format 14 is a date format.
    styles += "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    // Style 0 is fixed as the general format, so the first id in cellXfs becomes style 1.
    styles += "<xf numFmtId=\"0\"/>";
    for (int id : cellXfs)
        styles += "<xf numFmtId=\"" + std::to_string(id) + "\" applyNumberFormat=\"1\"/>";
    parts.emplace_back("xl/styles.xml", styles + "</cellXfs></styleSheet>");

    // Extra parts come after the built ones, so one with the same name replaces the built part in
    // the archive.
    for (const auto& [name, content] : extraParts)
        parts.emplace_back(name, content);
    // Skipping comes last and so applies to extra parts too. The relationships already written
    // still point to a part left out.
    std::erase_if(parts, [this](const auto& p) {
        return std::find(skipParts.begin(), skipParts.end(), p.first) != skipParts.end();
    });
    writeZip(path, parts);
}

QByteArray compoundFile(const std::vector<std::pair<QString, QByteArray>>& streams, int unusedEntriesFirst)
{
    constexpr quint32 Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSector = 0xFFFFFFFD;
    const int sectorSize = 512;
    // A directory entry takes 128 bytes, which makes four to a sector.
    const int entriesPerSector = sectorSize / 128;
    // Sector 0 holds the allocation table, then the directory, then the
    // streams one after the other.
    const int entries = 1 + unusedEntriesFirst + int(streams.size());
    // Rounds up to whole sectors: with one stream the root makes two entries and one sector, while
    // four streams make five entries and two sectors.
    const quint32 directorySectors = quint32((entries + entriesPerSector - 1) / entriesPerSector);
    std::vector<QByteArray> data;
    for (const auto& s : streams) {
        QByteArray d = s.second;
        // The padding counts as part of the stream, since the directory records the padded size.
        if (d.size() < 4096)
            d.append(QByteArray(4096 - d.size(), '\0'));
        data.push_back(d);
    }
    // One sector of the table has room for 128 entries. The table itself, the directory and all
    // streams must therefore fit in 128 sectors, or 64 KB.
    std::vector<quint32> fat(sectorSize / 4, Free);
    fat[0] = FatSector;
    // Each entry names the sector that follows it in the chain. Two directory sectors give fat[1]
    // = 2 and fat[2] = End.
    for (quint32 i = 0; i < directorySectors; ++i)
        fat[1 + i] = i + 1 < directorySectors ? 2 + i : End;
    std::vector<quint32> starts;
    quint32 next = 1 + directorySectors;
    for (const QByteArray& d : data) {
        // A padded stream of 4096 bytes takes 8 sectors. After a single directory sector the first
        // such stream fills sectors 2 to 9 and the next starts at 10.
        const quint32 count = quint32((d.size() + sectorSize - 1) / sectorSize);
        starts.push_back(next);
        for (quint32 i = 0; i < count; ++i)
            fat[next + i] = i + 1 < count ? next + i + 1 : End;
        next += count;
    }
    Q_ASSERT(next <= fat.size());

    QByteArray header(sectorSize, '\0');
    auto put16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 3);
    put16(header, 0x1C, 0xFFFE);
    // The sector size is stored as a power of two: 2 to the 9th is 512, which must agree with
    // sectorSize.
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, 1);      // sectors of the allocation table
    put32(header, 0x30, 1);      // first directory sector
    put32(header, 0x38, 4096);   // streams below this size live in the mini stream
    // No mini stream exists, so its table has no first sector; likewise, the next field says that
    // the allocation table's sector list does not continue outside the header.
    put32(header, 0x3C, End);
    put32(header, 0x44, End);
    put32(header, 0x4C, 0);      // the allocation table's sector
    // The header has 109 slots for allocation table sectors, and the last one ends exactly at byte
    // 512. Left at zero, the unused ones would all name sector 0.
    for (int i = 1; i < 109; ++i)
        put32(header, 0x4C + 4 * i, Free);

    QByteArray fatSector(sectorSize, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatSector, int(4 * i), fat[i]);

    QByteArray directory(int(directorySectors) * sectorSize, '\0');
    // Fills one 128-byte entry. The name field has 64 bytes, so a name may have at most 31 UTF-16
    // units besides its terminating zero. The length at 0x40 is in bytes and includes that zero:
    // "Workbook" gives 18.
    auto entry = [&](int index, const QString& name, int type, quint32 left, quint32 right, quint32 child,
                     quint32 start, quint32 size) {
        const int at = index * 128;
        for (int i = 0; i < name.size(); ++i)
            put16(directory, at + 2 * i, name.at(i).unicode());
        put16(directory, at + 0x40, name.isEmpty() ? 0 : quint16(2 * (name.size() + 1)));
        directory[at + 0x42] = char(type);
        directory[at + 0x43] = 1;   // black
        put32(directory, at + 0x44, left);
        put32(directory, at + 0x48, right);
        put32(directory, at + 0x4C, child);
        put32(directory, at + 0x74, start);
        put32(directory, at + 0x78, size);
    };
    const quint32 firstStream = quint32(1 + unusedEntriesFirst);
    // The root's child link leads to the first stream, past the unused entries. Its own start and
    // size belong to the mini stream, which is absent.
    entry(0, QStringLiteral("Root Entry"), 5, Free, Free, streams.empty() ? Free : firstStream, End, 0);
    for (int i = 1; i < int(firstStream); ++i)
        entry(i, QString(), 0, Free, Free, Free, 0, 0);
    // The streams form a chain through their right links instead of a balanced tree. The format
    // sorts siblings by name, so a reader that searches by order finds them all only if the caller
    // passes them in that order.
    for (size_t i = 0; i < streams.size(); ++i)
        entry(int(firstStream + i), streams[i].first, 2, Free,
              i + 1 < streams.size() ? quint32(firstStream + i + 1) : Free, Free, starts[i],
              quint32(data[i].size()));
    // The last directory sector is filled up with unused entries. Plain zero bytes would not do,
    // as their links would then name entry 0, the root.
    for (int i = entries; i < int(directorySectors) * entriesPerSector; ++i)
        entry(i, QString(), 0, Free, Free, Free, 0, 0);

    // Sector numbers do not count the header, so the order here must match the numbers given out
    // above: table, directory, then streams.
    QByteArray out = header + fatSector + directory;
    for (const QByteArray& d : data) {
        out += d;
        // Fills up the last sector so that the next stream starts on a boundary: 5000 bytes get
        // 120 more, making 10 sectors, while the directory still says 5000.
        if (d.size() % sectorSize)
            out.append(QByteArray(sectorSize - d.size() % sectorSize, '\0'));
    }
    return out;
}

// Appends the low byte first, whatever the byte order of the machine; put32 builds on this, so
// 0x12345678 comes out as 78 56 34 12.
void BiffRecords::put16(QByteArray& b, quint16 v)
{
    b += char(v & 0xFF);
    b += char(v >> 8);
}

void BiffRecords::put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

QByteArray BiffRecords::number(double v)
{
    QByteArray num(8, '\0');
    qToLittleEndian(v, num.data());
    return num;
}

// Writes the type, the length and the data. The length has 16 bits and nothing here splits long
// data into continuation records, so the data must fit in one record. Returning the object allows
// calls to be chained.
BiffRecords& BiffRecords::add(quint16 type, const QByteArray& data)
{
    put16(bytes, type);
    put16(bytes, quint16(data.size()));
    bytes += data;
    return *this;
}

QByteArray BiffRecords::cell(int row, int column, int xf)
{
    QByteArray d;
    put16(d, quint16(row));
    put16(d, quint16(column));
    put16(d, quint16(xf));
    return d;
}

// Gives the bare UTF-16 units; the length and the flag for 16-bit characters are written by the
// caller beforehand.
QByteArray BiffRecords::wideChars(const QString& s)
{
    QByteArray d;
    for (QChar c : s)
        put16(d, c.unicode());
    return d;
}

QByteArray rawBiffStream(const QByteArray& globals, const std::vector<RawBiffSheet>& sheets, quint16 version)
{
    // The BIFF8 form has 8 more bytes at its end than the older one, so the version decides the
    // record's length as well as its content.
    auto bofRecord = [version](quint16 kind) {
        QByteArray d;
        BiffRecords::put16(d, version);
        BiffRecords::put16(d, kind);
        BiffRecords::put16(d, 0x0DBB);
        BiffRecords::put16(d, 0x07CC);
        if (version == 0x0600) {
            BiffRecords::put32(d, 0);
            BiffRecords::put32(d, 0x00000006);
        }
        return d;
    };
    // Builds everything before the first sheet. It runs twice, because the sheet offsets depend on
    // its size: first with zeros to measure it, then with the real values. The offset field has a
    // fixed width, so both results are equally long.
    auto front = [&](const std::vector<quint32>& offsets) {
        BiffRecords r;
        r.add(0x0809, bofRecord(0x0005));
        r.bytes += globals;
        for (size_t i = 0; i < sheets.size(); ++i) {
            QByteArray d;
            BiffRecords::put32(d, offsets.empty() ? 0 : offsets[i]);
            d += '\0';
            d += char(sheets[i].type);
            // The length has a single byte and counts characters. BIFF8 follows it with a flag for
            // 16-bit characters; the older form stores one byte per character and so holds Latin-1
            // names only.
            d += char(sheets[i].name.size());
            if (version == 0x0600) {
                d += '\1';
                d += BiffRecords::wideChars(sheets[i].name);
            } else {
                d += sheets[i].name.toLatin1();
            }
            r.add(0x0085, d);
        }
        r.add(0x000A, {});
        return r.bytes;
    };
    std::vector<QByteArray> bodies;
    for (const RawBiffSheet& sheet : sheets) {
        BiffRecords r;
        r.add(0x0809, bofRecord(sheet.bofType));
        r.bytes += sheet.records;
        r.add(0x000A, {});
        bodies.push_back(r.bytes);
    }
    std::vector<quint32> offsets;
    // Offsets count from the start of the stream, and the first sheet follows the front part
    // directly. For one BIFF8 sheet named "A" without global records that is 20 + 14 + 4 = 38.
    quint32 at = quint32(front({}).size());
    for (const QByteArray& b : bodies) {
        offsets.push_back(at);
        at += quint32(b.size());
    }
    QByteArray stream = front(offsets);
    for (const QByteArray& b : bodies)
        stream += b;
    return stream;
}

QByteArray biffWorkbook(const std::vector<BiffSheet>& sheets, const QStringList& strings, bool date1904)
{
    std::vector<RawBiffSheet> raw;
    for (const BiffSheet& sheet : sheets) {
        BiffRecords r;
        // The dimensions record holds the first row and column and one past the last: cells up to
        // row 2, column 3 give 3 and 4, and an empty sheet gives 0 and 0.
        int rows = 0, columns = 0;
        for (const BiffCell& c : sheet.cells) {
            rows = std::max(rows, c.row + 1);
            columns = std::max(columns, c.column + 1);
        }
        QByteArray dim;
        BiffRecords::put32(dim, 0);
        BiffRecords::put32(dim, quint32(rows));
        BiffRecords::put16(dim, 0);
        BiffRecords::put16(dim, quint16(columns));
        BiffRecords::put16(dim, 0);
        r.add(0x0200, dim);
        for (const BiffCell& c : sheet.cells) {
            QByteArray d = BiffRecords::cell(c.row, c.column, c.style);
            if (c.kind == BiffCell::Number) {
                r.add(0x0203, d + BiffRecords::number(c.number));
            } else if (c.kind == BiffCell::String) {
                // For a string the number is an index into the strings argument, and it is not
                // checked against the list's size.
                BiffRecords::put32(d, quint32(c.number));
                r.add(0x00FD, d);
            } else {
                // The second byte says whether the first is a Boolean or an error code; zero means
                // Boolean.
                d += char(c.number != 0);
                d += '\0';
                r.add(0x0205, d);
            }
        }
        raw.push_back({sheet.name, 0, r.bytes});
    }

    BiffRecords globals;
    QByteArray codepage;
    BiffRecords::put16(codepage, 0x04B0);
    globals.add(0x0042, codepage);
    QByteArray mode;
    BiffRecords::put16(mode, date1904 ? 1 : 0);
    globals.add(0x0022, mode);
    // The position of these records is the style number a cell refers to, so only styles 0 and 1
    // exist, and the second shows a date. The format's number sits at byte 2 of the record.
    for (quint16 format : {quint16(0), quint16(14)}) {
        QByteArray xf(20, '\0');
        xf[2] = char(format);
        globals.add(0x00E0, xf);
    }
    QByteArray sst;
    // The first count is of all uses in cells and the second of distinct strings; both are given
    // as the list's length.
    BiffRecords::put32(sst, quint32(strings.size()));
    BiffRecords::put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        BiffRecords::put16(sst, quint16(s.size()));
        sst += '\1';
        sst += BiffRecords::wideChars(s);
    }
    globals.add(0x00FC, sst);
    // The default version, BIFF8, has to stay, as the strings and styles above are in its layout.
    return rawBiffStream(globals.bytes, raw);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The assertion returns from this function on failure, which is possible only because it
    // returns void. On success the file is flushed and closed when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // An empty result means that the file could not be opened; even an empty file has a digest of
    // 32 bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace ado::workbook::test
