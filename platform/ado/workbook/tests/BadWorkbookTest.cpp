/*
 * Feeds the workbook loader a table of unusable files and checks that each is refused in the same
 * way. A case's make function writes its file, and may lower the shared workbook limits first so
 * that a small file can exceed them. The single parameterised test then loads that path and checks
 * the error, that no table remains and that the file is unchanged. The limits are global state, so
 * the fixture puts them back after every case.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookLimits.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

// The faulty XML goes into the second sheet, the part sheet2.xml, behind a valid one. A loader
// that kept the good sheet after failing on the bad one would therefore be caught by the check for
// leftover tables.
RawWorkbook oneSheet(const std::string& xml)
{
    RawWorkbook wb;
    wb.sheets.push_back({QStringLiteral("Good"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}});
    wb.sheets.push_back({QStringLiteral("Bad"), xml, {}});
    return wb;
}

std::string manyRows(int rows)
{
    std::string xml;
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r)
            + "</v></c></row>";
    return xml;
}

// A few hundred bytes of nested entities that would unpack to gigabytes.
std::string entityBomb()
{
    // Each level repeats the one below ten times, and lol1 refers to the unnumbered lol. So lol1
    // stands for 30 characters, lol2 for 300 and lol9 for 3,000,000,000.
    std::string dtd = "<!DOCTYPE worksheet [<!ENTITY lol \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        dtd += "\">";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + dtd + "]>"
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&lol9;b</t></is></c></row>"
          "</sheetData></worksheet>";
}

// A sheet of one text cell that points at a shared string.
QByteArray sharedStringCell(quint32 index)
{
    // The index is appended after the cell's own fields and is not checked here, so a case can
    // point past the end of the strings.
    QByteArray d = BiffRecords::cell(0, 0, 0);
    BiffRecords::put32(d, index);
    return BiffRecords().add(0x00FD, d).bytes;
}

// A package whose second entry bears the first one's name: libzip writes no
// such archive, so the name is put in place afterwards, in the local header
// and in the central directory alike.
void writeZipWithTwinEntries(const QString& path)
{
    RawWorkbook wb = oneSheet("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>");
    wb.extraParts["xl/worksheets/sheet1.xmZ"] = "<worksheet/>";
    wb.write(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray bytes = f.readAll();
    f.close();
    // Both names have the same length, so the offsets and sizes recorded in the archive still
    // hold. The replacement covers every occurrence, which takes in both headers.
    bytes.replace("xl/worksheets/sheet1.xmZ", "xl/worksheets/sheet1.xml");
    writeFile(path, bytes);
}

// Shared strings, cells or a table far beyond what their package's bytes
// would hold as a real workbook.
std::string emptySharedStrings(int count)
{
    std::string sst;
    sst.reserve(size_t(count) * 5);
    for (int i = 0; i < count; ++i)
        sst += "<si/>";
    return sst;
}

// The description is used as a regular expression that may match anywhere in the message, so a
// fragment or alternatives joined by a bar will do. The name becomes part of the test's name and
// must be unique and made of letters, digits or underscores.
struct BadCase {
    const char* name;
    std::function<void(const QString& path)> make;   // writes the file at path, or leaves it missing
    const char* description;                          // a pattern the description matches
};

// The make functions run inside the test, not when this array is initialised, so limits changed in
// them affect their own case. In CellReferenceOutOfRange, XFE is column 16385, one past Excel's
// last column, XFD.
const BadCase badCases[] = {
    {"MissingFile", [](const QString&) {}, "could not be found"},
    {"Directory", [](const QString& path) { QDir().mkpath(path); }, "is not a workbook file"},
    {"EmptyFile", [](const QString& path) { writeFile(path, {}); }, "is not a workbook that can be read"},
    {"TextFile", [](const QString& path) { writeFile(path, "Name,Age\nAnn,34\n"); },
     "is not a workbook that can be read"},
    {"ZipWithoutWorkbook",
     [](const QString& path) { writeZip(path, {{"word/document.xml", "<document/>"}}); },
     "is not a workbook that can be read"},
    {"TruncatedPackage",
     [](const QString& path) {
         oneSheet(manyRows(200)).write(path);
         QFile f(path);
         f.open(QIODevice::ReadWrite);
         // A zip archive keeps its central directory at the end, so halving the file loses it.
         f.resize(f.size() / 2);
     },
     "damaged|is not a workbook"},
    {"CorruptedPackage",
     [](const QString& path) {
         oneSheet(manyRows(2000)).write(path);
         QFile f(path);
         f.open(QIODevice::ReadOnly);
         QByteArray bytes = f.readAll();
         f.close();
         // XOR with a nonzero value changes each of the 64 bytes for certain, which overwriting
         // with a constant would not. The file keeps its length, and its directory at the end is
         // left alone.
         for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
             bytes[i] = char(bytes[i] ^ 0x5A);
         writeFile(path, bytes);
     },
     "damaged"},
    {"MalformedSheetXml",
     [](const QString& path) { oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>").write(path); },
     "damaged: the part xl/worksheets/sheet2.xml is not well-formed XML"},
    {"WorkbookWithoutSheets",
     [](const QString& path) {
         RawWorkbook wb;
         wb.write(path);
     },
     "damaged: the workbook lists no sheets"},
    {"NoSheetPartAtAll",
     [](const QString& path) {
         RawWorkbook wb = oneSheet("");
         // Both sheets stay listed in the workbook while their parts are left out, unlike the case
         // above, where the list itself is empty.
         wb.skipParts = {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
         wb.write(path);
     },
     "damaged: no sheet of the workbook has a part"},
    {"SharedStringOutOfRange",
     [](const QString& path) { oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>").write(path); },
     "damaged: the sheet 'Bad' has a shared string that does not exist"},
    {"CellReferenceOutOfRange",
     [](const QString& path) { oneSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>").write(path); },
     "damaged: the sheet 'Bad' has a cell reference that cannot be read"},
    {"NumberThatIsNoNumber",
     [](const QString& path) { oneSheet("<row r=\"1\"><c r=\"A1\"><v>twelve</v></c></row>").write(path); },
     "damaged: the sheet 'Bad' has a number that cannot be read"},
    {"EntityExpansion",
     [](const QString& path) {
         RawWorkbook wb = oneSheet("");
         // The bomb is supplied as a whole part because its DOCTYPE must precede the root element,
         // and oneSheet takes only the rows.
         wb.extraParts["xl/worksheets/sheet2.xml"] = entityBomb();
         wb.write(path);
     },
     "damaged: the part xl/worksheets/sheet2.xml is not well-formed XML"},
    {"EncryptedPackage",
     [](const QString& path) {
         // Both streams hold filler, so the stream names are what marks this as an encrypted
         // package.
         writeFile(path, compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\x04')},
                                       {QStringLiteral("EncryptedPackage"), QByteArray(5000, '\x7F')}}));
     },
     "is protected by a password"},
    {"CompoundFileWithoutWorkbook",
     [](const QString& path) { writeFile(path, compoundFile({{QStringLiteral("Contents"), QByteArray(100, 'x')}})); },
     "is damaged or is not a workbook"},
    {"OlderWorkbookOfNoise",
     [](const QString& path) {
         QByteArray noise(6000, '\0');
         for (qsizetype i = 0; i < noise.size(); ++i)
             noise[i] = char((i * 7919) % 251);
         writeFile(path, compoundFile({{QStringLiteral("Workbook"), noise}}));
     },
     "is damaged"},
    {"EncryptedXls",
     [](const QString& path) {
         const QByteArray filePass = BiffRecords().add(0x002F, QByteArray(54, '\x01')).bytes;
         writeFile(path, compoundFile({{QStringLiteral("Workbook"),
                                        rawBiffStream(filePass, {{QStringLiteral("S"), 0, {}}})}}));
     },
     "is protected by a password"},
    {"PlainBiff4File",
     [](const QString& path) { writeFile(path, QByteArray("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10) + "noise"); },
     "in the BIFF4 format"},
    {"Biff3StreamInCompoundFile",
     [](const QString& path) {
         writeFile(path, compoundFile({{QStringLiteral("Workbook"),
                                        BiffRecords().add(0x0209, QByteArray(6, '\0')).bytes}}));
     },
     "in the BIFF3 format"},
    {"XlsCellBeyondTheSharedStrings",
     [](const QString& path) {
         // The cell asks for string 3, though no shared strings are passed to rawBiffStream.
         writeFile(path, compoundFile({{QStringLiteral("Workbook"),
                                        rawBiffStream({}, {{QStringLiteral("S"), 0, sharedStringCell(3)}})}}));
     },
     "damaged: a cell refers to a shared string that does not exist"},
    {"XlsSheetWhereNoneStarts",
     [](const QString& path) {
         QByteArray stream = rawBiffStream({}, {{QStringLiteral("S"), 0, {}}});
         // The sheet's offset, in its BOUNDSHEET record, one byte on.
         const qsizetype at = stream.indexOf(QByteArray("\x85\x00", 2)) + 4;
         stream[at] = char(stream[at] + 1);
         writeFile(path, compoundFile({{QStringLiteral("Workbook"), stream}}));
     },
     "damaged: a sheet does not start where the workbook says"},
    {"XlsStreamCutShort",
     [](const QString& path) {
         QByteArray file = compoundFile({{QStringLiteral("Workbook"), rawBiffStream({}, {{QStringLiteral("S"), 0, {}}})}});
         // The cut is made in the finished container, so the sizes written inside it still
         // describe the full stream.
         file.chop(1024);
         writeFile(path, file);
     },
     "damaged: a s"},
    {"TwoEntriesOfOneName", writeZipWithTwinEntries, "damaged: the part xl/worksheets/sheet1.xml is there twice"},
    {"EmptySharedStringsBeyondTheBudget",
     [](const QString& path) {
         // The 100,000 elements take 500,000 bytes of XML, less than this budget of 1,048,576. The
         // refusal therefore depends on counting more than about 10 bytes for each empty string.
         workbookLimits().maxTableBytes = 1 << 20;
         RawWorkbook wb = oneSheet("");
         wb.extraParts["xl/sharedStrings.xml"] = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
             + emptySharedStrings(100000) + "</sst>";
         wb.write(path);
     },
     "is too large to be read"},
    {"ErrorCellsBeyondTheBudget",
     [](const QString& path) {
         workbookLimits().maxTableBytes = 1 << 20;
         std::string xml;
         for (int r = 1; r <= 2000; ++r) {
             xml += "<row r=\"" + std::to_string(r) + "\">";
             // This makes 2000 * 50 = 100,000 cells. They carry no reference, so their columns
             // follow from their order in the row.
             for (int c = 0; c < 50; ++c)
                 xml += "<c t=\"e\"><v>#N/A</v></c>";
             xml += "</row>";
         }
         oneSheet(xml).write(path);
     },
     "is too large to be read"},
    {"SparseTableBeyondTheBudget",
     [](const QString& path) {
         workbookLimits().maxTableBytes = 1 << 20;
         // IU is column 255, so two cells span 60000 * 255 = 15,300,000 positions, over the budget
         // even at one byte each.
         oneSheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"60000\"><c r=\"IU60000\"><v>1</v></c></row>")
             .write(path);
     },
     "is too large to be read"},
    {"UnpackedFarBeyondThePackage",
     [](const QString& path) {
         // A package of a few kilobytes may unpack to the small file's allowance.
         workbookLimits().smallFileBytes = 1 << 20;
         // Three MiB of spaces compress to very little and are legal between XML elements, so only
         // the unpacked size is at fault.
         oneSheet(std::string(3 << 20, ' ')).write(path);
     },
     "is too large to be read"},
    {"SheetLargerThanTheLimit",
     [](const QString& path) {
         // The 5000 rows come to about 237,000 bytes of XML, against a limit of 65,536 for one
         // part.
         workbookLimits().maxPartBytes = 64 * 1024;
         oneSheet(manyRows(5000)).write(path);
     },
     "is too large to be read"},
    {"PackageLargerThanTheLimit",
     [](const QString& path) {
         workbookLimits().maxTotalBytes = 96 * 1024;
         // Each set of 1500 rows is about 68,700 bytes, below the 98,304 allowed. Only the sum of
         // the second and third sheets exceeds it.
         RawWorkbook wb = oneSheet(manyRows(1500));
         wb.sheets.push_back({QStringLiteral("Third"), manyRows(1500), {}});
         wb.write(path);
     },
     "is too large to be read"},
};

class BadWorkbook : public ::testing::TestWithParam<BadCase> {
protected:
    // Assigning a default-constructed object resets all the limits at once, also after a failed
    // check. Without it, a lowered limit would reach later tests in the same process and refuse
    // their files for the wrong reason.
    void TearDown() override { workbookLimits() = WorkbookLimits(); }
};

TEST_P(BadWorkbook, failsWithTheDriversErrorAndLeavesNoTable)
{
    QTemporaryDir dir;
    // The name ends in .xlsx even for cases that write older formats or plain text, so the
    // expected messages have to come from the content.
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    GetParam().make(path);
    // The digest must be taken after make has written the file and before the load, so that a
    // difference at the end can only come from loading.
    const QByteArray before = fileDigest(path);
    MemoryDb db;
    try {
        loadWorkbook(path, db.get());
        // FAIL leaves the test at once, so the checks after the catch block run only when the load
        // has thrown.
        FAIL() << "the workbook loaded";
    } catch (const core::RuntimeError& e) {
        EXPECT_EQ(e.number(), -2147467259);
        EXPECT_EQ(e.source(), QStringLiteral("Microsoft Excel Driver"));
        EXPECT_TRUE(e.description().contains(QRegularExpression(QString::fromUtf8(GetParam().description))))
            << e.description().toStdString();
    }
    EXPECT_TRUE(db.tables().isEmpty()) << db.tables().join(", ").toStdString();
    EXPECT_EQ(fileDigest(path), before);
}

// The last argument names each instance after its case instead of its index, so a failure shows
// which file was involved.
INSTANTIATE_TEST_SUITE_P(Cases, BadWorkbook, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
