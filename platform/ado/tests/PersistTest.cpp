// Save to and Open from a file: the round trip, and files that are not ours.
#include "TestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/PersistedRecordset_p.h"
#include "platform/ado/Recordset.h"
#include "platform/core/MemoryBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

using namespace ado;
using core::Variant;

namespace {

// googletest builds a new fixture for every test, so each one gets its own directory, removed
// again with the fixture.
class PersistTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running with paths into a directory that was
    // not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A model-like recordset with every kind of cell the system stores.
    RecordsetPtr sample()
    {
        RecordsetPtr rs = Recordset::create();
        // The first two columns differ in what an unset cell becomes: Null here, the empty text in
        // OutputYes/No. The round trip checks both.
        rs->fields().append("[Orders].[Amount]", adVarChar, 550, 68);
        rs->fields().append("OutputYes/No", adVarChar, 3, adFldUnspecified);
        rs->fields().append("Visable", adBoolean, 0, adFldUnspecified);
        rs->fields().append("Distinct", adSmallInt, 0, adFldUnspecified);
        rs->fields().append("Ratio", adDouble, 0, adFldIsNullable);
        rs->fields().append("When", adDate, 0, adFldUnspecified);
        rs->fields().append("Memo", adLongVarWChar, 0, adFldIsNullable);
        rs->open();
        rs->addNew();
        rs->setValue("[Orders].[Amount]", "= 5");
        rs->setValue("OutputYes/No", "YES");
        rs->setValue("Visable", true);
        rs->setValue("Distinct", 1);
        rs->setValue("Ratio", 0.1);
        // A leap day with milliseconds shows up a date stored too coarsely; the memo below adds a
        // character outside the 16-bit range, quotes and a line break.
        rs->setValue("When", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        rs->setValue("Memo", QString::fromUtf8("Grüße \xF0\x9F\x98\x80 ; \"quoted\"\r\nline"));
        rs->update();
        rs->addNew();   // unset cells: Null where nullable, the empty value elsewhere
        rs->update();
        rs->addNew();
        // A null QString is stored as the empty text, not as Null; the round trip relies on this
        // to tell the two apart.
        rs->setValue("[Orders].[Amount]", QString());
        rs->setValue("Distinct", -32768);
        rs->setValue("Ratio", -1e300);
        rs->update();
        rs->addNew();
        // The deleted row must not reach the file: three rows are expected back.
        rs->setValue("[Orders].[Amount]", "deleted before the save");
        rs->deleteCurrent();
        return rs;
    }

    QTemporaryDir dir;
};

// Copies the rows by walking the cursor, which is left at the end. A caller that reads the current
// row afterwards has to move first.
std::vector<std::vector<Variant>> cells(const RecordsetPtr& rs)
{
    std::vector<std::vector<Variant>> out;
    if (rs->recordCount() == 0)
        return out;
    rs->moveFirst();
    while (!rs->eof()) {
        std::vector<Variant> row;
        for (int i = 0; i < rs->fields().count(); ++i)
            row.push_back(rs->field(i).value());
        out.push_back(row);
        rs->moveNext();
    }
    return out;
}

// A version 1 file put together byte by byte, as docs/persisted-recordset.md
// lays it out, so that what the reader takes does not hang on our writer.
class FileBytes {
public:
    FileBytes& byte(int b)
    {
        m_body += char(b);
        return *this;
    }
    // Seven bits a byte, lowest group first, with the high bit set while more follow: 300 becomes
    // AC 02. Values below 128 take one byte.
    FileBytes& varint(quint64 v)
    {
        while (v >= 0x80) {
            byte(int((v & 0x7F) | 0x80));
            v >>= 7;
        }
        return byte(int(v));
    }
    // Zigzag coding keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3, and -70000
    // becomes 139999. The right shift by 63 yields all ones for a negative value, which flips the
    // doubled bits.
    FileBytes& svarint(qint64 v) { return varint((quint64(v) << 1) ^ quint64(v >> 63)); }
    FileBytes& text(const QByteArray& utf8)
    {
        // The length counts UTF-8 bytes, not characters: "Grüße" has five characters and is
        // written with length 7.
        varint(quint64(utf8.size()));
        m_body += utf8;
        return *this;
    }
    FileBytes& column(const QByteArray& name, DataType type, qint64 size, int attributes)
    {
        return text(name).svarint(type).svarint(size).svarint(attributes);
    }
    // Wraps the body in signature, version, three zero bytes, the end mark and a checksum over all
    // of these. The body itself is not changed, so one object can be written under several
    // versions.
    QByteArray file(char version = 1) const
    {
        QByteArray out("\x89RST\r\n\x1a\n", 8);
        // The explicit length is needed: without it the constructor would stop at the first zero
        // byte and add nothing.
        out += QByteArray(1, version) + QByteArray("\x00\x00\x00", 3) + m_body + "END.";
        // Bitwise CRC-32 in its reflected form, as zlib computes it, begun with all ones and
        // inverted at the end.
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : out) {
            // The cast stops a byte of 0x80 or more from being sign-extended, which would disturb
            // the upper 24 bits.
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        c ^= 0xFFFFFFFFu;
        // The checksum goes out lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i)
            out += char((c >> (8 * i)) & 0xFF);
        return out;
    }

private:
    QByteArray m_body;
};

} // namespace

TEST_F(PersistTest, AVersionOneFileWrittenByHandReads)
{
    FileBytes f;
    f.varint(4)
        .column("Name", adVarWChar, 20, 68)
        .column("N", adInteger, 4, 68)
        .column("When", adDate, 8, adFldUnspecified)
        .column("Blob", adLongVarBinary, 0, 68);
    // The row count, then the cells row by row with no separator. A tag byte opens each cell: 0
    // Null, 1 Empty, 2 text, 3 whole number, 4 double, 5 False, 6 True, 7 date, 8 bytes. The tag
    // decides the kind of the value, not the column: the second row puts a double under an integer
    // column and True under a date.
    f.varint(3);
    // Texts (one repeated), a whole number, a date, bytes; True and a double;
    // the empty text beside Null, Empty, False.
    f.byte(2).text("Gr\xC3\xBC\xC3\x9F" "e").byte(3).svarint(-70000).byte(7).svarint(QDate(2024, 2, 29).toJulianDay())
        .varint(86399999).byte(8).text(QByteArray("\x00\x01", 2));
    // The literal is split before the e because a hex escape takes every hex digit that follows
    // it; \x9Fe would be read as one escape.
    f.byte(2).text("Gr\xC3\xBC\xC3\x9F" "e").byte(4);
    const double half = 0.5;
    // The eight bytes go out in the order this machine keeps them; on a little-endian one 0.5 is
    // six zeros, then E0 3F.
    QByteArray bits(reinterpret_cast<const char*>(&half), 8);
    for (const char b : bits)
        f.byte(quint8(b));
    f.byte(6).byte(0);
    f.byte(2).text("").byte(0).byte(1).byte(5);
    const QString file = dir.filePath("byhand.dat");
    writeBytes(file, f.file());

    RecordsetPtr rs = Recordset::create();
    rs->open(file);
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->field(2).type(), adDate);
    EXPECT_EQ(rs->valueAt(0, 0).toString(), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(rs->valueAt(0, 1).toLongLong(), -70000);
    // A date is a Julian day and the milliseconds since midnight: 86399999 is the last one of the
    // day, and it reads back as UTC.
    EXPECT_EQ(rs->valueAt(0, 2).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC));
    EXPECT_EQ(rs->valueAt(0, 3).qvariant().toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(rs->valueAt(1, 0).toString(), rs->valueAt(0, 0).toString());
    EXPECT_EQ(rs->valueAt(1, 1).toDouble(), 0.5);
    EXPECT_EQ(rs->valueAt(1, 2).qvariant().typeId(), QMetaType::Bool);
    EXPECT_TRUE(rs->valueAt(1, 3).isNull());
    EXPECT_TRUE(rs->valueAt(2, 0).hasValue());
    EXPECT_EQ(rs->valueAt(2, 0).toString(), "");
    EXPECT_TRUE(rs->valueAt(2, 1).isNull());
    EXPECT_TRUE(rs->valueAt(2, 2).isEmpty());
    EXPECT_FALSE(rs->valueAt(2, 3).toBool());

    // Saved again, the same bytes come out: the writer still writes version 1.
    const QString again = dir.filePath("again.dat");
    // Equal bytes mean that reading lost neither a column property nor the kind of a cell. Any
    // change to the writer's encoding fails here, even if the reader is changed along with it.
    rs->save(again);
    EXPECT_EQ(fileBytes(again), fileBytes(file));
}

TEST_F(PersistTest, DecimalsAreWrittenExactlyInVersionTwo)
{
    // One value has 28 significant digits, more than a double can hold; the other uses scale 28,
    // the largest the reader takes.
    core::Decimal wide, tiny;
    ASSERT_TRUE(core::Decimal::fromString(u"-1234567890123456789.012345678", &wide));
    ASSERT_TRUE(core::Decimal::fromString(u"0.0000000000000000000000000001", &tiny));
    RecordsetPtr rs = Recordset::create();
    rs->fields().append("Amount", adNumeric, 19, adFldIsNullable);
    rs->open();
    for (const core::Decimal& d : {wide, tiny}) {
        rs->addNew();
        rs->setValue("Amount", core::Variant(d));
        rs->update();
    }
    const QString file = dir.filePath("decimals.dat");
    rs->save(file);
    // The version byte follows the eight bytes of the signature, so offset 8 shows that a decimal
    // raised it to 2.
    EXPECT_EQ(fileBytes(file).mid(8, 2), QByteArray("\x02\x00", 2));
    RecordsetPtr back = Recordset::create();
    back->open(file);
    ASSERT_EQ(back->recordCount(), 2);
    EXPECT_TRUE(back->valueAt(0, 0).isDecimal());
    EXPECT_EQ(back->valueAt(0, 0).toString(), "-1234567890123456789.012345678");
    EXPECT_EQ(back->valueAt(1, 0).toString(), "0.0000000000000000000000000001");
    const QString again = dir.filePath("again.dat");
    back->save(again);
    EXPECT_EQ(fileBytes(again), fileBytes(file));

    // By hand: 12.50 as sign and scale, low and high halves of the whole number.
    const auto withDecimal = [](int signAndScale, quint64 low, quint64 high) {
        // One column and one row, whose cell is tag 9, a byte for sign and scale, and the whole
        // number in two halves of 64 bits.
        FileBytes f;
        f.varint(1).column("D", adNumeric, 19, 68).varint(1);
        f.byte(9).byte(signAndScale).varint(low).varint(high);
        return f;
    };
    // 0x82 is the sign bit 0x80 with scale 2, so 1250 reads as -12.50, trailing zero included.
    writeBytes(dir.filePath("v2.dat"), withDecimal(0x82, 1250, 0).file(2));
    RecordsetPtr read = Recordset::create();
    read->open(dir.filePath("v2.dat"));
    EXPECT_EQ(read->valueAt(0, 0).toString(), "-12.50");
    // The checksum of these files is right, so the refusal has to come from the check on the value
    // itself. In the third row a high half of 2^32 stands for 2^32 times 2^64, the first number
    // that needs more than 96 bits.
    const struct {
        QByteArray bytes;
        const char* why;
    } refused[] = {
        {withDecimal(2, 1250, 0).file(1), "unknown value tag"},        // version 1 has no decimals
        {withDecimal(29, 1, 0).file(2), "a decimal is out of range"},  // scale beyond 28
        {withDecimal(0, 0, quint64(1) << 32).file(2), "a decimal is out of range"},   // 2^96
        {withDecimal(0x40, 1, 0).file(2), "a decimal is out of range"},
    };
    for (const auto& c : refused) {
        writeBytes(dir.filePath("bad.dat"), c.bytes);
        RecordsetPtr bad = Recordset::create();
        const core::RuntimeError e = errorOf([&] { bad->open(dir.filePath("bad.dat")); });
        EXPECT_EQ(e.number(), 3709);
        EXPECT_TRUE(e.description().contains(QLatin1String(c.why))) << e.description().toStdString();
        QFile::remove(dir.filePath("bad.dat"));
    }
}

TEST_F(PersistTest, CountsBeyondTheBytesAndRowsBeyondTheBudgetAreRefused)
{
    // Starts a body with the column count it is told, which need not match the columns appended
    // afterwards.
    const auto header = [](quint64 columns) {
        FileBytes f;
        f.varint(columns);
        return f;
    };
    // End mark and checksum are correct in all of these; just the counts claim more than the bytes
    // hold. A reader that reserved memory by the count would ask for 2^40 entries.
    QList<QPair<QString, QByteArray>> files;
    files.append({"columns beyond the bytes", header(quint64(1) << 40).column("A", adInteger, 4, 68).varint(0).file()});
    files.append({"columns beyond five bytes each", header(3).column("A", adInteger, 4, 68).varint(0).file()});
    FileBytes manyRows = header(1).column("A", adInteger, 4, 68);
    manyRows.varint(quint64(1) << 40).byte(0);
    files.append({"rows beyond the bytes", manyRows.file()});
    // Two columns and three rows need six cells. A Null takes a single byte, and five are written,
    // so the claim is too large by one byte.
    FileBytes oneMore = header(2).column("A", adInteger, 4, 68).column("B", adInteger, 4, 68);
    oneMore.varint(3);
    for (int i = 0; i < 5; ++i)
        oneMore.byte(0);
    files.append({"one row too many", oneMore.file()});
    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath("claims.dat");
        writeBytes(file, content);
        RecordsetPtr rs = Recordset::create();
        const core::RuntimeError e = errorOf([&] { rs->open(file); });
        EXPECT_EQ(e.number(), err::ConnectionUnusable);
        EXPECT_EQ(rs->state(), adStateClosed);
    }

    // Rows that would take more than the budget: refused before they are
    // made, and read once the budget allows them.
    FileBytes nulls = header(8);
    for (int c = 0; c < 8; ++c)
        nulls.column(QByteArray("C") + QByteArray::number(c), adVarWChar, 10, 68);
    // 20000 rows of eight Nulls are 160000 bytes of file, but much more in memory, since every
    // cell becomes a value there.
    nulls.varint(20000);
    for (int i = 0; i < 20000 * 8; ++i)
        nulls.byte(0);
    const QString file = dir.filePath("nulls.dat");
    writeBytes(file, nulls.file());
    // The last open below runs under the default budget, which therefore has to leave ample room
    // for these rows.
    EXPECT_GT(core::memoryBudget(), qint64(64) << 20);
    RecordsetPtr rs = Recordset::create();
    // Rows of 1.4 MB from 160 KB of file; and a file larger than the budget itself.
    for (const qint64 budget : {qint64(1) << 20, qint64(64) << 10}) {
        SCOPED_TRACE(budget);
        core::setMemoryBudget(budget);
        const core::RuntimeError e = errorOf([&] { rs->open(file); });
        // The budget holds for the whole process, so it is reset before anything is checked;
        // otherwise the final open and later tests would run under it.
        core::setMemoryBudget(0);
        EXPECT_EQ(e.number(), err::ConnectionUnusable);
        EXPECT_TRUE(e.description().contains("MiB")) << e.description();
        EXPECT_EQ(rs->state(), adStateClosed);
    }
    // The same object that was refused twice now reads the file: a failed open leaves nothing
    // behind that blocks the next.
    rs->open(file);
    EXPECT_EQ(rs->recordCount(), 20000);
    EXPECT_TRUE(rs->valueAt(19999, 7).isNull());
}

TEST_F(PersistTest, RoundTripKeepsColumnsRowsAndNull)
{
    RecordsetPtr rs = sample();
    const QString file = dir.filePath("QueryrsWhere.dat");
    rs->save(file, adPersistADTG);
    EXPECT_EQ(rs->recordCount(), 3);   // saving changes nothing

    RecordsetPtr back = Recordset::create();
    back->open(file, nullptr, adOpenUnspecified, adLockUnspecified, adCmdUnspecified);
    ASSERT_EQ(back->fields().count(), rs->fields().count());
    for (int i = 0; i < rs->fields().count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back->field(i).name(), rs->field(i).name());
        EXPECT_EQ(back->field(i).type(), rs->field(i).type());
        EXPECT_EQ(back->field(i).definedSize(), rs->field(i).definedSize());
        EXPECT_EQ(back->field(i).attributes(), rs->field(i).attributes());
    }
    // Both calls leave their cursor at the end, which is why the reopened recordset is moved to
    // its first row before single cells are read.
    const auto want = cells(rs);
    const auto got = cells(back);
    // Fatal, because the loops below index the rows read back by the sizes of the original.
    ASSERT_EQ(got.size(), 3u);
    for (size_t r = 0; r < want.size(); ++r)
        for (size_t c = 0; c < want[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // The kind is compared besides the text, so that a Null coming back as an empty text,
            // or a number as its digits, does not pass.
            EXPECT_EQ(got[r][c].kind(), want[r][c].kind());
            EXPECT_EQ(got[r][c].toString(), want[r][c].toString());
        }
    back->moveFirst();
    back->move(1);
    EXPECT_TRUE(back->value("[Orders].[Amount]").isNull());
    EXPECT_EQ(back->value("OutputYes/No").toString(), "");
    EXPECT_TRUE(back->value("OutputYes/No").hasValue());
    back->moveNext();
    EXPECT_TRUE(back->value("[Orders].[Amount]").hasValue());   // the empty text, not Null
    EXPECT_EQ(back->value("Distinct").toLongLong(), -32768);

    // The reopened recordset is an ordinary updatable one with the same rules.
    back->addNew();
    // The rules for new rows come from the attributes and sizes in the file: an unset cell is Null
    // or empty as before, and "NOPE", four characters in a column of three, is refused.
    EXPECT_TRUE(back->value("[Orders].[Amount]").isNull());
    EXPECT_EQ(back->value("OutputYes/No").toString(), "");
    EXPECT_EQ(errorOf([&] { back->setValue("OutputYes/No", "NOPE"); }).number(), err::MultipleStepErrors);
    // Three rows from the file and the one being added, which counts before its update and
    // survives the refused value.
    EXPECT_EQ(back->recordCount(), 4);
    // Opening over an open recordset is refused; closed, it takes the file's columns.
    EXPECT_EQ(errorOf([&] { back->open(file); }).number(), err::ObjectOpen);
    RecordsetPtr other = Recordset::create();
    other->fields().append("Unrelated", adInteger);
    other->open(file);
    // The seven columns of the file replace the one appended beforehand; they are not added to it.
    EXPECT_EQ(other->fields().count(), 7);
}

TEST_F(PersistTest, AStatementResultWithRepeatedNamesReadsBack)
{
    makeDatabase(dir.filePath("db.sqlite"), "CREATE TABLE A (Id INTEGER, Name TEXT); INSERT INTO A VALUES (1, 'x');");
    ConnectionPtr c = Connection::create();
    c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.filePath("db.sqlite"));
    RecordsetPtr rs = Recordset::create();
    // Joining the table to itself gives two columns named Id. The file must keep both, and the
    // second is reached by position.
    rs->open("SELECT a.Id, b.Id, a.Name FROM A a, A b", c, adOpenStatic, adLockReadOnly);
    const QString file = dir.filePath("results.dat");
    rs->save(file);
    RecordsetPtr back = Recordset::create();
    back->open(file);
    ASSERT_EQ(back->fields().count(), 3);
    EXPECT_EQ(back->field(1).name(), "Id");
    EXPECT_EQ(back->field(0).type(), adInteger);
    EXPECT_EQ(back->value("Name").toString(), "x");
    // The read-only lock of the original is not carried over by the file.
    EXPECT_EQ(back->lockType(), adLockBatchOptimistic);
}

TEST_F(PersistTest, EmptyRecordsetAndSaveRules)
{
    RecordsetPtr rs = Recordset::create();
    const QString file = dir.filePath("empty.dat");
    // Not open yet, so there is nothing to save, and the error says so before any file is made.
    EXPECT_EQ(errorOf([&] { rs->save(file); }).number(), err::ObjectClosed);
    rs->fields().append("A", adVarChar, 10);
    rs->open();
    rs->save(file);
    RecordsetPtr back = Recordset::create();
    back->open(file);
    EXPECT_EQ(back->recordCount(), 0);
    EXPECT_TRUE(back->eof());

    // Save never overwrites: the caller deletes an old file first.
    const QByteArray before = fileBytes(file);
    // The pending row makes the recordset differ from the file, so an overwrite would show in the
    // bytes.
    rs->addNew();
    const core::RuntimeError e = errorOf([&] { rs->save(file); });
    EXPECT_EQ(e.number(), err::FileExists);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(fileBytes(file), before);
    // No file stands in the way here, so a missing folder has to give another error than an
    // existing file does.
    EXPECT_EQ(errorOf([&] { rs->save(dir.filePath("no/such/folder.dat")); }).number(), err::ProviderError);
}

TEST_F(PersistTest, KernelFilesAreRefusedWithoutReadingPastTheSizeTheyReport)
{
    // pagemap reports 0 bytes and yields 8 for every page of the address
    // space, gigabytes; kmsg reports 0 and blocks once the log is read; the
    // sysfs file reports a page and yields a few bytes.
    struct Case {
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"/proc/self/pagemap", "reports no size"},
        {"/proc/kmsg", "reports no size"},
        {"/proc/self/status", "reports no size"},
        {"/sys/devices/system/cpu/online", "reports 4096 bytes and holds another number"},
    };
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        // The probe is a temporary object, closed again at the end of the condition, before the
        // recordset opens the path.
        if (!QFile(path).open(QIODevice::ReadOnly))
            continue;   // not readable here (no /sys, or kmsg without the right)
        ++tried;
        RecordsetPtr rs = Recordset::create();
        const core::RuntimeError e = errorOf([&] { rs->open(path); });
        EXPECT_EQ(e.number(), err::ConnectionUnusable);
        // Checking the reason matters: a reader that took in the content first would also fail
        // with this number, but for its missing signature.
        EXPECT_TRUE(e.description().contains(QLatin1String(c.reason))) << e.description();
        EXPECT_EQ(rs->state(), adStateClosed);
    }
    // Without this the test would pass on a system where each path was skipped.
    EXPECT_GE(tried, 2);
}

TEST_F(PersistTest, AMachineWithoutTheMemoryForTheRowsRefusesTheFileWith3709)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the process on a failed allocation";
#endif
    // One text of 24 MB: 48 MB once read, well within the budget.
    const QString file = dir.filePath("memo.dat");
    {
        RecordsetPtr rs = Recordset::create();
        rs->fields().append("Memo", adLongVarWChar, 0, adFldIsNullable);
        rs->open();
        rs->addNew();
        // 24 Mi characters take one byte each in the file and two in a QString, hence 48 MiB for
        // the text alone.
        rs->setValue("Memo", QString(24 << 20, QLatin1Char('x')));
        rs->update();
        rs->save(file);
    }
    // The limit is set in a child process so that the test program itself keeps its memory.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for the file's mapping, not for its rows.
        long pages = 0;
        // The first number in statm is the whole address space of the process in pages, the
        // quantity that RLIMIT_AS restricts.
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // 40 MiB beyond what is in use: mapping the 24 MiB file leaves about 16, too little for
        // the 48 MiB of text.
        limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(40) << 20);
        setrlimit(RLIMIT_AS, &limit);
        try {
            Recordset::create()->open(file);
            // _exit leaves at once, without exit handlers and without flushing output buffers
            // copied from the parent. Every path through the child ends in one, so it never runs
            // on into the rest of the test.
            _exit(1);
        } catch (const core::RuntimeError& e) {
            _exit(e.number() == err::ConnectionUnusable && e.description().contains("memory") ? 0 : 2);
        } catch (...) {
            _exit(3);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status; this tells a crash apart from the codes below.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);   // 1: read all the same, 3: the memory failure went on
}

TEST_F(PersistTest, FilesThatAreNotRecordsetsFailWith3709)
{
    const QString good = dir.filePath("good.dat");
    sample()->save(good);
    const QByteArray bytes = fileBytes(good);
    // The changes below write at offset 8 and in the middle, so the file must be long enough for
    // both.
    ASSERT_GT(bytes.size(), 40);

    QList<QPair<QString, QByteArray>> files;
    files.append({"empty", QByteArray()});
    files.append({"text", QByteArray("FieldName,GroupBy\r\nx,y\r\n")});
    files.append({"sqlite", QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\0')});
    QByteArray flipped = bytes;
    // A single bit changes and the length stays the same.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    files.append({"flipped", flipped});
    QByteArray newer = bytes;
    // Offset 8 is the version. The checksum is left as it was, so this file is wrong in two ways
    // and either check may refuse it.
    newer[8] = 9;
    files.append({"newer", newer});
    // One byte after the checksum: a complete recordset at the start is not enough, the file has
    // to end there.
    files.append({"longer", bytes + "x"});
    // Every truncation of a good file.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        files.append({QStringLiteral("cut%1").arg(n), bytes.left(n)});

    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name + ".dat");
        writeBytes(file, content);
        RecordsetPtr rs = Recordset::create();
        const core::RuntimeError e = errorOf([&] { rs->open(file, nullptr, adOpenUnspecified, adLockUnspecified, -1); });
        EXPECT_EQ(e.number(), err::ConnectionUnusable);
        EXPECT_EQ(e.source(), "ADODB.Recordset");
        // The message must name the file, since the number is the same for every cause tried here.
        EXPECT_TRUE(e.description().contains(file));
        EXPECT_EQ(rs->state(), adStateClosed);
        // A refused open must leave the file as it was, because it may belong to another program.
        EXPECT_EQ(fileBytes(file), content);
    }
    const QString missing = dir.filePath("gone.dat");
    const core::RuntimeError e = errorOf([&] { Recordset::create()->open(missing); });
    EXPECT_EQ(e.number(), err::ConnectionUnusable);
    // Opening for reading must not create the missing file.
    EXPECT_FALSE(QFileInfo::exists(missing));
}
