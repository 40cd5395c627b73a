#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <string>
#include <vector>

// How much a workbook may unpack to and take before it is refused. A real
// workbook of a million rows unpacks to a few hundred megabytes; a zip bomb
// is stopped here long before it fills the memory. Tests lower the figures
// to exercise them.
namespace ado::workbook {

struct WorkbookLimits {
    qint64 maxPartBytes = qint64(1) << 30;    // one XML part, unpacked
    qint64 maxTotalBytes = qint64(2) << 30;   // every part of one workbook
    qint64 maxXlsFileBytes = qint64(512) << 20;
    // The cells, texts and tables of one workbook, as counted while reading.
    qint64 maxTableBytes = qint64(1) << 30;
    // A small file may unpack to and take this much, a larger one this many
    // times its size: what a real workbook needs, and far less than what a
    // few bytes of repeated markup could ask for.
    qint64 smallFileBytes = qint64(256) << 20;
    qint64 bytesPerFileByte = 128;
};

WorkbookLimits& workbookLimits();

// The unpacked bytes a file of this size may come to.
qint64 unpackedLimitFor(qint64 fileBytes);

// The memory one load may take, counted before it is taken: the cells and
// texts read so far and the tables already made. At most maxTableBytes, an
// eighth of the machine's memory, and what the file's size allows.
class WorkbookBudget {
public:
    WorkbookBudget(qint64 fileBytes, QString shownPath);

    void charge(qint64 bytes)
    {
        m_used += bytes;
        if (m_used > m_limit)
            refuse();
    }
    void release(qint64 bytes) { m_used -= bytes; }
    qint64 limit() const { return m_limit; }
    qint64 used() const { return m_used; }
    [[noreturn]] void refuse() const;

    // What a text of this many bytes takes in a std::string.
    static qint64 textCost(std::size_t bytes)
    {
        return qint64(sizeof(std::string)) + (bytes > 15 ? qint64(bytes) + 1 : 0);
    }
    // Charges the room a vector grows by before it takes it.
    template<class T>
    qint64 chargeGrowth(const std::vector<T>& v)
    {
        if (v.size() < v.capacity())
            return 0;
        const qint64 bytes = qint64(std::max<std::size_t>(v.capacity(), 1)) * qint64(sizeof(T));
        charge(bytes);
        return bytes;
    }

private:
    qint64 m_limit;
    qint64 m_used = 0;
    QString m_shown;
};

} // namespace ado::workbook
