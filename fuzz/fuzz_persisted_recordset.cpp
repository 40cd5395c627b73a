// A persisted recordset file read back. The input is the file without its
// checksum; the checksum is added here, so the mutations reach the body
// instead of stopping at the check. A file that reads must save again, and
// what that save writes must read back and save to the very same bytes.
#include "FuzzSupport.h"

#include "platform/ado/PersistedRecordset_p.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fuzz::violated("a saved recordset can be read", path);
    return f.readAll();
}

QByteArray resaved(const QString& from, const QString& to)
{
    auto rs = ado::Recordset::create();
    rs->open(core::Variant(from));
    QFile::remove(to);
    rs->save(to);
    return readAll(to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint32 crc = ado::persist::crc32(file.constData(), file.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((crc >> (8 * i)) & 0xFF));

    static const QString input = fuzz::scratchFile(QStringLiteral("input.rst"));
    static const QString first = fuzz::scratchFile(QStringLiteral("first.rst"));
    static const QString second = fuzz::scratchFile(QStringLiteral("second.rst"));
    fuzz::writeFile(input, file);
    try {
        auto rs = ado::Recordset::create();
        rs->open(core::Variant(input));
    } catch (const core::RuntimeError& e) {
        fuzz::require(e.number() == 3709, "a file that cannot be read is refused with 3709", e.description());
        return 0;
    }
    // Read once, the recordset is ours: it saves, and saves the same again.
    const QByteArray once = resaved(input, first);
    const QByteArray twice = resaved(first, second);
    fuzz::require(once == twice, "a saved recordset read back saves to the same bytes");
    return 0;
}
