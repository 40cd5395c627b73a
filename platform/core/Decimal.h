#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

namespace core {

// The runtime's Decimal: an exact number of up to 28 significant digits, a
// whole number below 2^96 with a sign and a scale of 0 to 28 decimal places.
// Numbers of a database's numeric and decimal columns come as one, so that
// what a double cannot keep is kept.
class Decimal {
public:
    using Magnitude = unsigned __int128;

    Decimal() = default;

    // A plain decimal text ("-12.3400", "0.5", "7."): an optional sign, digits
    // and an optional point with more digits; no exponent, no blanks. False
    // for any other text and for a number that needs more than 28 significant
    // digits (trailing zeros after the point are dropped first where that
    // makes it fit).
    static bool fromString(QStringView text, Decimal* out);
    // False when the magnitude reaches 2^96 or the scale lies outside 0..28.
    static bool fromParts(Magnitude magnitude, int scale, bool negative, Decimal* out);

    QString toString() const;   // every digit of the scale, "-0.0100"; never an exponent
    double toDouble() const;    // the nearest double

    Magnitude magnitude() const { return m_magnitude; }
    int scale() const { return m_scale; }
    bool isNegative() const { return m_negative; }

    // Equal values compare equal whatever their scales (1.5 == 1.50).
    bool operator==(const Decimal& other) const;
    bool operator!=(const Decimal& other) const { return !(*this == other); }

private:
    Magnitude m_magnitude = 0;
    unsigned char m_scale = 0;
    bool m_negative = false;   // never set for zero
};

} // namespace core

Q_DECLARE_METATYPE(core::Decimal)
