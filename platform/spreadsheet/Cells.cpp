/*
 * Turns runtime values and texts into the forms a workbook stores. cellOf() sorts a value into one
 * cell kind and fills the field that goes with it. The other converters produce date, number and
 * text forms, with two separate escapers: sheetText() leaves XML escaping to the sheet writer,
 * while appendEscaped() does it all itself. A text must go through just one of them, or its
 * escapes are escaped again. The functions share no state.
 */
#include "Cells_p.h"

#include "platform/core/ErrorInfo.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>

namespace spreadsheet::detail {

void fail(qint64 number, const QString& description)
{
    throw core::RuntimeError(number, description, QStringLiteral("Spreadsheet"));
}

void failWrite(const QString& shownName, int error)
{
    // Zero is not passed to strerror(), whose text for it would speak of success.
    const QString reason
        = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("a write to its folder failed");
    fail(75, QStringLiteral("The workbook '%1' cannot be written: %2.").arg(shownName, reason));
}

Cell cellOf(const core::Variant& v)
{
    Cell c;
    if (!v.hasValue())
        return c;
    const QVariant& q = v.qvariant();
    switch (q.typeId()) {
    case QMetaType::Bool:
        c.kind = CellKind::Boolean;
        c.flag = q.toBool();
        return c;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Float:
    case QMetaType::Double: {
        const double d = q.toDouble();
        // A cell has no number for infinity or NaN, so these are kept as their text.
        if (std::isfinite(d)) {
            c.kind = CellKind::Number;
            c.number = d;
        } else {
            c.kind = CellKind::Text;
            c.text = q.toString();
        }
        return c;
    }
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: {
        const QDateTime d = q.toDateTime();
        if (!d.isValid())
            return c;
        // This test must come before the year test: day zero lies in 1899 and would otherwise
        // become text. So 1899-12-30 06:00 is a Time, while 1899-12-31 becomes "1899-12-31
        // 00:00:00".
        if (d.date() == QDate(1899, 12, 30)) {
            c.kind = CellKind::Time;
        } else if (d.date().year() < 1900) {
            c.kind = CellKind::Text;
            c.text = QString::fromStdString(isoDateTime(d)).replace(u'T', u' ');
            return c;
        } else {
            c.kind = CellKind::Date;
        }
        c.date = d;
        return c;
    }
    case QMetaType::QByteArray:
        c.text = QString::fromLatin1(q.toByteArray().toHex());
        break;
    default:
        c.text = q.toString();
        break;
    }
    // Reached by binary data and the default case; an empty result leaves the kind at Blank.
    if (!c.text.isEmpty())
        c.kind = CellKind::Text;
    return c;
}

std::string isoDateTime(const QDateTime& d)
{
    const QDate day = d.date();
    const QTime t = d.time();
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", day.year(), day.month(), day.day(),
                          t.hour(), t.minute(), t.second());
    // Milliseconds are padded to three digits, so 89 ms gives ".089" and not ".89".
    if (t.msec())
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%03d", t.msec());
    return std::string(buf, size_t(n));
}

void appendNumber(std::string& out, double v)
{
    char buf[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere. It writes no
    // terminating zero, hence the append up to r.ptr. Pass finite values only; others would come
    // out as words.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

namespace {

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

QByteArray sheetText(const QString& text)
{
    if (!text.contains(QLatin1String("_x")) && !text.contains(QChar(0)))
        return text.toUtf8();
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].isNull()) {
            out += QLatin1String("_x0000_");
            continue;
        }
        // Only the underscore is replaced and the scan goes on with the next character: "_x0041_"
        // becomes "_x005F_x0041_". The closing underscore is looked at again, as it may open
        // another such sequence.
        if (text[i] == u'_' && i + 6 < n && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool hex = true;
            // The range check comes before the narrowing to char, which would cut U+0141 down to
            // 0x41 and take it for the digit "A".
            for (qsizetype k = 2; k < 6 && hex; ++k)
                hex = text[i + k].unicode() < 128 && isHex(char(text[i + k].unicode()));
            if (hex) {
                out += QLatin1String("_x005F_");
                continue;
            }
        }
        out += text[i];
    }
    return out.toUtf8();
}

void appendEscaped(std::string& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const char* p = utf8.constData();
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters, 0x80 and up, do not compare
        // below 0x20 as negative values and end up escaped as control characters.
        const unsigned char c = static_cast<unsigned char>(p[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Written raw in an attribute, tab and line breaks would be turned into blanks by an XML
        // parser; character references survive.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '_':
            // A text that looks like an escape of its own keeps its underscore escaped.
            if (i + 6 < n && p[i + 1] == 'x' && isHex(p[i + 2]) && isHex(p[i + 3]) && isHex(p[i + 4])
                && isHex(p[i + 5]) && p[i + 6] == '_')
                out += "_x005F_";
            else
                out += '_';
            break;
        default:
            if (c < 0x20) {
                // The escape is seven characters, such as "_x0001_", and fills the buffer exactly
                // with its terminating zero.
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
}

} // namespace spreadsheet::detail
