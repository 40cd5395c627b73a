#include "WholeFile_p.h"

#include "AdoErrors_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace ado::detail {

namespace {

QString reason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

[[noreturn]] void cannotWrite(const QString& path, const QString& why, const QString& source)
{
    fail(err::ProviderError, QStringLiteral("The file '%1' cannot be written: %2.").arg(path, why), source);
}

[[noreturn]] void exists(const QString& source)
{
    fail(err::FileExists, QStringLiteral("File already exists."), source);
}

// The temporary's name: hidden, the file's name and a random part, with the
// file's name cut short where the whole would pass the system's limit, so
// that every name that fits can be written.
QString temporaryName(const QFileInfo& info)
{
    const QString random = QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    QString name = info.fileName();
    while (!name.isEmpty() && QFile::encodeName(QLatin1Char('.') + name + random).size() > NAME_MAX)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return info.dir().filePath(QLatin1Char('.') + name + random);
}

// A new file of a name no one else uses, made with the permissions a new
// file gets from the umask (a temporary-file API would make it private).
int createTemporary(const QString& path, QString* temporary, int* error)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = temporaryName(info);
        const int fd = ::open(QFile::encodeName(*temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *error = errno;
            return fd;
        }
    }
    *error = EEXIST;
    return -1;
}

// Every byte, or the error of the write that failed: Qt's own writer reports
// a write that stopped part way as "Unknown error", losing the cause.
int writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace

void writeWholeFile(const QString& path, const QByteArray& bytes, const QString& source)
{
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        exists(source);
    QString temporary;
    int error = 0;
    const int fd = createTemporary(path, &temporary, &error);
    if (fd < 0)
        cannotWrite(path, reason(error), source);
    error = writeAll(fd, bytes);
    // On the disk before it takes the name: after a power loss the name then
    // holds every byte or is not there, never an empty file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        QFile::remove(temporary);
        cannotWrite(path, reason(error), source);
    }
    // Renaming never replaces a file, so one made meanwhile under the name stays.
    QFile file(temporary);
    if (!file.rename(path)) {
        const bool taken = QFileInfo(path).exists();
        const QString why = file.errorString();
        QFile::remove(temporary);
        if (taken)
            exists(source);
        cannotWrite(path, why, source);
    }
}

} // namespace ado::detail
