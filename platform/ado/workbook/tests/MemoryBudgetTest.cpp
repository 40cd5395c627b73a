// Packages of a couple of megabytes that once took gigabytes: with the
// limits as they ship, each is refused as too large, and what the load took
// is measured as the process's peak of resident memory.
#include "WorkbookFixtures.h"
#include "platform/ado/tests/TestSupport.h"

#include "platform/ado/workbook/WorkbookLimits.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace ado::workbook;
using namespace ado::workbook::test;

namespace {

std::string repeated(const std::string& piece, size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Loads the workbook, which must be refused as too large; what the load
// took above what the process held before, in kB.
long peakOfARefusedLoad(const QString& path)
{
    const long before = long(statusBytes("VmRSS:") / 1024);
    MemoryDb db;
    try {
        loadWorkbook(path, db.get());
        ADD_FAILURE() << "the workbook loaded";
    } catch (const core::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("too large"))) << e.description().toStdString();
    }
    return long(statusBytes("VmHWM:") / 1024) - before;
}

class Bombs : public ::testing::TestWithParam<const char*> {};

TEST_P(Bombs, areRefusedWithinAFewHundredMegabytes)
{
    const std::string kind = GetParam();
    RawWorkbook wb;
    {
        const size_t bytes = 96u << 20;
        std::string sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        if (kind == "EmptySharedStrings")
            wb.extraParts["xl/sharedStrings.xml"]
                = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + repeated("<si/>", bytes)
                + "</sst>";
        else
            sheet += repeated("<row>" + repeated("<c t=\"e\"/>", 2000) + "</row>", bytes);
        wb.sheets.push_back({QStringLiteral("S"), std::move(sheet), {}});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    wb.write(path);
    wb = RawWorkbook();
    EXPECT_LT(QFileInfo(path).size(), 2 << 20);

    if (!resetPeak())
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    const long taken = peakOfARefusedLoad(path);
    EXPECT_LT(taken, 400 * 1024) << taken / 1024 << " MB";
    RecordProperty("peak_mb", std::to_string(taken / 1024));
    std::printf("%s: peak %ld MB above the start\n", kind.c_str(), taken / 1024);
}

INSTANTIATE_TEST_SUITE_P(Packages, Bombs, ::testing::Values("EmptySharedStrings", "ErrorCells"),
                         [](const auto& info) { return std::string(info.param); });

// One cell of 600 million characters, in a package of some 600 kB: the
// text is charged while it grows, so the load never takes more than the
// file's allowance and some room for the parser.
class LongText : public ::testing::TestWithParam<const char*> {};

TEST_P(LongText, isRefusedWithinTheFilesAllowance)
{
    const std::string kind = GetParam();
    RawWorkbook wb;
    {
        const std::string text(600'000'000, 'a');
        if (kind == "SharedString") {
            wb.sharedStrings.push_back("<t>" + text + "</t>");
            wb.sheets.push_back({QStringLiteral("S"), "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {}});
        } else if (kind == "InlineString") {
            wb.sheets.push_back(
                {QStringLiteral("S"), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>", {}});
        } else {
            wb.sheets.push_back({QStringLiteral("S"), "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" + text + "</v></c></row>", {}});
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    wb.write(path);
    wb = RawWorkbook();
    const qint64 fileBytes = QFileInfo(path).size();
    EXPECT_LT(fileBytes, 1 << 20);

    if (!resetPeak())
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    const long taken = peakOfARefusedLoad(path);
    const long allowance = long(WorkbookBudget(fileBytes, path).limit() / 1024);
    EXPECT_LE(taken, allowance + 64 * 1024) << taken / 1024 << " MB";
    RecordProperty("peak_mb", std::to_string(taken / 1024));
    std::printf("%s: peak %ld MB above the start, the allowance %ld MB\n", kind.c_str(), taken / 1024,
                allowance / 1024);
}

INSTANTIATE_TEST_SUITE_P(Packages, LongText, ::testing::Values("SharedString", "InlineString", "CachedText"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
