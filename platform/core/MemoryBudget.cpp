/*
 * Works out the limit on the bytes a recordset's rows may take by trying three sources in turn:
 * the stored value, the environment variable, and a figure taken from physical memory.
 */
#include "MemoryBudget.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace core {

namespace {

// 0 stands for "not set" and sends memoryBudget() on to its next source.
std::atomic<qint64> g_budget{0};

qint64 machineBudget()
{
    constexpr qint64 gib = qint64(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return gib;
    // With 4 GiB of memory this gives 512 MiB; from 8 GiB up the 1 GiB cap applies.
    return std::min(gib, qint64(pages) * qint64(pageSize) / 8);
}

} // namespace

qint64 memoryBudget()
{
    if (const qint64 set = g_budget.load())
        return set;
    bool ok = false;
    const qint64 fromEnvironment = qEnvironmentVariable("TESSERA_MEMORY_BUDGET").trimmed().toLongLong(&ok);
    if (ok && fromEnvironment > 0)
        return fromEnvironment;
    return machineBudget();
}

void setMemoryBudget(qint64 bytes)
{
    // A negative number is stored as 0, so it also brings back the default.
    g_budget.store(std::max<qint64>(bytes, 0));
}

QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', 1);
}

} // namespace core
