#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace automation {

// One registered class: its identifiers and the library that holds it.
struct ComponentEntry {
    QUuid clsid;
    QString progId;
    QString library;       // absolute path of the component library
    QString description;
};

// The per-user registry of components: an ini file mapping ProgIDs and class
// identifiers to the libraries that hold them. Its place is
// $XDG_CONFIG_HOME/tessera/components.ini, or the file named by
// TESSERA_COMPONENT_REGISTRY (tests point it into a temporary folder).
// A file that cannot be read or written fails with a RuntimeError.
class ComponentRegistry {
public:
    explicit ComponentRegistry(QString path = defaultPath());

    static QString defaultPath();
    const QString& path() const { return m_path; }

    void add(const ComponentEntry& entry);       // replaces an earlier entry of that class or ProgID
    void remove(const QUuid& clsid);              // nothing happens when it is not there
    std::optional<ComponentEntry> findByProgId(const QString& progId) const;   // letter case ignored
    std::optional<ComponentEntry> findByClsid(const QUuid& clsid) const;
    QList<ComponentEntry> entries() const;

private:
    QString m_path;
};

} // namespace automation
