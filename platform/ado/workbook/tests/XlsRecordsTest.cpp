// The records of the older binary workbook that no converter on this
// machine writes, or not in the shape that needs testing: sheets that are no
// worksheets, texts split across CONTINUE records, every cell record and
// formula result, BIFF5 code pages; and the files of xls-seeds/ made for the
// faults real workbooks showed.
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookFormats.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

using R = BiffRecords;

QByteArray u16(quint16 v)
{
    QByteArray b;
    R::put16(b, v);
    return b;
}

QByteArray u32(quint32 v)
{
    QByteArray b;
    R::put32(b, v);
    return b;
}

// A BIFF8 text of one-byte characters: length, options, characters.
QByteArray narrowString(const QByteArray& chars)
{
    return u16(quint16(chars.size())) + '\0' + chars;
}

QByteArray label(int row, int column, const QByteArray& chars, int xf = 0)
{
    return R().add(0x0204, R::cell(row, column, xf) + narrowString(chars)).bytes;
}

QByteArray number(int row, int column, double v, int xf = 0)
{
    return R().add(0x0203, R::cell(row, column, xf) + R::number(v)).bytes;
}

QByteArray rk(int row, int column, quint32 value, int xf = 0)
{
    return R().add(0x027E, R::cell(row, column, xf) + u32(value)).bytes;
}

// A formula whose result is not a number: 0xFFFF in its top bytes, the kind
// of result in the first.
QByteArray formula(int row, int column, double result, int xf = 0)
{
    return R().add(0x0006, R::cell(row, column, xf) + R::number(result) + u16(0) + u32(0) + u16(3) + "\x1E\x01\x00")
        .bytes;
}

QByteArray specialFormula(int row, int column, char kind, char value)
{
    QByteArray result(8, '\0');
    result[0] = kind;
    result[2] = value;
    result[6] = '\xFF';
    result[7] = '\xFF';
    return R().add(0x0006, R::cell(row, column, 0) + result + u16(0) + u32(0) + u16(3) + "\x1E\x01\x00").bytes;
}

QByteArray xf(quint16 format)
{
    QByteArray d(20, '\0');
    qToLittleEndian(format, d.data() + 2);
    return R().add(0x00E0, d).bytes;
}

QByteArray format(quint16 id, const QByteArray& code)
{
    return R().add(0x041E, u16(id) + narrowString(code)).bytes;
}

void load(MemoryDb& db, const QByteArray& stream, const QString& streamName = QStringLiteral("Workbook"),
          int unusedEntriesFirst = 0, int cutFromTheEnd = 0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    QByteArray file = compoundFile({{streamName, stream}}, unusedEntriesFirst);
    file.chop(cutFromTheEnd);
    writeFile(path, file);
    loadWorkbook(path, db.get());
}

TEST(XlsRecords, makeTablesOfWorksheetsOnly)
{
    const QByteArray cells = label(0, 0, "x") + number(1, 0, 1);
    // An embedded chart's substream inside a worksheet, cells after it.
    const QByteArray embedded = label(0, 0, "y")
        + R().add(0x0809, u16(0x0600) + u16(0x0020) + QByteArray(12, '\0')).bytes + number(5, 0, 99)
        + R().add(0x000A, {}).bytes + number(1, 0, 2);
    const std::vector<RawBiffSheet> sheets = {
        {QStringLiteral("Work"), 0, cells},
        {QStringLiteral("Chart"), 2, cells, 0x0020},
        {QStringLiteral("Macro"), 1, cells, 0x0040},
        {QStringLiteral("Module"), 6, cells, 0x0006},
        {QStringLiteral("Dialog"), 0, R().add(0x0081, u16(0x0011)).bytes + cells},
        {QStringLiteral("CalledAWorksheet"), 0, cells, 0x0020},
        {QStringLiteral("Embedded"), 0, embedded},
    };
    MemoryDb db;
    load(db, rawBiffStream({}, sheets));
    EXPECT_EQ(db.tables(), QStringList({"Work$", "Embedded$"}));
    EXPECT_EQ(db.rows("SELECT * FROM [Work$]"), QStringList({"1"}));
    EXPECT_EQ(db.rows("SELECT * FROM [Embedded$]"), QStringList({"2"}));
}

TEST(XlsRecords, readSharedStringsAcrossContinueRecords)
{
    const QByteArray head = narrowString("Head");
    // Characters split: the CONTINUE starts with new options (two-byte).
    const QByteArray split1 = u16(6) + '\0' + "abc";
    const QByteArray split2 = QByteArray("\x01", 1) + R::wideChars(QStringLiteral("def"));
    // Formatting runs split: no options byte where the runs go on.
    const QByteArray rich1 = u16(4) + '\x08' + u16(2) + "rich" + QByteArray(4, '\x01');
    const QByteArray rich2 = QByteArray(4, '\x02');
    // A phonetic guide split.
    const QByteArray phonetic1 = u16(2) + '\x04' + u32(10) + "ph" + QByteArray(4, '\x03');
    const QByteArray phonetic2 = QByteArray(6, '\x04');
    const QByteArray wide = u16(2) + '\x01' + R::wideChars(QString::fromUtf8("日本"));
    const QByteArray next = narrowString("next");

    R globals;
    globals.add(0x00FC, u32(6) + u32(6) + head + split1)
        .add(0x003C, split2 + rich1)
        .add(0x003C, rich2 + phonetic1)
        .add(0x003C, phonetic2 + wide)
        .add(0x003C, next);
    QByteArray cells;
    for (int i = 0; i < 6; ++i)
        cells += R().add(0x00FD, R::cell(i, 0, 0) + u32(quint32(i))).bytes;
    MemoryDb db;
    load(db, rawBiffStream(globals.bytes, {{QStringLiteral("S"), 0, cells}}));
    EXPECT_EQ(db.rows("SELECT * FROM [S$]"), QStringList({"abcdef", "rich", "ph", QString::fromUtf8("日本"), "next"}));
}

TEST(XlsRecords, readEveryCellRecordAndFormulaResult)
{
    // Styles: general, a built-in date, an East Asian built-in date, the
    // built-in duration, a duration and a number format of the workbook's own.
    const QByteArray globals = format(164, "[h]:mm") + format(165, "0.00") + xf(0) + xf(14) + xf(31) + xf(46)
        + xf(164) + xf(165) + xf(22);
    QByteArray cells;
    for (int c = 0; c < 8; ++c)
        cells += label(0, c, QByteArray(1, "NDEHCFBT"[c]));
    cells += rk(1, 0, 7u << 2 | 2);                         // a whole number
    cells += number(1, 1, 45000.5, 1);
    cells += rk(1, 2, 0x40E5F900, 2);                       // 45000.0, a double's upper bits
    cells += number(1, 3, 1.5, 3);
    cells += rk(1, 4, 150u << 2 | 3, 4);                    // 150 / 100
    cells += formula(1, 5, 2.5, 5);
    cells += R().add(0x0205, R::cell(1, 6, 0) + QByteArray("\x01\x00", 2)).bytes;
    cells += specialFormula(1, 7, 0, 0);                    // a text result, in the STRING record
    cells += R().add(0x04BC, QByteArray(10, '\0')).bytes;   // a shared formula between them
    cells += R().add(0x0207, narrowString("via string")).bytes;

    cells += R().add(0x00BD, u16(2) + u16(0) + u16(0) + u32(3u << 2 | 2) + u16(1) + u32(45001u << 2 | 2) + u16(1))
                 .bytes;
    cells += R().add(0x0201, R::cell(2, 2, 1)).bytes;
    cells += R().add(0x00BE, u16(2) + u16(3) + u16(1) + u16(1) + u16(4)).bytes;
    cells += specialFormula(2, 5, 2, 7);                    // an error: #DIV/0!
    cells += specialFormula(2, 6, 1, 1);                    // True
    cells += specialFormula(2, 7, 3, 0);                    // the empty text

    cells += rk(3, 0, 0x405EC000 | 1);                      // 123.0 / 100
    cells += number(3, 1, 0.25, 6);                         // below 1, in a date-and-time format
    cells += R().add(0x0205, R::cell(3, 6, 0) + "\x2A\x01").bytes;   // #N/A
    cells += R().add(0x00D6, R::cell(3, 7, 0) + narrowString("rs") + u16(1) + QByteArray(4, '\0')).bytes;

    MemoryDb db;
    load(db, rawBiffStream(globals, {{QStringLiteral("Cells"), 0, cells}}));
    EXPECT_EQ(db.columns("Cells$"), QStringList({"N DOUBLE", "D DATETIME", "E DATETIME", "H DATETIME", "C DATETIME",
                                                 "F DOUBLE", "B BOOLEAN", "T VARCHAR(255)"}));
    EXPECT_EQ(db.rows("SELECT * FROM [Cells$]"),
              QStringList({
                  "7|2023-03-15 12:00:00|2023-03-15 00:00:00|1899-12-31 12:00:00|1899-12-31 12:00:00|2.5|-1|via string",
                  "3|2023-03-16 00:00:00|<null>|<null>|<null>|<null>|-1|",
                  "1.23|1899-12-30 06:00:00|<null>|<null>|<null>|<null>|<null>|rs",
              }));
}

// A BIFF5 book in the Cyrillic code page, in the 1904 date system, its
// stream named in capitals in the directory's second sector, the file's
// last sector cut short.
TEST(XlsRecords, readBiff5TextsInTheirCodePage)
{
    const QByteArray hello("\xCF\xF0\xE8\xE2\xE5\xF2");   // Привет in code page 1251
    auto text = [](const QByteArray& bytes) { return u16(quint16(bytes.size())) + bytes; };
    QByteArray xf5(16, '\0');
    xf5[2] = char(164);
    const QByteArray globals = R().add(0x0042, u16(1251)).add(0x0022, u16(1)).bytes
        + R().add(0x041E, u16(164) + char(8) + "d.m.yyyy").bytes + R().add(0x00E0, QByteArray(16, '\0')).bytes
        + R().add(0x00E0, xf5).bytes;
    QByteArray cells = R().add(0x0204, R::cell(0, 0, 0) + text("Word")).bytes
        + R().add(0x0204, R::cell(0, 1, 0) + text("When")).bytes
        + R().add(0x0204, R::cell(1, 0, 0) + text(hello)).bytes + number(1, 1, 0, 1)
        + R().add(0x00D6, R::cell(2, 0, 0) + text(hello + "!") + char(1) + QByteArray(2, '\0')).bytes
        + number(2, 1, 1.5, 1) + specialFormula(3, 0, 0, 0)
        + R().add(0x0207, text(QByteArray("\xC4\xE0", 2))).bytes;   // Да
    QByteArray stream = rawBiffStream(globals, {{QStringLiteral("Data"), 0, cells}}, 0x0500);
    stream.append(QByteArray(5000 - stream.size(), '\0'));
    MemoryDb db;
    load(db, stream, QStringLiteral("BOOK"), 4, 100);
    EXPECT_EQ(db.rows("SELECT * FROM [Data$]"),
              QStringList({QString::fromUtf8("Привет|1904-01-01 00:00:00"), QString::fromUtf8("Привет!|1904-01-02 12:00:00"),
                           QString::fromUtf8("Да|<null>")}));
}

// Every code page a CODEPAGE record may declare is read through its own
// converter or refused by its number, never read as another.
TEST(XlsRecords, readOrRefuseEveryCodePage)
{
    for (int codePage = 0; codePage <= 0xFFFF; ++codePage) {
        if (const char* name = codePageConverterName(codePage)) {
            const iconv_t cd = iconv_open("UTF-8", name);
            EXPECT_NE(cd, iconv_t(-1)) << codePage << " as " << name;
            if (cd != iconv_t(-1))
                iconv_close(cd);
        }
    }
    std::vector<int> declared = {0, 367, 437, 708, 720, 850, 874, 932, 1200, 1252, 1361, 32768, 32769, 65001};
    for (int codePage = 10000; codePage <= 10081; ++codePage)
        declared.push_back(codePage);
    for (int codePage : declared) {
        const QByteArray cells = R().add(0x0204, R::cell(0, 0, 0) + u16(1) + "x").bytes + number(1, 0, 1);
        const QByteArray stream
            = rawBiffStream(R().add(0x0042, u16(quint16(codePage))).bytes, {{QStringLiteral("S"), 0, cells}}, 0x0500);
        MemoryDb db;
        try {
            load(db, stream, QStringLiteral("Book"));
            EXPECT_NE(codePageConverterName(codePage), nullptr) << codePage << " was read";
            EXPECT_EQ(db.rows("SELECT * FROM [S$]"), QStringList({"1"})) << codePage;
        } catch (const core::RuntimeError& e) {
            EXPECT_EQ(codePageConverterName(codePage), nullptr) << codePage << " was refused";
            EXPECT_TRUE(e.description().contains(QStringLiteral("code page %1,").arg(codePage)))
                << e.description().toStdString();
        }
    }
}

struct SeedCase {
    const char* file;
    QStringList tables;
    QStringList columns;   // of the first table
    QStringList rows;      // of the first table
};

void PrintTo(const SeedCase& c, std::ostream* os)
{
    *os << c.file;
}

class Seeds : public ::testing::TestWithParam<SeedCase> {};

TEST_P(Seeds, readCellByCell)
{
    const SeedCase& c = GetParam();
    MemoryDb db;
    loadWorkbook(QStringLiteral(TESSERA_WORKBOOK_TEST_DIR "/xls-seeds/") + QString::fromUtf8(c.file), db.get());
    EXPECT_EQ(db.tables(), c.tables);
    EXPECT_EQ(db.columns(c.tables.value(0)), c.columns);
    EXPECT_EQ(db.rows(QStringLiteral("SELECT * FROM [%1]").arg(c.tables.value(0))), c.rows);
}

const SeedCase seedCases[] = {
    // The root's Book stream, not the embedded object's Workbook stream.
    {"root-stream-beside-embedded.xls", {"Own$"}, {"Name VARCHAR(255)", "0 INTEGER"}, {"Own|7"}},
    {"biff5-mac-central-european.xls",
     {QString::fromUtf8("Ärkusz1$")},
     {QString::fromUtf8("Ładowność DOUBLE"), QString::fromUtf8("Żółw VARCHAR(255)")},
     {QString::fromUtf8("12.5|ąę")}},
    {"formula-0406.xls", {"F$"}, {"N INTEGER"}, {"1", "2", "3"}},
    // The empty label is an empty text; the formats that cannot be read
    // leave their numbers numbers.
    {"empty-texts.xls",
     {"E$"},
     {"Label VARCHAR(255)", "Empty DOUBLE", "Broken DOUBLE", "Date DATETIME"},
     {"|1.5|2.5|2023-03-15 12:00:00"}},
    {"option-byte-continue.xls", {"S$"}, {"Head VARCHAR(255)"}, {QString::fromUtf8("abcdéf"), "next"}},
    {"cut-in-mini-padding.xls", {"S$"}, {"x INTEGER"}, {"1"}},
};

// Cut further, into the small stream's own bytes, the same file is damaged.
TEST(XlsRecords, refuseAFileCutInsideASmallStream)
{
    QFile seed(QStringLiteral(TESSERA_WORKBOOK_TEST_DIR "/xls-seeds/cut-in-mini-padding.xls"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QByteArray bytes = seed.readAll();
    bytes.chop(14);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.xls"));
    writeFile(path, bytes);
    MemoryDb db;
    try {
        loadWorkbook(path, db.get());
        ADD_FAILURE() << "the workbook loaded";
    } catch (const core::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("a small stream lies beyond the end of the mini stream")))
            << e.description().toStdString();
    }
    EXPECT_EQ(db.tables(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Files, Seeds, ::testing::ValuesIn(seedCases), [](const auto& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return name;
});

} // namespace
