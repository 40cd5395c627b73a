#pragma once

#include "Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace core {

// The runtime's Variant: besides a value it can be Empty (never assigned) or
// Null (assigned "no value"), and the two must never be confused, because the
// query model tests criteria cells for Null and other cells for "".
class Variant {
public:
    enum class Kind : unsigned char { Empty, Null, Value };

    Variant() = default;                       // Empty
    Variant(const QVariant& v);                // an invalid QVariant is Empty
    Variant(const QString& s) : m_kind(Kind::Value), m_value(s) {}
    Variant(const char* s) : Variant(QString::fromUtf8(s)) {}
    Variant(bool b) : m_kind(Kind::Value), m_value(b) {}
    Variant(int i) : m_kind(Kind::Value), m_value(i) {}
    Variant(qint64 i) : m_kind(Kind::Value), m_value(i) {}
    Variant(double d) : m_kind(Kind::Value), m_value(d) {}
    Variant(const QDateTime& d) : m_kind(Kind::Value), m_value(d) {}
    Variant(const Decimal& d);

    bool isDecimal() const { return m_kind == Kind::Value && m_value.metaType() == QMetaType::fromType<Decimal>(); }
    Decimal toDecimal() const;   // a Decimal as it is; anything else the Decimal of its text, or 0

    static Variant null() { Variant v; v.m_kind = Kind::Null; return v; }

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool hasValue() const { return m_kind == Kind::Value; }

    // Conversions as the runtime makes them: Empty gives "" / 0 / False;
    // Null gives "" / 0 / False here too, so callers that must tell Null apart
    // test isNull() first. Whole numbers round halves to even, as CLng does.
    QString toString() const;
    qint64 toLongLong() const;
    int toInt() const { return int(toLongLong()); }
    double toDouble() const;
    bool toBool() const;
    QDateTime toDateTime() const;

    // The value as Qt holds it; Empty and Null both give an invalid QVariant.
    const QVariant& qvariant() const { return m_value; }

    // Equality of kinds and values (Null equals Null here, unlike SQL; a text
    // never equals a number, numbers of different widths compare as numbers).
    bool operator==(const Variant& other) const;

private:
    Kind m_kind = Kind::Empty;
    QVariant m_value;
};

} // namespace core
