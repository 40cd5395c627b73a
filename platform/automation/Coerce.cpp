/*
 * Converts a QVariant in place to the type a callee or property expects, and picks the error
 * number when that is refused. The target type selects the branch in coerce(); the numeric and
 * Boolean branches read the source through toNumber() and toBoolean(), then check the range where
 * they have one and store the result. An invalid QVariant stands for an empty value and becomes
 * the target's own empty value: an empty text, False or 0. coerceError() reads the value again
 * with toNumber(), so both must keep using the same reading of numbers.
 */
#include "Coerce.h"

#include <QString>
#include <cmath>
#include <limits>

namespace automation {

namespace {

bool isIntegral(int id)
{
    // Bool is left out on purpose of the callers: they test for it separately, since True must
    // become -1 or "True" and not 1.
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A number as the runtime reads one: integers, doubles, Booleans (-1/0) and
// numeric texts.
bool toNumber(const QVariant& v, double* out)
{
    const int id = v.typeId();
    if (id == QMetaType::Bool) {
        *out = v.toBool() ? -1.0 : 0.0;
        return true;
    }
    if (isIntegral(id) || id == QMetaType::Double || id == QMetaType::Float) {
        bool ok = false;
        *out = v.toDouble(&ok);
        return ok;
    }
    if (id == QMetaType::QString) {
        // Surrounding spaces are ignored, so " 12.5 " gives 12.5. An empty text is no number and
        // is refused, unlike an invalid QVariant, which coerce() takes as 0.
        const QString s = v.toString().trimmed();
        bool ok = false;
        if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            // Skips the two prefix characters and reads the rest as hexadecimal: "&H1F" gives 31.
            const qint64 n = s.mid(2).toLongLong(&ok, 16);
            *out = double(n);
            return ok;
        }
        *out = s.toDouble(&ok);
        return ok;
    }
    return false;
}

bool toBoolean(const QVariant& v, bool* out)
{
    if (v.typeId() == QMetaType::Bool) {
        *out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return true;
        }
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return true;
        }
    }
    // Whatever is not a Boolean word must be a number, and anything but zero is True: "2" gives
    // True, "0" gives False, "yes" is refused.
    double d = 0;
    if (!toNumber(v, &d))
        return false;
    *out = d != 0.0;
    return true;
}

} // namespace

bool coerce(QVariant& value, QMetaType target)
{
    if (value.metaType() == target)
        return true;
    switch (target.id()) {
    case QMetaType::QString: {
        const int id = value.typeId();
        if (id == QMetaType::Bool) {
            value = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            return true;
        }
        if (!value.isValid()) {
            value = QString();
            return true;
        }
        if (isIntegral(id) || id == QMetaType::Double || id == QMetaType::Float) {
            value = value.toString();
            return true;
        }
        // Objects and other types have no text form here and are refused, even where QVariant
        // could convert them.
        return false;
    }
    case QMetaType::Bool: {
        bool b = false;
        if (value.isValid() && !toBoolean(value, &b))
            return false;
        value = b;
        return true;
    }
    case QMetaType::Int: {
        double d = 0;
        if (value.isValid() && !toNumber(value, &d))
            return false;
        // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. Rounding comes before
        // the range check, so 2147483647.4 still fits.
        d = std::nearbyint(d);   // round half to even, as the runtime does
        if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
            return false;
        value = qint32(d);
        return true;
    }
    case QMetaType::UInt: {
        // Colours: any 32-bit pattern, whether given signed or unsigned.
        double d = 0;
        if (value.isValid() && !toNumber(value, &d))
            return false;
        d = std::nearbyint(d);
        if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<quint32>::max())
            return false;
        // A negative number goes through qint32 first, because converting a negative double
        // straight to an unsigned type is undefined. -1 becomes 4294967295, the same 32 bits.
        value = d < 0 ? quint32(qint32(d)) : quint32(d);
        return true;
    }
    case QMetaType::LongLong:
    case QMetaType::Double: {
        double d = 0;
        if (value.isValid() && !toNumber(value, &d))
            return false;
        value = target.id() == QMetaType::Double ? QVariant(d) : QVariant(qint64(std::nearbyint(d)));
        return true;
    }
    case QMetaType::QVariant:
        return true;
    default:
        break;
    }
    if (!value.isValid()) {
        value = QVariant(target);   // the empty value of the type (no object, for object types)
        return true;
    }
    return value.canConvert(target) && value.convert(target);
}

qint64 coerceError(const QVariant& value, QMetaType target)
{
    constexpr qint64 kOverflow = 6;
    constexpr qint64 kTypeMismatch = 13;
    double d = 0;
    const bool numericTarget = target.id() == QMetaType::Int || target.id() == QMetaType::UInt;
    // Meant for values coerce() has already refused. For the 32-bit targets a readable number can
    // only have failed on its range: "3000000000" for an Int gives 6, "abc" gives 13.
    return numericTarget && value.isValid() && toNumber(value, &d) ? kOverflow : kTypeMismatch;
}

} // namespace automation
