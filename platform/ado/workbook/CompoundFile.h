#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The compound file that holds an older binary workbook: a little file
// system of fixed-size sectors, chained by an allocation table, with a
// directory of named streams. Only reading, and only what a stream's bytes
// need; every sector number and length is checked against the file.
namespace ado::workbook {

class CompoundFile {
public:
    // The file's bytes stay the caller's and must outlive the reader.
    // Throws CompoundFile::Damaged when the header, the allocation table or
    // the directory cannot be read.
    explicit CompoundFile(std::string_view bytes);

    struct Damaged {
        QString why;
    };

    // Where a stream is looked for: among the root's own streams, or in
    // every entry of the directory (inside a storage, where an embedded
    // object keeps its streams, or cut off from the root by a damaged tree).
    enum Scope { Root, Anywhere };

    // A stream found by its name without regard to letter case; nothing
    // when there is none. A stream in one run of sectors points into the
    // file's bytes. Throws Damaged when its sectors cannot be read.
    std::optional<QByteArray> stream(const QString& name, Scope scope) const;
    bool hasStream(const QString& name, Scope scope) const;

private:
    struct Entry {
        QString name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    [[noreturn]] static void damaged(const char* why);
    std::string_view sector(std::uint32_t index) const;
    QByteArray chain(const std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t size, bool mini,
                     bool cutShortAllowed = false) const;
    std::vector<std::uint32_t> sectorsOf(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                         std::uint64_t limit) const;
    const Entry* find(const QString& name, Scope scope) const;

    std::string_view m_bytes;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_miniSectorSize = 64;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_firstMiniFat = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<Entry> m_entries;
    mutable std::optional<std::vector<std::uint32_t>> m_miniFat;
    mutable std::optional<QByteArray> m_miniStream;
    std::vector<std::uint32_t> m_rootChildren;
};

} // namespace ado::workbook
