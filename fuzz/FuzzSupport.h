#pragma once

// What the fuzz targets share: a scratch folder for the files the readers
// take by path, and a stop that libFuzzer reports as a finding when a
// property does not hold.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Memory-backed when the machine has /dev/shm: the readers open files, and a
// file per input must not wear a disk.
inline const QString& scratchDir()
{
    static QTemporaryDir* dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto* d = new QTemporaryDir(base + QStringLiteral("/tessera-fuzz-XXXXXX"));
        if (!d->isValid())
            std::abort();
        return d;
    }();
    static const QString path = dir->path();
    return path;
}

inline QString scratchFile(const QString& name)
{
    return scratchDir() + u'/' + name;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

[[noreturn]] inline void violated(const char* property, const QString& detail = {})
{
    // Control characters escaped, so that a NUL does not cut the text short.
    QString shown;
    for (const QChar c : detail)
        shown += c.unicode() < 0x20 && c != u'\n' ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c);
    std::fprintf(stderr, "property violated: %s\n%s\n", property, shown.toUtf8().constData());
    std::abort();
}

inline void require(bool holds, const char* property, const QString& detail = {})
{
    if (!holds)
        violated(property, detail);
}

} // namespace fuzz
