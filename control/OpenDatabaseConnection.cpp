#include "control/OpenDatabaseConnection.h"

#include "control/KelGlobalDeclarations.h"
#include "platform/ado/ConnectionString.h"
#include "platform/core/ErrorInfo.h"

#include <array>
#include <functional>
#include <limits>

namespace {

constexpr qint64 ProviderNotSupported = -2147221491;   // object-defined error base + 13

// A bare password text that happens to be quoted: where it stands as a
// word of its own (a short one is found inside ordinary words otherwise).
QString maskWord(QString text, const QString& secret, bool wholeWordOnly)
{
    const QString stars = QStringLiteral("********");
    for (qsizetype at = text.indexOf(secret); at >= 0; at = text.indexOf(secret, at)) {
        const qsizetype after = at + secret.size();
        const bool word = (at == 0 || !text[at - 1].isLetterOrNumber())
            && (after >= text.size() || !text[after].isLetterOrNumber());
        if (wholeWordOnly && !word) {
            at = after;
            continue;
        }
        text.replace(at, secret.size(), stars);
        at += stars.size();
    }
    return text;
}

} // namespace

// A password must not reach the user or a log through an error text that
// happens to quote it or the connection string that holds it.
QString MaskPasswords(const QString& errorText, const QString& connectionString, const QString& password)
{
    QString text = ado::ConnectionString::masked(errorText);
    QStringList secrets{password};
    const ado::ConnectionString parsed(connectionString);   // pairs() of a temporary would not outlive the loop
    for (const ado::ConnectionString::Pair& pair : parsed.pairs())
        if (ado::ConnectionString::isPasswordKey(pair.key))
            secrets.append(pair.value);
    for (const QString& secret : std::as_const(secrets))
        if (!secret.isEmpty() && secret.count(u'*') != secret.size())
            text = maskWord(text, secret, secret.size() < 3);
    return text;
}

QString DetectDatabaseProvider(const QString& connectionString)
{
    struct Rule {
        const char16_t* text;
        const char* kind;
    };
    static constexpr std::array<Rule, 5> rules{{
        {u"SQL Server", "SQL Server"},
        {u"SQLOLEDB", "SQL Server"},
        {u"Provider=Microsoft.Jet", "MS Access"},
        {u"MS Access", "MS Access"},
        {u"Microsoft Excel Driver", "MS Excel"},
    }};
    for (const Rule& rule : rules)
        if (connectionString.contains(QStringView(rule.text), Qt::CaseInsensitive))
            return QString::fromLatin1(rule.kind);
    return {};
}

namespace {

// The connection's timeouts are 32-bit; a larger count (from a saved query
// or the property page) is refused rather than cut to some other number.
int timeoutSeconds(qint64 seconds)
{
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max())
        throw core::overflow();
    return int(seconds);
}

} // namespace

core::Collection OpenDatabaseConnection(const QString& connectionString, const qint64& connectTimeout,
                                        const qint64& commandTimeout, const QString& userName,
                                        const QString& password)
{
    KelGlobalDeclarations& g = kel();
    core::Collection errors;

    g.lConnectTimeout = connectTimeout;
    g.lCommandTimeout = commandTimeout;
    g.sConnectionString = connectionString;
    g.sPassword = password;
    g.sUserName = userName;

    g.sDatabaseProvider = DetectDatabaseProvider(g.sConnectionString);
    if (!g.sDatabaseProvider.isEmpty()) {
        g.vQuotePrefix = QStringLiteral("[");
        g.vQuoteSuffix = QStringLiteral("]");
    }

    // Each step may meet a connection that an earlier call left open: the
    // platform then refuses with 3705, and the connection is closed and the
    // same step tried again.
    const std::function<void()> steps[] = {
        [&] {
            if (g.sDatabaseProvider.isEmpty())
                throw core::RuntimeError(ProviderNotSupported, QStringLiteral("Database Provider not supported"),
                                         QStringLiteral("Provider Property"));
        },
        [&] { g.activeConnection().setConnectionTimeout(timeoutSeconds(connectTimeout)); },
        [&] { g.activeConnection().setCommandTimeout(timeoutSeconds(commandTimeout)); },
        [&] { g.activeConnection().setConnectionString(g.sConnectionString); },
        [&] {
            if (!g.sPassword.isEmpty() || !g.sUserName.isEmpty())
                g.activeConnection().open(QString(), g.sUserName, g.sPassword, -1);
            else
                g.activeConnection().open(QString(), QString(), QString(), -1);
        },
        [&] { g.rsSchemaTables = g.activeConnection().openSchema(ado::adSchemaTables); },
    };

    for (const auto& step : steps) {
        bool retried = false;
        for (;;) {
            try {
                step();
                break;
            } catch (const core::RuntimeError& e) {
                if (e.number() == ado::err::ObjectOpen && !retried) {
                    retried = true;
                    try {
                        g.activeConnection().close();
                    } catch (const core::RuntimeError&) {
                    }
                    continue;
                }
                errors.add(MaskPasswords(e.description(), g.sConnectionString, g.sPassword));
                errors.add(e.number());
                errors.add(MaskPasswords(e.source(), g.sConnectionString, g.sPassword));
                return errors;
            }
        }
    }
    return errors;
}
