#pragma once

#include <QByteArray>
#include <QString>

namespace ado::detail {

// Writes a new file in one piece: under a temporary name in the same folder
// (".<name>.<8 hex>.part", the name cut short where the whole would not fit),
// renamed to its name only once every byte is written and flushed to the
// disk, so that a process ended part way (a file-size limit, a full disk, a
// crash, a power loss) never leaves a truncated file under that name. Never replaces a file: FileExists when one
// is there. Any other failure is ProviderError with the system's reason for
// the first write that failed; nothing is left behind then.
void writeWholeFile(const QString& path, const QByteArray& bytes, const QString& source);

} // namespace ado::detail
