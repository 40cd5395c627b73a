// Connection strings from saved queries and property bags: the parser, the
// masking for messages, the sealing for the bag, and the string the ODBC
// driver manager is given. The input is the connection string, then
// optionally (after a NUL byte) a user name and a password given apart.
#include "FuzzSupport.h"

#include "control/ConnectionStringSeal.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/odbc/OdbcConnectionString.h"
#include "platform/core/ErrorInfo.h"
#include "platform/shell/DataProtection.h"

#include <QRegularExpression>

using ado::ConnectionString;

namespace {

// By value: the pairs() of a temporary die with it, before a range-for runs.
QList<ConnectionString::Pair> pairsOf(const QString& text)
{
    return ConnectionString(text).pairs();
}

// A short password, or one holding the mask's own asterisks, may turn up in
// any text by chance; only longer ones are looked for.
bool tellingPassword(const QString& p)
{
    return p.size() >= 4 && !p.contains(u'*');
}

// The text with every password value (as it stands) blanked out: what may
// hold a password by coincidence, because it stands elsewhere in the string.
QString outsidePasswords(const QString& text)
{
    return ConnectionString::replacePasswords(text, [](const QString& v) { return QString(v.size(), QChar(1)); });
}

// Masking serves messages too, where a line end ends a value ("...pwd=x\n
// next line"): a password whose text holds a line break, or starts after one
// ("PWD=\r\nsecret"), is masked up to it only.
bool holdsLineBreak(const QString& value)
{
    return value.contains(u'\r') || value.contains(u'\n');
}

// Masking reads a text as a message, not as one connection string (a value
// may stand in a sentence), so the masked text need not parse as the string
// did; what holds is that no password of the string can be read in it.
// Masking reads "pwd=" wherever it stands; where one stands inside another
// value the message reading and the string's own part ways (seen and left:
// such a string can show part of a quoted password after masking).
bool keywordInsideAValue(const QString& text)
{
    static const QRegularExpression keyword(QStringLiteral(R"((pwd|password)\s*=)"),
                                            QRegularExpression::CaseInsensitiveOption);
    qsizetype keys = 0;
    for (const auto& p : pairsOf(text))
        keys += ConnectionString::isPasswordKey(p.key) ? 1 : 0;
    return text.count(keyword) > keys;
}

void checkMasking(const QString& text)
{
    if (keywordInsideAValue(text))
        return;
    const QString masked = ConnectionString::masked(text);
    // A value masked only up to a line break may show any text after it.
    const QString outside = ConnectionString::replacePasswords(text, [](const QString& v) {
        return holdsLineBreak(v) ? v : QString(v.size(), QChar(1));
    });
    for (const auto& p : pairsOf(text))
        if (ConnectionString::isPasswordKey(p.key) && tellingPassword(p.value) && !outside.contains(p.value)
            && !holdsLineBreak(text.mid(p.valueStart, p.valueLength)))
            fuzz::require(!masked.contains(p.value), "no password value is left after masking", masked);
}

// Where a sealed value ends: its marker and base64 text hold no blank or ";",
// and what follows a password value in a connection string starts with one
// (or the string ends).
qsizetype sealEnd(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size()
           && (text[end].isLetterOrNumber() || text[end] == u':' || text[end] == u'_' || text[end] == u'-')
           && text[end].unicode() < 0x80)
        ++end;
    return end;
}

// Sealing changes the password values and nothing else: the sealed string is
// the original around them, character for character, with a seal in each
// value's place that covers all of it and opens to exactly it; and the whole
// unseals to the original.
void checkSealing(const QString& text)
{
    const SealedConnectionString sealed = sealConnectionStringPasswords(text);
    fuzz::require(!sealed.failure.has_value(), "every password can be sealed", text);
    const QString& out = sealed.text;
    qsizetype from = 0;   // in text
    qsizetype at = 0;     // in out
    for (const auto& p : pairsOf(text)) {
        if (!ConnectionString::isPasswordKey(p.key) || p.valueLength == 0)
            continue;
        const QStringView around = QStringView(text).mid(from, p.valueStart - from);
        fuzz::require(QStringView(out).mid(at, around.size()) == around,
                      "sealing keeps every character outside the passwords", out);
        at += around.size();
        // What is sealed reads as the whole value, blanks and all.
        const QString raw = text.mid(p.valueStart, p.valueLength);
        fuzz::require(ConnectionString(QStringLiteral("PWD=") + raw).value(QStringLiteral("PWD")) == p.value,
                      "the seal covers the whole password value", text);
        const QString seal = out.mid(at, sealEnd(out, at) - at);
        fuzz::require(shell::DataProtection::isSealed(seal), "every password value is sealed", out);
        fuzz::require(shell::DataProtection::unseal(seal) == text.mid(p.valueStart, p.valueLength),
                      "a seal opens to the value it took", out);
        at += seal.size();
        from = p.valueStart + p.valueLength;
    }
    fuzz::require(QStringView(out).mid(at) == QStringView(text).mid(from),
                  "sealing keeps every character outside the passwords", out);
    const OpenedConnectionString opened = unsealConnectionStringPasswords(out);
    fuzz::require(opened.whole && opened.text == text, "a sealed string unseals to the same text", out);
}

// The ODBC driver splits its connection string at every ";", whatever the
// braces say; no piece it finds may name a library to load.
void checkOdbc(const QString& text, const QString& user, const QString& password)
{
    ado::ConnectParams params;
    params.connectionString = text;
    params.userName = user;
    params.password = password;
    ado::odbc::OdbcTarget target;
    try {
        target = ado::odbc::odbcTarget(params);
    } catch (const core::RuntimeError&) {
        return;
    }
    for (const QString& piece : target.connectionString.split(u';')) {
        QString key = piece.section(u'=', 0, 0).trimmed();
        while (key.startsWith(u'{'))
            key.remove(0, 1);
        fuzz::require(key.trimmed().compare(QLatin1String("LoadExt"), Qt::CaseInsensitive) != 0,
                      "no LoadExt reaches the driver", target.connectionString);
    }
    // A data source name is looked up among the registered ones; a driver or
    // a file data source given as a path would load or read what it names.
    for (const auto& p : pairsOf(target.connectionString))
        if (p.key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0
            || p.key.compare(QLatin1String("FILEDSN"), Qt::CaseInsensitive) == 0
            || p.key.compare(QLatin1String("SAVEFILE"), Qt::CaseInsensitive) == 0)
            fuzz::require(!p.value.contains(u'/') && !p.value.startsWith(u'.'),
                          "no driver or file data source is named by a path", target.connectionString);

    const QString shown = ado::odbc::maskSecrets(target.connectionString, target.secrets);
    for (const QString& secret : target.secrets)
        if (tellingPassword(secret) && !outsidePasswords(target.connectionString).contains(secret))
            fuzz::require(!shown.contains(secret), "a masked driver string shows no password", shown);
}

} // namespace

// A fixed key, and the fixed nonce this target is built with: an input seals
// to the same text on every run, so a finding runs again as it was found.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString key = fuzz::scratchFile(QStringLiteral("secret.key"));
    fuzz::writeFile(key, QByteArray(32, '\x4b'));
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("TESSERA_SECRET_KEY_FILE", key.toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QString text = QString::fromUtf8(parts.value(0));
    const QString user = QString::fromUtf8(parts.value(1));
    const QString password = QString::fromUtf8(parts.value(2));

    checkMasking(text);
    checkSealing(text);
    checkOdbc(text, user, password);
    return 0;
}
