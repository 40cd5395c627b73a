/*
 * Keeps the list of registered component classes in an INI file, one group per class identifier
 * under "Classes". Nothing is cached in the object: lookups go through entries(), which reads the
 * settings anew, so they see what add() and remove() have stored. A missing file counts as an
 * empty registry, while one that cannot be read or written raises error 75.
 */
#include "ComponentRegistry.h"

#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace automation {

namespace {

constexpr qint64 kPathFileAccessError = 75;

QString groupOf(const QUuid& clsid)
{
    // The slash makes QSettings nest the groups, which is what lets entries() list the identifiers
    // as child groups of "Classes".
    return QStringLiteral("Classes/") + clsid.toString(QUuid::WithoutBraces);
}

void check(const QSettings& s, const QString& path, const char* doing)
{
    // QSettings reports trouble only through its status, so this must follow each read and each
    // sync().
    if (s.status() == QSettings::NoError)
        return;
    throw core::RuntimeError(kPathFileAccessError,
                             QStringLiteral("The component registry '%1' cannot be %2.")
                                 .arg(path, QLatin1String(doing)),
                             QStringLiteral("ComponentRegistry"));
}

} // namespace

ComponentRegistry::ComponentRegistry(QString path)
    : m_path(std::move(path))
{
}

QString ComponentRegistry::defaultPath()
{
    // An empty variable counts as unset. The override is the complete file path, not a folder.
    const QString overridden = qEnvironmentVariable("TESSERA_COMPONENT_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tessera/components.ini");
}

QList<ComponentEntry> ComponentRegistry::entries() const
{
    QList<ComponentEntry> result;
    if (!QFileInfo::exists(m_path))
        return result;
    QSettings s(m_path, QSettings::IniFormat);
    check(s, m_path, "read");
    s.beginGroup(QStringLiteral("Classes"));
    const QStringList ids = s.childGroups();
    for (const QString& id : ids) {
        const QUuid clsid(id);
        if (clsid.isNull())
            continue;   // not one of ours: left alone, never matched
        // Each beginGroup() needs its endGroup(), or the next identifier would be looked up inside
        // this one.
        s.beginGroup(id);
        result.append({clsid, s.value(QStringLiteral("ProgID")).toString(),
                       s.value(QStringLiteral("Library")).toString(),
                       s.value(QStringLiteral("Description")).toString()});
        s.endGroup();
    }
    return result;
}

void ComponentRegistry::add(const ComponentEntry& entry)
{
    // Creates the folder on first use, when the user has no registry yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // One class per ProgID: an older class registered under the same ProgID
    // would otherwise shadow or be shadowed by this one. Classes without a
    // ProgID (property pages) are found by class id only and never collide.
    for (const ComponentEntry& e : entries())
        if (!entry.progId.isEmpty() && e.clsid != entry.clsid
            && e.progId.compare(entry.progId, Qt::CaseInsensitive) == 0)
            remove(e.clsid);
    QSettings s(m_path, QSettings::IniFormat);
    s.beginGroup(groupOf(entry.clsid));
    s.setValue(QStringLiteral("ProgID"), entry.progId);
    s.setValue(QStringLiteral("Library"), entry.library);
    s.setValue(QStringLiteral("Description"), entry.description);
    s.endGroup();
    // Writes the changes now rather than in the destructor, so that a failure shows in the status
    // checked next.
    s.sync();
    check(s, m_path, "written");
}

void ComponentRegistry::remove(const QUuid& clsid)
{
    // With no file there is nothing to remove. Removing an unknown class from an existing file is
    // no error either.
    if (!QFileInfo::exists(m_path))
        return;
    QSettings s(m_path, QSettings::IniFormat);
    s.remove(groupOf(clsid));
    s.sync();
    check(s, m_path, "written");
}

std::optional<ComponentEntry> ComponentRegistry::findByProgId(const QString& progId) const
{
    // ProgIDs match regardless of case, the same rule add() uses to find duplicates.
    for (const ComponentEntry& e : entries())
        if (e.progId.compare(progId, Qt::CaseInsensitive) == 0)
            return e;
    return std::nullopt;
}

std::optional<ComponentEntry> ComponentRegistry::findByClsid(const QUuid& clsid) const
{
    // A null identifier finds nothing, because entries() leaves such groups out.
    for (const ComponentEntry& e : entries())
        if (e.clsid == clsid)
            return e;
    return std::nullopt;
}

} // namespace automation
