// Packages of a couple of megabytes that once took gigabytes: with the
// limits as they ship, each is refused as too large, and what the load took
// is measured as the process's peak of resident memory.
#include "WorkbookFixtures.h"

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

// A field of /proc/self/status, in kB.
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// Sets the peak back to what the process holds now.
bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return bool(clear);
}

std::string repeated(const std::string& piece, size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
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
    const long before = statusKb("VmRSS:");
    MemoryDb db;
    try {
        loadWorkbook(path, db.get());
        ADD_FAILURE() << "the workbook loaded";
    } catch (const core::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("too large"))) << e.description().toStdString();
    }
    const long taken = statusKb("VmHWM:") - before;
    EXPECT_LT(taken, 400 * 1024) << taken / 1024 << " MB";
    RecordProperty("peak_mb", std::to_string(taken / 1024));
    std::printf("%s: peak %ld MB above the start\n", kind.c_str(), taken / 1024);
}

INSTANTIATE_TEST_SUITE_P(Packages, Bombs, ::testing::Values("EmptySharedStrings", "ErrorCells"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
