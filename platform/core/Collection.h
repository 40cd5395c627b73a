#pragma once

#include "Variant.h"

#include <QHash>
#include <QList>
#include <QString>

namespace core {

// The runtime's Collection: items counted from 1, each with an optional key;
// keys are compared without regard to letter case.
// Errors: 5 for a key that is not there, 9 for a position outside 1..count,
// 457 for a key that is already taken.
class Collection {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }

    // before/after are 1-based positions (0 = not given), as the runtime's Add.
    void add(const Variant& item, const QString& key = {}, int before = 0, int after = 0);
    const Variant& item(int index) const;              // 1-based
    const Variant& item(const QString& key) const;
    bool containsKey(const QString& key) const;
    QString key(int index) const;                      // "" for an item without a key
    void remove(int index);                            // 1-based
    void remove(const QString& key);
    void clear();

    // Every item, in order, as text: the form most lists of the system take.
    QStringList toStringList() const;

private:
    struct Entry {
        Variant value;
        QString key;
    };
    int positionOfKey(const QString& key) const;       // 0-based, -1 when missing
    void reindexFrom(qsizetype position);

    QList<Entry> m_items;
    // Case-folded key to position, so that keyed lists of thousands of
    // entries (every column of a query) stay fast to fill and search.
    QHash<QString, qsizetype> m_keyIndex;
};

} // namespace core
