// A statement whose rows outgrow the memory budget: the fill stops there,
// and what the process took stays within the budget and a little more.
#include "TestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/MemoryBudget.h"

#include <QTemporaryDir>


using namespace ado;

namespace {

TEST(FillBudget, stopsTheFillWithinTheBudgetAndALittleMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.db");
    makeDatabase(path, "CREATE TABLE T (A INTEGER);");
    ConnectionPtr c = Connection::create();
    c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    // Four million rows of a number and a text of their own take some 200 MiB.
    const QString sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000) "
                                       "SELECT i, 'text of row ' || i AS t FROM n");
    constexpr qint64 budget = qint64(48) << 20;
    constexpr qint64 slack = qint64(64) << 20;

#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's shadow and quarantine are memory of their own";
#endif
    if (!resetPeak())
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    const qint64 before = statusBytes("VmRSS:");
    core::setMemoryBudget(budget);
    RecordsetPtr rs = Recordset::create();
    const core::RuntimeError e = errorOf([&] { rs->open(sql, c, adOpenStatic, adLockReadOnly); });
    core::setMemoryBudget(0);
    const qint64 taken = statusBytes("VmHWM:") - before;
    EXPECT_EQ(e.number(), err::OutOfMemory);
    EXPECT_TRUE(e.description().contains(QLatin1String("48.0 MiB"))) << e.description();
    EXPECT_LE(taken, budget + slack) << taken / (1 << 20) << " MiB";
    // It read up to the budget, not far short of it.
    EXPECT_GE(taken, budget / 2) << taken / (1 << 20) << " MiB";
    std::printf("peak %lld MiB above the start, budget %lld MiB\n", taken >> 20, budget >> 20);
}

TEST(FillBudget, isReadFromTheEnvironmentUnlessSetInTheProcess)
{
    const QByteArray saved = qgetenv("TESSERA_MEMORY_BUDGET");
    const struct {
        const char* environment;
        qint64 set;
        qint64 expected;   // -1: the machine's own
    } cases[] = {
        {"", 0, -1},
        {"12345678", 0, 12345678},
        {" 9000000 ", 0, 9000000},
        {"many", 0, -1},
        {"-5", 0, -1},
        {"12345678", 4096, 4096},
    };
    qunsetenv("TESSERA_MEMORY_BUDGET");
    const qint64 machine = core::memoryBudget();
    EXPECT_GE(machine, qint64(64) << 20);
    EXPECT_LE(machine, qint64(1) << 30);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.environment);
        qputenv("TESSERA_MEMORY_BUDGET", k.environment);
        core::setMemoryBudget(k.set);
        EXPECT_EQ(core::memoryBudget(), k.expected < 0 ? machine : k.expected);
        core::setMemoryBudget(0);
    }
    if (saved.isNull())
        qunsetenv("TESSERA_MEMORY_BUDGET");
    else
        qputenv("TESSERA_MEMORY_BUDGET", saved);
}

} // namespace
