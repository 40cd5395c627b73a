/*
 * Builds small byte images that begin like Access databases, writes them to a temporary directory
 * and hands the paths to the workbook loader. One test asks only whether a file is recognised. The
 * other attempts a full load into an in-memory database and expects a RuntimeError, no tables and
 * an unchanged file, with a new database for each case.
 */
#include "WorkbookFixtures.h"

#include "platform/ado/workbook/WorkbookLoader.h"
#include "platform/core/ErrorInfo.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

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

} // namespace
