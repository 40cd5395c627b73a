/*
 * Keeps the items in a list and, beside it, a hash from each folded key to the item's 0-based
 * position. Whatever moves items must bring the hash up to date, which add and remove do through
 * reindexFrom. Bad arguments throw before either container changes.
 */
#include "Collection.h"

#include "ErrorInfo.h"

namespace core {

namespace {
[[noreturn]] void invalidCall()
{
    throw RuntimeError(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}
[[noreturn]] void outOfRange()
{
    throw RuntimeError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}
} // namespace

// An empty key means no key, so it is never found, and add lets many items go without one.
int Collection::positionOfKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    const auto it = m_keyIndex.constFind(key.toCaseFolded());
    return it == m_keyIndex.constEnd() ? -1 : int(*it);
}

// Only sets positions and never drops a key: remove has to take the removed item's key out itself.
void Collection::reindexFrom(qsizetype position)
{
    for (qsizetype i = position; i < m_items.size(); ++i)
        if (!m_items[i].key.isEmpty())
            m_keyIndex[m_items[i].key.toCaseFolded()] = i;
}

void Collection::add(const Variant& item, const QString& key, int before, int after)
{
    if (!key.isEmpty() && positionOfKey(key) >= 0)
        throw RuntimeError(err::DuplicateKey,
                           QStringLiteral("This key is already associated with an element of this collection"));
    if (before && after)
        invalidCall();
    // With three items, before 2 inserts at index 1, after 2 at index 2, and neither at index 3.
    qsizetype at = m_items.size();
    if (before) {
        if (before < 1 || before > m_items.size())
            outOfRange();
        at = before - 1;
    } else if (after) {
        if (after < 1 || after > m_items.size())
            outOfRange();
        at = after;
    }
    m_items.insert(at, Entry{item, key});
    // An item put last moves no other, so filling a list in order needs no reindexing pass.
    if (at + 1 < m_items.size())
        reindexFrom(at);
    else if (!key.isEmpty())
        m_keyIndex.insert(key.toCaseFolded(), at);
}

const Variant& Collection::item(int index) const
{
    if (index < 1 || index > m_items.size())
        outOfRange();
    // The reference points into the list; a later add, remove or clear can invalidate it.
    return m_items[index - 1].value;
}

const Variant& Collection::item(const QString& key) const
{
    const int at = positionOfKey(key);
    if (at < 0)
        invalidCall();
    return m_items[at].value;
}

bool Collection::containsKey(const QString& key) const
{
    return positionOfKey(key) >= 0;
}

QString Collection::key(int index) const
{
    if (index < 1 || index > m_items.size())
        outOfRange();
    return m_items[index - 1].key;
}

void Collection::remove(int index)
{
    if (index < 1 || index > m_items.size())
        outOfRange();
    // Done while the entry still exists; left in the hash, its key would point to another item or
    // past the end.
    if (!m_items[index - 1].key.isEmpty())
        m_keyIndex.remove(m_items[index - 1].key.toCaseFolded());
    m_items.removeAt(index - 1);
    reindexFrom(index - 1);
}

void Collection::remove(const QString& key)
{
    const int at = positionOfKey(key);
    if (at < 0)
        invalidCall();
    remove(at + 1);
}

void Collection::clear()
{
    m_items.clear();
    m_keyIndex.clear();
}

QStringList Collection::toStringList() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const Entry& e : m_items)
        out.append(e.value.toString());
    return out;
}

} // namespace core
