#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace automation {

// The property bag through which a container persists a control: entries
// under text keys, each a value of one of the types the automation layer
// carries (text, 32-bit integers signed and unsigned, 64-bit integers,
// doubles, Booleans, Font and Picture objects).
//
// read() gives the stored entry, or the default when there is none; the
// control converts it to its property's type. write() stores every value,
// including those equal to their default (a container may leave those out;
// this one keeps them, so a saved bag shows everything the control wrote).
//
// The container saves the bag in a file of its own: JSON, tagged with the
// format and the class identifier of the control that wrote it. Loading
// refuses a file that is damaged, of another format or version, or written
// for another class, with RuntimeError 321 (invalid file format); a missing
// file is 53, a file that cannot be written 75.
class PropertyBag {
public:
    QVariant read(const QString& key, const QVariant& defaultValue = {}) const;
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

    bool contains(const QString& key) const;
    QStringList keys() const;            // in the order first written
    void remove(const QString& key);
    void clear() { m_entries.clear(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    void saveToFile(const QString& path, const QUuid& clsid) const;
    static PropertyBag loadFromFile(const QString& path, const QUuid& clsid);

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    qsizetype indexOf(const QString& key) const;
    QList<Entry> m_entries;
};

} // namespace automation
