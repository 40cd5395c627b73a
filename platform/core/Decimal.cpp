#include "Decimal.h"

namespace core {

namespace {

constexpr int kMaxDigits = 28;
constexpr int kMaxScale = 28;
constexpr Decimal::Magnitude kLimit = Decimal::Magnitude(1) << 96;

} // namespace

bool Decimal::fromParts(Magnitude magnitude, int scale, bool negative, Decimal* out)
{
    if (magnitude >= kLimit || scale < 0 || scale > kMaxScale)
        return false;
    out->m_magnitude = magnitude;
    out->m_scale = static_cast<unsigned char>(scale);
    out->m_negative = negative && magnitude != 0;
    return true;
}

bool Decimal::fromString(QStringView text, Decimal* out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    QString digits;   // every digit, the point left out
    int scale = 0;
    bool point = false;
    bool any = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        any = true;
        digits += c;
        if (point)
            ++scale;
    }
    if (!any)
        return false;
    // Zeros after the last significant digit of the fraction say nothing of
    // the value; they go where the number would not fit with them.
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    while ((digits.size() - first > kMaxDigits || scale > kMaxScale) && scale > 0 && digits.endsWith(u'0')) {
        digits.chop(1);
        --scale;
        if (first >= digits.size())
            first = digits.size() - 1;
    }
    if (digits.size() - first > kMaxDigits || scale > kMaxScale)
        return false;
    Magnitude m = 0;
    for (qsizetype k = first; k < digits.size(); ++k)
        m = m * 10 + Magnitude(digits[k].unicode() - u'0');
    return fromParts(m, scale, negative, out);
}

QString Decimal::toString() const
{
    QString digits;
    Magnitude m = m_magnitude;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    return m_negative ? u'-' + digits : digits;
}

double Decimal::toDouble() const
{
    // The text's conversion rounds correctly, which no sum of powers would.
    return toString().toDouble();
}

bool Decimal::operator==(const Decimal& other) const
{
    if (m_negative != other.m_negative)
        return false;
    Magnitude a = m_magnitude, b = other.m_magnitude;
    int sa = m_scale, sb = other.m_scale;
    // Brought to the smaller scale where the digits dropped are zeros.
    while (sa > sb && a % 10 == 0) {
        a /= 10;
        --sa;
    }
    while (sb > sa && b % 10 == 0) {
        b /= 10;
        --sb;
    }
    return sa == sb && a == b;
}

} // namespace core
