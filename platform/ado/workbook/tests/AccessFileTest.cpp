#include "WorkbookFixtures.h"

#include "platform/ado/workbook/AccessDates.h"
#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <mdbtools.h>

#include <ctime>

using namespace ado::workbook;
using namespace ado::workbook::test;

// No tool on this machine writes an Access database file, so the copy of a
// real one is not tested here; what is tested is how such a file is known
// and that damaged ones are refused without harm.
namespace {

// The lengths are explicit because the bytes contain zeros, where a plain C string would end. The
// result is 21 bytes, with the signature at offset 4, a zero at 19 and the version at 20.
QByteArray jetHeader(const char* signature, char version)
{
    QByteArray head("\x00\x01\x00\x00", 4);
    head += QByteArray(signature, 15);
    head += '\0';
    head += version;
    return head;
}

// The fixed seed gives the same noise on each run. The header overwrites the first bytes and
// leaves the length at count * pageSize, provided it is no longer than that.
QByteArray pages(const QByteArray& head, int count, int pageSize, bool random)
{
    QByteArray bytes(count * pageSize, '\0');
    if (random) {
        QRandomGenerator rng(1234);
        for (auto& b : bytes)
            b = char(rng.bounded(256));
    }
    bytes.replace(0, head.size(), head);
    return bytes;
}

TEST(AccessFiles, areKnownByTheirHeaderNotTheirName)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool access;
    };
    // The short case keeps the four leading bytes and "Standard"; the shifted one moves the
    // signature from offset 4 to 5.
    const Case cases[] = {
        {"jet.dat", jetHeader("Standard Jet DB", 0), true},
        {"ace.bin", jetHeader("Standard ACE DB", 2), true},
        {"sqlite.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0'), false},
        {"short.mdb", jetHeader("Standard Jet DB", 0).left(12), false},
        {"other.accdb", jetHeader("Standard XYZ DB", 0), false},
        {"shifted.mdb", QByteArray(1, '\0') + jetHeader("Standard Jet DB", 0), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        writeFile(path, c.bytes);
        EXPECT_EQ(isAccessFile(path), c.access) << c.name;
    }
    EXPECT_FALSE(isAccessFile(dir.filePath("missing.mdb")));
    EXPECT_FALSE(isAccessFile(dir.path()));
}

TEST(AccessFiles, damagedOnesAreRefusedWithAnError)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // CutMidPage keeps 12388 of 16384 bytes, which is three whole pages and 100 bytes of the
    // fourth.
    const Case cases[] = {
        {"NotAccess", QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\0')},
        {"HeaderOnly", jetHeader("Standard Jet DB", 0)},
        {"CutMidPage", pages(jetHeader("Standard Jet DB", 1), 4, 4096, true).left(3 * 4096 + 100)},
        {"EmptyPages", pages(jetHeader("Standard Jet DB", 1), 8, 4096, false)},
        {"NoisePages", pages(jetHeader("Standard ACE DB", 2), 8, 4096, true)},
        {"NoiseJet3", pages(jetHeader("Standard Jet DB", 0), 8, 2048, true)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".mdb");
        writeFile(path, c.bytes);
        MemoryDb db;
        try {
            loadAccessFile(path, db.get());
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const core::RuntimeError& e) {
            EXPECT_EQ(e.number(), -2147467259) << c.name;
            EXPECT_FALSE(e.description().isEmpty()) << c.name;
            EXPECT_FALSE(e.source().isEmpty()) << c.name;
        }
        EXPECT_TRUE(db.tables().isEmpty()) << c.name;
        EXPECT_EQ(fileDigest(path), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256)) << c.name;
    }
    MemoryDb db;
    EXPECT_THROW(loadAccessFile(dir.filePath("missing.mdb"), db.get()), core::RuntimeError);
}

// DateTime values as the file stores them, read without libmdb's text of
// them, which fails outside 1900 to 4637. No tool here writes an Access
// file, so the conversion is tested by its stored numbers.
TEST(AccessDates, storedDayNumbersReadAsTheirDates)
{
    const struct {
        double stored;
        const char* text;
    } cases[] = {
        {0, "1899-12-30 00:00:00"},
        {1, "1899-12-31 00:00:00"},
        {2958101, "9999-01-01 00:00:00"},
        {2958465.99998843, "9999-12-31 23:59:59"},
        {-728, "1898-01-01 00:00:00"},
        {-463126, "0632-01-01 00:00:00"},
        {-657434, "0100-01-01 00:00:00"},
        // Before day zero the fraction still counts forward from midnight.
        {-1.25, "1899-12-29 06:00:00"},
        {-728.5, "1898-01-01 12:00:00"},
        {-0.75, "1899-12-30 18:00:00"},
        {-657434.5, "0100-01-01 12:00:00"},
        {36526.5, "2000-01-01 12:00:00"},
        {60, "1900-02-28 00:00:00"},
        {61, "1900-03-01 00:00:00"},
        // The last half second of a day is the next day's midnight.
        {1.999999, "1900-01-01 00:00:00"},
        {-1.999999, "1899-12-30 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accessDateText(c.stored), c.text) << c.stored;

    // No date of the years 100 to 9999.
    for (double stored : {-657435.0, -657435.25, 2958466.0, 1e12, -1e12, std::nan(""), HUGE_VAL})
        EXPECT_EQ(accessDateText(stored), "") << stored;
}

TEST(AccessDates, datesLibmdbReadsStayAsTheyWere)
{
    // libmdb's own text of a stored value, as the loader read every date before.
    const auto libmdb = [](double stored) {
        struct tm t {};
        mdb_date_to_tm(stored, &t);
        char text[64];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
        return std::string(text);
    };
    QRandomGenerator rng(20240104);
    int compared = 0;
    for (int i = 0; i < 200000; ++i) {
        // Whole days, and days with a time, over the years libmdb reads.
        const double stored = i % 2 ? double(rng.bounded(1000000)) : rng.bounded(1000000.0);
        const std::string before = libmdb(stored);
        if (before.compare(11, 2, "24") == 0)
            continue;   // its midnight of the next day, the one thing it read wrong
        ASSERT_EQ(accessDateText(stored), before) << stored;
        ++compared;
    }
    EXPECT_GT(compared, 199000);
    // Where libmdb fails, it gives an impossible date; we give the right one.
    EXPECT_EQ(libmdb(-728), "1900-01-00 00:00:00");
    EXPECT_EQ(accessDateText(-728), "1898-01-01 00:00:00");
}

} // namespace
