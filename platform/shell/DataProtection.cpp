/*
 * Encrypts a secret text under a key kept in a file for the current user, and opens it again.
 * seal() and unseal() fetch the key through userKey() on each call, use it once and wipe it, so a
 * changed key file counts from the next call. Whichever of the two runs first makes a missing key.
 * The sealed form is the marker followed by URL-safe Base64 of nonce, authentication tag and
 * ciphertext, and both methods must agree on that order. Trouble leaves as a RuntimeError through
 * fail().
 */
#include "DataProtection.h"

#include "platform/core/ErrorInfo.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

// Texts already stored carry this prefix; if it changes, isSealed() no longer knows them and
// unseal() refuses them.
const QString kMarker = QStringLiteral("sealed:1:");
constexpr qint64 kInvalidCall = 5;
constexpr qint64 kPathFileAccessError = 75;

[[noreturn]] void fail(qint64 number, const QString& description)
{
    throw core::RuntimeError(number, description, QStringLiteral("DataProtection"));
}

void initSodium()
{
    // sodium_init() gives 1 when the library is already started, so only a negative result is a
    // failure. The static keeps the first outcome: after a failure each later call throws again
    // without a retry.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        fail(kPathFileAccessError, QStringLiteral("The data-protection library cannot start."));
}

// A read may deliver fewer bytes than asked or be interrupted by a signal, so it loops until n
// bytes are in. End of file before that counts as failure.
bool readAll(int fd, unsigned char* out, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, out + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// The user's key: read, or made with mode 0600 when there is none yet.
QByteArray userKey()
{
    initSodium();
    const QString path = DataProtection::keyPath();
    const QByteArray native = QFile::encodeName(path);
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(key.data());

    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0700);
        // O_EXCL lets just one of several processes create the file, so two cannot each write a
        // key of their own and lose what the other sealed.
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            randombytes_buf(bytes, key.size());
            const bool written = ::write(fd, bytes, key.size()) == ssize_t(key.size());
            ::close(fd);
            // A partly written key must not stay behind, or each later call would find a file of
            // the wrong size and refuse it.
            if (!written) {
                ::unlink(native.constData());
                fail(kPathFileAccessError, QStringLiteral("The key file '%1' cannot be written.").arg(path));
            }
            return key;
        }
        if (errno == EEXIST)   // made meanwhile by another process: read that one
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    }
    // errno still belongs to the open that failed last, be it the first read, the creation or the
    // second read.
    if (fd < 0)
        fail(kPathFileAccessError, QStringLiteral("The key file '%1' cannot be opened: %2")
                                       .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    // The size must match exactly before anything is read: with a 32-byte key, a file of 31 or 33
    // bytes is refused.
    const bool ok = ::fstat(fd, &st) == 0 && st.st_size == off_t(key.size())
        && readAll(fd, bytes, size_t(key.size()));
    ::close(fd);
    if (!ok)
        fail(kPathFileAccessError, QStringLiteral("The key file '%1' is damaged.").arg(path));
    // Any permission bit for group or others refuses the key: 0640 & 077 leaves 040, while 0600
    // leaves 0. The owner must also be the real user of this process.
    if ((st.st_mode & 077) != 0 || st.st_uid != ::getuid())
        fail(kPathFileAccessError, QStringLiteral("The key file '%1' is readable by other users; it is not used.").arg(path));
    return key;
}

} // namespace

QString DataProtection::keyPath()
{
    // Looked up afresh on each call; a variable set to nothing counts as unset.
    const QString overridden = qEnvironmentVariable("TESSERA_SECRET_KEY_FILE");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tessera/secret.key");
}

bool DataProtection::isSealed(const QString& text)
{
    // Looks at the prefix alone, so a true answer does not promise that unseal() will succeed.
    return text.startsWith(kMarker);
}

QString DataProtection::seal(const QString& plain)
{
    QByteArray key = userKey();
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
#ifdef TESSERA_FUZZ_FIXED_NONCE
    // Compiled into a fuzz target only, never into the library: a finding
    // must run again to the same bytes. A nonce repeated under one key would
    // give sealed secrets away.
    std::memset(nonce, 0x5a, crypto_secretbox_NONCEBYTES);
#else
    // A fresh nonce makes the same text seal differently each time. It needs no secrecy and
    // travels at the front of the box, where unseal() finds it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
#endif
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return kMarker + QString::fromLatin1(box.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString DataProtection::unseal(const QString& sealed)
{
    if (!isSealed(sealed))
        fail(kInvalidCall, QStringLiteral("The text is not sealed."));
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kMarker.size()).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& box = decoded.decoded;
    // Nonce and tag take 24 + 16 = 40 bytes even for an empty secret. Anything shorter would make
    // the sizes below negative.
    if (!decoded || box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        fail(kInvalidCall, QStringLiteral("The sealed text is damaged."));
    QByteArray key = userKey();
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The tag is counted with the ciphertext here. For the secret "abc" the box has 43 bytes,
    // cipherSize is 19 and the message is 3.
    const qsizetype cipherSize = box.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    const int r = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                             nonce + crypto_secretbox_NONCEBYTES, size_t(cipherSize), nonce,
                                             reinterpret_cast<const unsigned char*>(key.constData()));
    // Wiped before the result is checked, so the key is also cleared when opening fails and fail()
    // throws.
    sodium_memzero(key.data(), size_t(key.size()));
    if (r != 0)
        fail(kInvalidCall, QStringLiteral("The sealed text cannot be opened with this user's key."));
    return QString::fromUtf8(message);
}

} // namespace shell
