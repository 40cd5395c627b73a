#include "Variant.h"

namespace core {

Variant::Variant(const QVariant& v)
    : m_kind(v.isValid() ? Kind::Value : Kind::Empty)
    , m_value(v)
{
    if (m_kind == Kind::Value && v.metaType() == QMetaType::fromType<std::nullptr_t>()) {
        m_kind = Kind::Null;
        m_value = QVariant();
    }
}

QString Variant::toString() const
{
    if (m_kind != Kind::Value)
        return {};
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return m_value.toString();
}

qint64 Variant::toLongLong() const
{
    if (m_kind != Kind::Value)
        return 0;
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? -1 : 0;   // the runtime's True is -1
    if (m_value.typeId() == QMetaType::Double)
        return qRound64(m_value.toDouble());
    return m_value.toLongLong();
}

double Variant::toDouble() const
{
    if (m_kind != Kind::Value)
        return 0.0;
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? -1.0 : 0.0;
    return m_value.toDouble();
}

bool Variant::toBool() const
{
    if (m_kind != Kind::Value)
        return false;
    if (m_value.typeId() == QMetaType::QString) {
        const QString s = m_value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok && d != 0.0;
    }
    if (m_value.typeId() == QMetaType::Double)
        return m_value.toDouble() != 0.0;
    return m_value.toLongLong() != 0 || m_value.toBool();
}

QDateTime Variant::toDateTime() const
{
    if (m_kind != Kind::Value)
        return {};
    return m_value.toDateTime();
}

bool Variant::operator==(const Variant& other) const
{
    if (m_kind != other.m_kind)
        return false;
    return m_kind != Kind::Value || m_value == other.m_value;
}

} // namespace core
