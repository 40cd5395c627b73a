// Real .xls files, made on this machine by the spreadsheet programs the
// setup script installs, from a workbook this test writes: every cell must
// read back as the workbook held it.
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

// Formulas are written with results cached that the converters are asked
// to compute anew. The third name holds characters beyond ASCII, as many as
// the converter's format can carry.
void writeSourceWorkbook(const QString& path, const char* thirdName)
{
    // libxlsxwriter builds the workbook in memory and puts it on disk in workbook_close, so
    // everything below has to be added before that call. The formats made here belong to the
    // workbook and go with it.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* stamp = workbook_add_format(wb);
    // An .xlsx cell stores a date or a time as a plain serial number. The number format is thus
    // all that tells a converter, and later the loader, that the When column holds dates rather
    // than numbers.
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format* day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* elapsed = workbook_add_format(wb);
    format_set_num_format(elapsed, "[h]:mm:ss");
    lxw_format* clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm:ss");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);

    lxw_worksheet* values = workbook_add_worksheet(wb, "Values");
    const char* headers[] = {"Name", "Amount", "When", "Day", "Elapsed", "Clock", "Flag", "Twice", "Fault", "Joined",
                             "Check"};
    // The bound is the length of headers, and the expected column list in the test follows the
    // same order. A new column needs all of these changed together, as well as the cell writes
    // below.
    for (int c = 0; c < 11; ++c)
        worksheet_write_string(values, 0, lxw_col_t(c), headers[c], nullptr);
    struct Row {
        const char* name;
        double amount;
        lxw_datetime when;
        lxw_datetime day;
        double hours;   // in days, shown as [h]:mm:ss
        double time;
        bool flag;
        const char* fault;
    };
    // The values sit at edges: 1900-03-01 is the first day after the 1900 system's phantom leap
    // day, 3000000000 does not fit 32 bits, and 1.5 days shows as 36:00:00, which a plain clock
    // format would wrap to 12:00:00.
    const Row rows[] = {
        {"Ann", 12.5, {2024, 1, 2, 3, 4, 5}, {2024, 2, 29, 0, 0, 0}, 1.5, 0.75, true, "=1/0"},
        {"Bob", -3, {1999, 12, 31, 23, 59, 59}, {1900, 3, 1, 0, 0, 0}, 2.25, 0.5, false, "=NA()"},
        {thirdName, 3000000000, {2000, 2, 29, 12, 0, 0}, {1904, 1, 1, 0, 0, 0}, 0.125, 0, true, "=SQRT(-1)"},
    };
    for (int r = 0; r < 3; ++r) {
        const Row& row = rows[r];
        // Rows count from 0 in the library but from 1 in formulas, and row 0 holds the headers.
        // The first record, r = 0, therefore goes to row 1 and its formulas name row 2, as in
        // =B2*2.
        const lxw_row_t at = lxw_row_t(r + 1);
        const std::string n = std::to_string(r + 2);
        worksheet_write_string(values, at, 0, row.name, nullptr);
        worksheet_write_number(values, at, 1, row.amount, nullptr);
        worksheet_write_datetime(values, at, 2, const_cast<lxw_datetime*>(&row.when), stamp);
        worksheet_write_datetime(values, at, 3, const_cast<lxw_datetime*>(&row.day), day);
        worksheet_write_number(values, at, 4, row.hours, elapsed);
        worksheet_write_number(values, at, 5, row.time, clock);
        worksheet_write_boolean(values, at, 6, row.flag, nullptr);
        worksheet_write_formula_num(values, at, 7, ("=B" + n + "*2").c_str(), nullptr, row.amount * 2);
        // No result is passed here, and the library then caches 0. The error comes into being when
        // a converter calculates the formula, so a Null read back in Fault also shows that it did.
        worksheet_write_formula(values, at, 8, row.fault, nullptr);
        worksheet_write_formula_str(values, at, 9, ("=A" + n + "&\"!\"").c_str(), nullptr,
                                    (std::string(row.name) + "!").c_str());
        // The cached result is the number 1 or 0, not a Boolean. The test expects a BOOLEAN
        // column, which again depends on the formula being calculated anew.
        worksheet_write_formula_num(values, at, 10, ("=B" + n + ">0").c_str(), nullptr, row.amount > 0);
    }
    // A rich string is a null-terminated array of at least two fragments, each with its own
    // format, where null means the default. The loader must join the fragments to "plain bold".
    lxw_rich_string_tuple plain{nullptr, const_cast<char*>("plain ")};
    lxw_rich_string_tuple strong{bold, const_cast<char*>("bold")};
    lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
    worksheet_write_rich_string(values, 4, 0, rich, nullptr);

    lxw_worksheet* second = workbook_add_worksheet(wb, "Second");
    worksheet_write_string(second, 0, 0, "Key", nullptr);
    // 300 characters exceed the 255 of a VARCHAR(255) column, so this one value makes the whole
    // column LONGTEXT. Row 2 is left out below it and must come back as a row of Null, not be
    // closed up.
    worksheet_write_string(second, 1, 0, std::string(300, 'k').c_str(), nullptr);
    worksheet_write_string(second, 3, 0, "end", nullptr);

    lxw_worksheet* offset = workbook_add_worksheet(wb, "P&L");
    // This table starts at B3, with empty rows above and an empty column to the left. The header
    // has to be found at the start of the used cells, not at A1.
    worksheet_write_string(offset, 2, 1, "Code", nullptr);
    worksheet_write_string(offset, 2, 2, "Value", nullptr);
    worksheet_write_string(offset, 3, 1, "a", nullptr);
    worksheet_write_number(offset, 3, 2, 7, nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of the
    // pointers above may be used afterwards. ASSERT_EQ needs a function that returns void, and it
    // leaves this function alone, not the test calling it.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// One way to make an .xls. The name ends up in the test's name, so it must be unique and made of
// letters, digits or underscores. A failed conversion is reported inside convert, which still
// returns the path where the file was to be.
struct Converter {
    const char* name;
    const char* thirdName;
    std::function<QString(const QString& source, const QString& dir)> convert;   // the .xls made
};

// Returns an empty string on success, otherwise what the program printed followed by Qt's error
// text, for the caller to show in its failure message.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging the channels puts what the program writes to standard error into readAll as well.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait gives up after three minutes and also fails when the program could not start. The
    // exit status is looked at before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAll()) + process.errorString();
    return {};
}

const Converter converters[] = {
    {"OfficeSuiteBiff8", "Grüße 日本",
     [](const QString& source, const QString& dir) {
         // A profile of its own, so that parallel tests do not share one,
         // which calculates every formula when it loads a workbook.
         QDir().mkpath(dir + QStringLiteral("/profile/user"));
         writeFile(dir + QStringLiteral("/profile/user/registrymodifications.xcu"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                   "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\">"
                   "<prop oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>"
                   "</oor:items>");
         const QString why = run(QStringLiteral("soffice"),
                                 {QStringLiteral("-env:UserInstallation=file://%1/profile").arg(dir),
                                  QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                  QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), dir, source});
         EXPECT_TRUE(why.isEmpty()) << why.toStdString();
         // soffice is given a directory, not a file name, and names its output after the input.
         // This path holds as long as the test calls its workbook source.xlsx.
         return dir + QStringLiteral("/source.xls");
     }},
    // BIFF5 texts are in one code page: € is 0x80 in the Western one.
    {"SpreadsheetBiff5", "Grüße Ærø €",
     [](const QString& source, const QString& dir) {
         const QString out = dir + QStringLiteral("/biff5.xls");
         const QString why = run(QStringLiteral("ssconvert"), {QStringLiteral("--recalc"),
                                 QStringLiteral("--export-type=Gnumeric_Excel:excel_biff7"), source, out});
         EXPECT_TRUE(why.isEmpty()) << why.toStdString();
         return out;
     }},
    {"XlwtBiff8", "Grüße 日本",
     [](const QString&, const QString& dir) {
         // The library writes values, not formulas: the script writes the
         // formulas' results as they are.
         const QString out = dir + QStringLiteral("/xlwt.xls");
         // The workbook written by the test is not used here, so the script has to produce the
         // same cells itself. The name passed to it must equal the thirdName of this entry, which
         // the test compares with.
         const QString why = run(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(TESSERA_WORKBOOK_TEST_DIR "/make_xlwt_workbook.py"), out,
                                  QString::fromUtf8("Grüße 日本")});
         EXPECT_TRUE(why.isEmpty()) << why.toStdString();
         return out;
     }},
};

class ConvertedXls : public ::testing::TestWithParam<Converter> {};

// Writes the source workbook, lets the program under test turn it into an .xls, then loads that
// and compares it with one set of expectations shared by all converters.
TEST_P(ConvertedXls, readsEveryCellAsTheWorkbookHeldIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.xlsx"));
    writeSourceWorkbook(source, GetParam().thirdName);
    const QString xls = GetParam().convert(source, dir.path());
    // The converters report failure without stopping the test, so this is what ends it when there
    // is no file to load.
    ASSERT_TRUE(QFileInfo::exists(xls)) << xls.toStdString();
    {
        // These eight bytes open every OLE compound file. The check keeps a converter that wrote
        // some other format under an .xls name from passing through another reader, and the block
        // closes the file before it is loaded.
        QFile f(xls);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << "not a compound file";
    }

    MemoryDb db;
    loadWorkbook(xls, db.get());
    EXPECT_EQ(db.tables(), QStringList({"Values$", "Second$", "P&L$"}));
    // One value can decide a type: 12.5 makes Amount DOUBLE, and 6000000000 lifts Twice from
    // INTEGER to BIGINT. Fault holds nothing but Nulls and falls back to text. The Nulls of the
    // last row change no type.
    EXPECT_EQ(db.columns("Values$"),
              QStringList({"Name VARCHAR(255)", "Amount DOUBLE", "When DATETIME", "Day DATETIME", "Elapsed DATETIME",
                           "Clock DATETIME", "Flag BOOLEAN", "Twice BIGINT", "Fault VARCHAR(255)",
                           "Joined VARCHAR(255)", "Check BOOLEAN"}));
    // Durations keep their days; a time alone is a time on 1899-12-30;
    // errors are Null; Booleans are -1 and 0.
    const QString third = QString::fromUtf8(GetParam().thirdName);
    // Elapsed times count from 1899-12-30: 1.5 days give 1899-12-31 12:00:00 and 2.25 days give
    // 1900-01-01 06:00:00. The last row has one cell in the workbook, and its other ten columns
    // read as Null.
    EXPECT_EQ(db.rows("SELECT * FROM [Values$]"),
              QStringList({
                  "Ann|12.5|2024-01-02 03:04:05|2024-02-29 00:00:00|1899-12-31 12:00:00|1899-12-30 18:00:00|-1|25|"
                  "<null>|Ann!|-1",
                  "Bob|-3|1999-12-31 23:59:59|1900-03-01 00:00:00|1900-01-01 06:00:00|1899-12-30 12:00:00|0|-6|"
                  "<null>|Bob!|0",
                  third + "|3000000000|2000-02-29 12:00:00|1904-01-01 00:00:00|1899-12-30 03:00:00|"
                      "1899-12-30 00:00:00|-1|6000000000|<null>|" + third + "!|-1",
                  "plain bold|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>",
              }));
    EXPECT_EQ(db.columns("Second$"), QStringList({"Key LONGTEXT"}));
    EXPECT_EQ(db.rows("SELECT * FROM [Second$]"), QStringList({QString(300, 'k'), "<null>", "end"}));
    EXPECT_EQ(db.rows("SELECT * FROM [P&L$]"), QStringList({"a|7"}));
}

INSTANTIATE_TEST_SUITE_P(Programs, ConvertedXls, ::testing::ValuesIn(converters),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
