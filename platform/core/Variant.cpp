#include "Variant.h"

#include <cmath>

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

namespace {

// The runtime rounds halves to the even neighbour when it makes a whole number.
qint64 roundHalfEven(double d)
{
    const double r = std::nearbyint(d);   // the default rounding mode is to nearest, ties to even
    if (!(r >= -9.2e18 && r <= 9.2e18))
        return 0;
    return qint64(r);
}

bool isNumber(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

qint64 Variant::toLongLong() const
{
    if (m_kind != Kind::Value)
        return 0;
    const int type = m_value.typeId();
    if (type == QMetaType::Bool)
        return m_value.toBool() ? -1 : 0;   // the runtime's True is -1
    if (type == QMetaType::Double || type == QMetaType::Float)
        return roundHalfEven(m_value.toDouble());
    if (type == QMetaType::QString) {
        const QString s = m_value.toString().trimmed();
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok ? roundHalfEven(d) : 0;
    }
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
    if (m_kind != Kind::Value)
        return true;
    // QVariant would convert a text to a number to compare them; values of
    // different kinds are different here. Numbers compare as numbers.
    const int a = m_value.typeId(), b = other.m_value.typeId();
    if (a != b && (a == QMetaType::QString || b == QMetaType::QString || a == QMetaType::Bool
                   || b == QMetaType::Bool || isNumber(a) != isNumber(b)))
        return false;
    return m_value == other.m_value;
}

} // namespace core
