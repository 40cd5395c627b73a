#include "OdbcConnectionString.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/ConnectionString.h"
#include "platform/core/ErrorInfo.h"

#include <QRegularExpression>

namespace ado::odbc {

namespace {

const QString& ownSource()
{
    static const QString s = QStringLiteral("ODBC");
    return s;
}

bool is(const QString& key, const char* name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isAnyOf(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (is(key, n))
            return true;
    return false;
}

// A saved query carries its connection string, so a string must never make
// the driver manager load a library or read a file of its choosing.
bool looksLikePath(const QString& value)
{
    return value.contains(u'/') || value.startsWith(u'.');
}

[[noreturn]] void refuse(const QString& description)
{
    throw core::RuntimeError(err::ProviderError, description, ownSource());
}

struct Builder {
    QStringList head;    // what picks the driver
    QStringList body;
    QString uid;
    QString pwd;
    bool hasUid = false;
    bool hasPwd = false;
    QStringList seen;

    bool firstTime(const QString& key)
    {
        for (const QString& k : seen)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return false;
        seen.append(key);
        return true;
    }
    void add(QStringList& to, const QString& key, const QString& value)
    {
        if (firstTime(key))
            to.append(key + u'=' + odbcValue(value));
    }
};

void checkKey(const QString& key)
{
    // Keys are written back as they came; one that the driver manager would
    // read differently from us could hide a second pair.
    if (key.contains(u'{') || key.contains(u'}') || key.contains(u'"') || key.contains(u'\''))
        refuse(QStringLiteral("The connection string keyword '%1' is not valid.").arg(key));
}

void checkDriverName(const QString& key, const QString& value)
{
    if (looksLikePath(value))
        refuse(QStringLiteral("The %1 value '%2' is a file path; only the names of drivers and data sources "
                              "registered with the ODBC driver manager are accepted.")
                   .arg(key.toUpper(), value));
}

// The SQLite ODBC driver loads the library that its LoadExt key names, and it
// reads a connection string by splitting it at every ";", braces or not. So
// the key is refused wherever a plain split finds it, also inside a quoted
// password, and whatever braces and blanks stand before it: a reader that
// drops one opening brace may meet another.
void refuseLoaders(const QString& connectionString)
{
    for (const QString& piece : connectionString.split(u';')) {
        QStringView key = QStringView(piece).left(piece.indexOf(u'='));
        while (!key.isEmpty() && (key.front() == u'{' || key.front().isSpace()))
            key = key.sliced(1);
        if (key.trimmed().compare(QLatin1String("LoadExt"), Qt::CaseInsensitive) == 0)
            refuse(QStringLiteral("The connection string keyword 'LoadExt' is not accepted: it makes the driver load a "
                                  "library."));
    }
}

} // namespace

QString odbcValue(const QString& value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && !value.contains(u'=')
        && value.trimmed().size() == value.size() && !value.startsWith(u'"') && !value.startsWith(u'\'');
    return plain ? value : ConnectionString::braceQuoted(value);
}

QString maskSecrets(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets)
        if (s.size() >= 3)   // shorter ones would blank out ordinary words
            text.replace(s, QStringLiteral("****"));
    static const QRegularExpression pairs(QStringLiteral(R"((\b(?:PWD|Password)\s*=\s*)(\{(?:[^}]|\}\})*\}?|[^;]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    text.replace(pairs, QStringLiteral("\\1****"));
    return text;
}

OdbcTarget odbcTarget(const ConnectParams& params)
{
    const ConnectionString cs(params.connectionString);
    OdbcTarget out;
    Builder b;

    const QString provider = cs.value(QStringLiteral("Provider"));
    const bool providerForm = cs.contains(QStringLiteral("Provider"));
    if (providerForm && !provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive))
        throw core::RuntimeError(err::ProviderNotFound,
                                 QStringLiteral("Provider cannot be found. It may not be properly installed."),
                                 QStringLiteral("ADODB.Connection"));

    for (const ConnectionString::Pair& p : cs.pairs()) {
        checkKey(p.key);
        if (isAnyOf(p.key, {"UID", "User ID"})) {
            if (!b.hasUid) {
                b.uid = p.value;
                b.hasUid = true;
            }
            continue;
        }
        if (isAnyOf(p.key, {"PWD", "Password"})) {
            if (!b.hasPwd) {
                b.pwd = p.value;
                b.hasPwd = true;
            }
            continue;
        }
        if (providerForm) {
            // Only what the provider's keys mean for the driver; the rest
            // (Persist Security Info, Connect Timeout...) has no ODBC meaning.
            if (isAnyOf(p.key, {"Data Source", "Server", "Address", "Addr", "Network Address"}))
                b.add(b.body, QStringLiteral("SERVER"), p.value);
            else if (isAnyOf(p.key, {"Initial Catalog", "Database"}))
                b.add(b.body, QStringLiteral("DATABASE"), p.value);
            else if (is(p.key, "Integrated Security") && p.value.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0)
                b.add(b.body, QStringLiteral("Trusted_Connection"), QStringLiteral("Yes"));
            continue;
        }
        if (is(p.key, "DRIVER")) {
            checkDriverName(p.key, p.value);
            if (out.driver.isEmpty() && out.dataSource.isEmpty())
                out.driver = p.value;
            if (b.firstTime(p.key))
                b.head.append(QStringLiteral("DRIVER=") + ConnectionString::braceQuoted(p.value));
        } else if (isAnyOf(p.key, {"FILEDSN", "SAVEFILE"})) {
            checkDriverName(p.key, p.value);
            if (is(p.key, "FILEDSN") && out.driver.isEmpty() && out.dataSource.isEmpty())
                out.dataSource = p.value;
            b.add(b.head, p.key.toUpper(), p.value);
        } else if (is(p.key, "DSN")) {
            // A data source name is looked up in the registered sources, whose
            // driver was set up by whoever registered it.
            if (out.driver.isEmpty() && out.dataSource.isEmpty())
                out.dataSource = p.value;
            b.add(b.head, QStringLiteral("DSN"), p.value);
        } else {
            b.add(b.body, p.key, p.value);
        }
    }
    if (providerForm) {
        out.driver = QStringLiteral("SQL Server");
        b.head.prepend(QStringLiteral("DRIVER={SQL Server}"));
    }

    // Credentials given apart win over those in the string; they go last, so
    // that a driver that reads the first of a repeated key keeps ours.
    // Quoted like every other value: several drivers read braces in PWD only,
    // and would take a braced user name for the name.
    QStringList tail;
    if (!params.userName.isEmpty())
        tail.append(QStringLiteral("UID=") + odbcValue(params.userName));
    else if (b.hasUid)
        tail.append(QStringLiteral("UID=") + odbcValue(b.uid));
    if (!params.password.isEmpty()) {
        tail.append(QStringLiteral("PWD=") + odbcValue(params.password));
        out.secrets.append(params.password);
    } else if (b.hasPwd) {
        tail.append(QStringLiteral("PWD=") + odbcValue(b.pwd));
    }
    if (b.hasPwd && !b.pwd.isEmpty())
        out.secrets.append(b.pwd);

    out.connectionString = (b.head + b.body + tail).join(u';');
    refuseLoaders(out.connectionString);
    return out;
}

} // namespace ado::odbc
