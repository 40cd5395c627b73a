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

int Collection::positionOfKey(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (!m_items[i].key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Collection::add(const Variant& item, const QString& key, int before, int after)
{
    if (!key.isEmpty() && positionOfKey(key) >= 0)
        throw RuntimeError(err::DuplicateKey,
                           QStringLiteral("This key is already associated with an element of this collection"));
    if (before && after)
        invalidCall();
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
}

const Variant& Collection::item(int index) const
{
    if (index < 1 || index > m_items.size())
        outOfRange();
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
    m_items.removeAt(index - 1);
}

void Collection::remove(const QString& key)
{
    const int at = positionOfKey(key);
    if (at < 0)
        invalidCall();
    m_items.removeAt(at);
}

void Collection::clear()
{
    m_items.clear();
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
