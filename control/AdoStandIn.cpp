// Stand-in for the parts of the data layer the control calls, used only while
// the data layer's own sources are not in the tree (see CMakeLists.txt): an
// in-memory recordset that opens, closes and clones, and an unopened
// connection. Removed once the data layer is merged.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

#include <QStringList>

namespace ado {

struct Recordset::Impl {
    bool open = false;
    std::shared_ptr<QStringList> columns = std::make_shared<QStringList>();
};

std::shared_ptr<Connection> Connection::create()
{
    return std::shared_ptr<Connection>(new Connection());
}

Recordset::Recordset() : d(std::make_unique<Impl>()), m_fields(this) {}
Recordset::~Recordset() = default;

std::shared_ptr<Recordset> Recordset::create()
{
    return std::shared_ptr<Recordset>(new Recordset());
}

ObjectState Recordset::state() const
{
    return d->open ? adStateOpen : adStateClosed;
}

void Recordset::open(const core::Variant&, const ConnectionPtr&, CursorType, LockType, int)
{
    if (d->open)
        throw core::RuntimeError(err::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    d->open = true;
}

void Recordset::close()
{
    if (!d->open)
        throw core::RuntimeError(err::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    d->open = false;
}

std::shared_ptr<Recordset> Recordset::clone(LockType) const
{
    if (!d->open)
        throw core::RuntimeError(err::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    auto c = create();
    c->d->open = true;
    c->d->columns = d->columns;
    return c;
}

int Fields::count() const
{
    return int(m_rs->d->columns->size());
}

void Fields::append(const QString& name, DataType, qint64, int)
{
    if (m_rs->d->open)
        throw core::RuntimeError(err::ObjectOpen, QStringLiteral("Operation is not allowed when the object is open."));
    m_rs->d->columns->append(name);
}

} // namespace ado
