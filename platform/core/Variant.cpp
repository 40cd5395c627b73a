/*
 * Converts one held value to text, number, Boolean or date. The kind is tested before the stored
 * QVariant is read, so Empty and Null yield the blank result of each conversion. Decimals and
 * Booleans are picked out ahead of QVariant's own conversions, because the runtime's results
 * differ there. Equality narrows down from kinds to types to values.
 */
#include "Variant.h"

#include <cmath>

namespace core {

Variant::Variant(const QVariant& v)
    : m_kind(v.isValid() ? Kind::Value : Kind::Empty)
    , m_value(v)
{
    // A QVariant holding nullptr is valid, so the initialiser list has made it a Value. It becomes
    // Null here and its content is dropped, which leaves the same state as null() builds.
    if (m_kind == Kind::Value && v.metaType() == QMetaType::fromType<std::nullptr_t>()) {
        m_kind = Kind::Null;
        m_value = QVariant();
    }
}

Variant::Variant(const Decimal& d) : m_kind(Kind::Value), m_value(QVariant::fromValue(d))
{
    // Code that reads the QVariant itself converts it as a number too.
    static const bool registered = [] {
        // The static initialiser runs once per process, as Qt refuses a second converter for the
        // same pair of types.
        QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
        QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
        return true;
    }();
    Q_UNUSED(registered);
}

Decimal Variant::toDecimal() const
{
    if (isDecimal())
        return m_value.value<Decimal>();
    Decimal d;
    // A text that is no plain decimal goes through double with ten places: "1e5" is read again as
    // "100000.0000000000". True takes this way too, since its QVariant text is "true", and ends as
    // -1.
    if (m_kind == Kind::Value && !Decimal::fromString(m_value.toString().trimmed(), &d))
        Decimal::fromString(QString::number(toDouble(), 'f', 10), &d);
    return d;
}

QString Variant::toString() const
{
    if (m_kind != Kind::Value)
        return {};
    if (isDecimal())
        return m_value.value<Decimal>().toString();
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return m_value.toString();
}

namespace {

// The runtime rounds halves to the even neighbour when it makes a whole number.
qint64 roundHalfEven(double d)
{
    const double r = std::nearbyint(d);   // the default rounding mode is to nearest, ties to even
    // Written as a negated range test so that NaN, which fails both comparisons, gives 0 as well.
    // Values beyond the range must not reach the cast, whose result would be undefined.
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
        // Decimal's type id is assigned at run time, so it cannot be a case label.
        return typeId == qMetaTypeId<Decimal>();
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
    if (isDecimal())
        return roundHalfEven(m_value.value<Decimal>().toDouble());
    if (type == QMetaType::QString) {
        const QString s = m_value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first because a double would lose digits: "9007199254740993"
        // would turn into 9007199254740992. Texts such as "2.5" fail here and are rounded below,
        // to 2.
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
    if (isDecimal())
        return m_value.value<Decimal>().toDouble();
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
        // "0.0" and "abc" are both false, "-1" is true.
        return ok && d != 0.0;
    }
    if (m_value.typeId() == QMetaType::Double)
        return m_value.toDouble() != 0.0;
    if (isDecimal())
        return m_value.value<Decimal>().magnitude() != 0;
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
    // Int 1 and Double 1.0 pass on to the comparison below; True and 1, or the text "2.5" and the
    // number 2.5, stop here as unequal.
    if (a != b && (a == QMetaType::QString || b == QMetaType::QString || a == QMetaType::Bool
                   || b == QMetaType::Bool || isNumber(a) != isNumber(b)))
        return false;
    if (isDecimal() || other.isDecimal()) {
        if (isDecimal() && other.isDecimal())
            return m_value.value<Decimal>() == other.m_value.value<Decimal>();
        // The other side is a number of another type by now, so both are compared with a double's
        // precision only.
        return toDouble() == other.toDouble();
    }
    return m_value == other.m_value;
}

} // namespace core
