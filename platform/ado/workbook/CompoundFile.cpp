/*
 * Opens a compound file held in memory and hands out its named streams. The constructor works in a
 * fixed order, because each step reads through the one before: header, allocation table,
 * directory, then the list of entries under the root. Later lookups use those tables, and the size
 * of the entry found decides whether its bytes come from regular sectors or from the mini stream.
 * The mini stream and its table are loaded at the first small stream, so a const call can still
 * change the object. Structural errors end in a thrown Damaged.
 */
#include "CompoundFile.h"

#include <QtEndian>

#include <cstring>

namespace ado::workbook {

namespace {

// As a link this is larger than any table index, so a chain that runs into a free sector fails the
// bounds test instead of being followed.
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t LastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::size_t HeaderSize = 512;
constexpr std::size_t EntrySize = 128;
constexpr int HeaderFatEntries = 109;

// The three readers do no bounds check: the caller makes sure that the bytes from at onwards
// exist. The position need not be aligned.
std::uint16_t u16(std::string_view b, std::size_t at)
{
    return qFromLittleEndian<std::uint16_t>(b.data() + at);
}

std::uint32_t u32(std::string_view b, std::size_t at)
{
    return qFromLittleEndian<std::uint32_t>(b.data() + at);
}

std::uint64_t u64(std::string_view b, std::size_t at)
{
    return qFromLittleEndian<std::uint64_t>(b.data() + at);
}

} // namespace

void CompoundFile::damaged(const char* why)
{
    throw Damaged{QString::fromUtf8(why)};
}

CompoundFile::CompoundFile(std::string_view bytes) : m_bytes(bytes)
{
    // The length is tested first, since memcmp and the fixed header offsets read below rely on 512
    // bytes being there.
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
        damaged("the compound file header is incomplete");
    const std::uint16_t major = u16(bytes, 0x1A);
    const std::uint16_t sectorShift = u16(bytes, 0x1E);
    const std::uint16_t miniShift = u16(bytes, 0x20);
    if (u16(bytes, 0x1C) != 0xFFFE || (major != 3 && major != 4) || (sectorShift != 9 && sectorShift != 12)
        || miniShift != 6)
        damaged("the compound file header is not valid");
    m_sectorSize = 1u << sectorShift;
    m_miniSectorSize = 1u << miniShift;
    m_miniCutoff = u32(bytes, 0x38);
    m_firstMiniFat = u32(bytes, 0x3C);
    const bool version4 = major == 4;

    // Sectors the file holds, the last one perhaps cut short.
    const std::uint64_t sectorCount = (bytes.size() - 1) / m_sectorSize;

    // The allocation table's own sectors: the first 109 listed in the
    // header, the rest in a chain of further list sectors.
    const std::uint32_t fatSectors = u32(bytes, 0x2C);
    // With 512-byte sectors, a file of 1537 bytes counts (1537 - 1) / 512 = 3 sectors after the
    // header, the last holding one byte. Testing against that count keeps the reserves below in
    // proportion to the file.
    if (fatSectors > sectorCount)
        damaged("the allocation table is larger than the file");
    std::vector<std::uint32_t> fatList;
    fatList.reserve(fatSectors);
    for (int i = 0; i < HeaderFatEntries && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(bytes, 0x4C + 4 * std::size_t(i)));
    std::uint32_t listSector = u32(bytes, 0x44);
    // The last four bytes of a list sector link to the next one, which leaves 127 entries in 512
    // bytes. A table of 300 sectors thus takes 109 from the header, 127 from the first list sector
    // and 64 from the second.
    const std::size_t perListSector = m_sectorSize / 4 - 1;
    for (std::uint64_t hops = 0; fatList.size() < fatSectors; ++hops) {
        if (listSector > LastRegularSector || hops > sectorCount)
            damaged("the list of allocation table sectors ends too early");
        const std::string_view s = sector(listSector);
        for (std::size_t i = 0; i < perListSector && fatList.size() < fatSectors; ++i)
            fatList.push_back(4 * i + 4 <= s.size() ? u32(s, 4 * i) : FreeSector);
        listSector = s.size() >= m_sectorSize ? u32(s, m_sectorSize - 4) : EndOfChain;
    }
    m_fat.reserve(std::size_t(fatSectors) * (m_sectorSize / 4));
    // Entry n of the joined table names the sector that follows sector n, so the sectors must be
    // appended in list order and each must add its full number of entries.
    for (std::uint32_t fs : fatList) {
        const std::string_view s = sector(fs);
        // A last sector cut short holds free entries where its bytes are missing.
        for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(4 * i + 4 <= s.size() ? u32(s, 4 * i) : FreeSector);
    }

    const std::vector<std::uint32_t> directory = sectorsOf(m_fat, u32(bytes, 0x30), sectorCount + 1);
    if (directory.empty())
        damaged("the directory is missing");
    for (std::uint32_t ds : directory) {
        const std::string_view s = sector(ds);
        // Entries of every type are kept, unused ones too, because left, right and child refer to
        // an entry by its position.
        for (std::size_t at = 0; at + EntrySize <= s.size(); at += EntrySize) {
            Entry e;
            const std::uint16_t nameBytes = u16(s, at + 0x40);
            // The stored length is in bytes and includes the closing NUL: 10 bytes give 10 / 2 - 1
            // = 4 characters. A length outside 2 to 64 gives an empty name.
            const int units = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
            e.name.resize(units);
            for (int i = 0; i < units; ++i)
                e.name[i] = QChar(u16(s, at + 2 * std::size_t(i)));
            e.type = std::uint8_t(s[at + 0x42]);
            e.left = u32(s, at + 0x44);
            e.right = u32(s, at + 0x48);
            e.child = u32(s, at + 0x4C);
            e.start = u32(s, at + 0x74);
            // Version 3 files keep only 32 bits of a size; writers leave
            // anything in the upper half.
            e.size = version4 ? u64(s, at + 0x78) : u32(s, at + 0x78);
            m_entries.push_back(std::move(e));
        }
    }
    if (m_entries.empty() || m_entries[0].type != 5)
        damaged("the directory has no root");

    // The root's children form a tree of siblings; links that lead nowhere
    // or back are passed over, so that a damaged tree still shows the
    // streams it reaches.
    std::vector<bool> seen(m_entries.size(), false);
    // An explicit stack keeps a long one-sided tree from deepening the call stack. Only sibling
    // links are followed, never an entry's own child, so what lies inside a storage stays out of
    // the list.
    std::vector<std::uint32_t> pending{m_entries[0].child};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NoEntry || id >= m_entries.size() || id == 0 || seen[id])
            continue;
        seen[id] = true;
        m_rootChildren.push_back(id);
        pending.push_back(m_entries[id].left);
        pending.push_back(m_entries[id].right);
    }
}

std::string_view CompoundFile::sector(std::uint32_t index) const
{
    // The header fills the first sector's place, so sector 0 starts at one sector size. The sum is
    // done in 64 bits because a large index would overflow 32. The view returned is shorter than a
    // sector at the end of the file, which callers must allow for.
    const std::uint64_t offset = (std::uint64_t(index) + 1) * m_sectorSize;
    if (index > LastRegularSector || offset >= m_bytes.size())
        damaged("a sector lies beyond the end of the file");
    return m_bytes.substr(std::size_t(offset), std::min<std::uint64_t>(m_sectorSize, m_bytes.size() - offset));
}

std::vector<std::uint32_t> CompoundFile::sectorsOf(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                   std::uint64_t limit) const
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t s = start; s != EndOfChain;) {
        if (s >= table.size())
            damaged("a chain of sectors leads outside the allocation table");
        // This limit is also what ends a chain that loops back on itself.
        if (out.size() >= limit)
            damaged("a chain of sectors is longer than the file");
        out.push_back(s);
        s = table[s];
    }
    return out;
}

QByteArray CompoundFile::chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size,
                               bool mini, bool cutShortAllowed) const
{
    // Comes before the rounding up and the reserve, so neither meets a size beyond the file's own.
    if (size > m_bytes.size())
        damaged("a stream is larger than the file");
    const std::uint32_t unit = mini ? m_miniSectorSize : m_sectorSize;
    const std::uint64_t needed = (size + unit - 1) / unit;
    // A stream written in one run of sectors, as most are, is read in place.
    if (!mini && needed > 0) {
        // For start 5 and three sectors, table[5] must be 6 and table[6] must be 7; the last
        // sector's own link is not read. If the run breaks or its bytes pass the end of the file,
        // the loop below gathers the stream piece by piece.
        std::uint32_t s = start;
        std::uint64_t run = 1;
        while (run < needed && s < table.size() && table[s] == s + 1) {
            ++s;
            ++run;
        }
        const std::uint64_t offset = (std::uint64_t(start) + 1) * unit;
        if (run == needed && start <= LastRegularSector && offset + size <= m_bytes.size())
            return QByteArray::fromRawData(m_bytes.data() + offset, qsizetype(size));
    }
    QByteArray out;
    out.reserve(qsizetype(size));
    std::uint32_t s = start;
    for (std::uint64_t i = 0; i < needed; ++i) {
        if (s >= table.size())
            damaged("a stream is shorter than its directory entry says");
        const std::uint64_t want = std::min<std::uint64_t>(unit, size - std::uint64_t(out.size()));
        std::string_view piece;
        if (mini) {
            // Mini sectors count from the start of the mini stream, with no header to skip, so
            // stream() has to load it before asking for a mini chain.
            const std::uint64_t at = std::uint64_t(s) * unit;
            if (at + want > std::uint64_t(m_miniStream->size()))
                damaged("a small stream lies beyond the end of the mini stream");
            piece = std::string_view(m_miniStream->constData() + at, std::size_t(want));
        } else {
            const bool inFile = (std::uint64_t(s) + 1) * unit < m_bytes.size();
            piece = inFile || !cutShortAllowed ? sector(s) : std::string_view();
            // The last sector of the file may be cut short, as long as the
            // stream's own bytes are there.
            if (piece.size() < want && !cutShortAllowed)
                damaged("a stream runs past the end of the file");
            piece = piece.substr(0, std::min<std::size_t>(piece.size(), std::size_t(want)));
        }
        out.append(piece.data(), qsizetype(piece.size()));
        // Going on after a short piece would put later bytes at the wrong offset, so the result
        // ends here and may be smaller than size.
        if (piece.size() < want)
            break;
        s = table[s];
    }
    return out;
}

const CompoundFile::Entry* CompoundFile::find(const QString& name, Scope scope) const
{
    auto matches = [&name](const Entry& e) { return e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0; };
    // The root's own streams come first, so under Anywhere they win over a stream of the same name
    // inside a storage.
    for (std::uint32_t id : m_rootChildren) {
        if (matches(m_entries[id]))
            return &m_entries[id];
    }
    if (scope == Anywhere) {
        for (const Entry& e : m_entries) {
            if (matches(e))
                return &e;
        }
    }
    return nullptr;
}

bool CompoundFile::hasStream(const QString& name, Scope scope) const
{
    return find(name, scope) != nullptr;
}

std::optional<QByteArray> CompoundFile::stream(const QString& name, Scope scope) const
{
    const Entry* e = find(name, scope);
    if (!e)
        return std::nullopt;
    // With a cutoff of 4096, a stream of 4096 bytes lies in regular sectors and one of 4095 in the
    // mini stream.
    if (e->size >= m_miniCutoff)
        return chain(m_fat, e->start, e->size, false);
    if (!m_miniStream) {
        const Entry& root = m_entries[0];
        // The mini stream's last sector may be cut short with the file:
        // what matters is whether the small stream's own bytes are there.
        m_miniStream = chain(m_fat, root.start, root.size, false, true);
        std::vector<std::uint32_t> miniFat;
        const std::uint64_t sectorCount = m_bytes.size() / m_sectorSize + 1;
        for (std::uint32_t ms : sectorsOf(m_fat, m_firstMiniFat, sectorCount)) {
            const std::string_view s = sector(ms);
            for (std::size_t i = 0; i < m_sectorSize / 4; ++i)
                miniFat.push_back(4 * i + 4 <= s.size() ? u32(s, 4 * i) : FreeSector);
        }
        m_miniFat = std::move(miniFat);
    }
    return chain(*m_miniFat, e->start, e->size, true);
}

} // namespace ado::workbook
