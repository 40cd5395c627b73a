/*
 * Keeps values in a list under keys that ignore letter case, and moves that list to and from a
 * JSON file. Saving turns each entry into an object with a key, a type tag and a value through
 * encode(); loading checks the file's frame first, then rebuilds the entries through decode() and
 * write(). The two functions must agree on the tags, since the tag alone decides which type comes
 * back. Failures leave through fail() as a RuntimeError.
 */
#include "PropertyBag.h"

#include "Font.h"
#include "Picture.h"
#include "platform/core/ErrorInfo.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace automation {

namespace {

constexpr qint64 kFileNotFound = 53;
constexpr qint64 kPathFileAccessError = 75;
constexpr qint64 kInvalidFileFormat = 321;
const QString kFormat = QStringLiteral("tessera-property-bag");
constexpr int kVersion = 1;

// Being noreturn lets callers end a branch with it and give no value afterwards.
[[noreturn]] void fail(qint64 number, const QString& description)
{
    throw core::RuntimeError(number, description, QStringLiteral("PropertyBag"));
}

// The tag keeps apart types that JSON would merge: the int32 1 and the double 1.0 are both plain
// numbers there. A new type needs a branch here and one in decode() under the same tag.
QJsonObject encode(const QString& key, const QVariant& v)
{
    QJsonObject o{{QStringLiteral("key"), key}};
    auto put = [&](const char* type, const QJsonValue& value) {
        o.insert(QStringLiteral("type"), QLatin1String(type));
        o.insert(QStringLiteral("value"), value);
    };
    switch (v.typeId()) {
    case QMetaType::UnknownType: put("empty", QJsonValue()); return o;
    case QMetaType::Bool: put("bool", v.toBool()); return o;
    case QMetaType::Int: put("int32", v.toInt()); return o;
    case QMetaType::UInt: put("uint32", qint64(v.toUInt())); return o;
    // Written as text because a number read as a double is exact only up to 2^53; 9007199254740993
    // would come back as 9007199254740992.
    case QMetaType::LongLong: put("int64", QString::number(v.toLongLong())); return o;
    case QMetaType::Double: put("double", v.toDouble()); return o;
    case QMetaType::QString: put("string", v.toString()); return o;
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<FontPtr>()) {
        const FontPtr f = v.value<FontPtr>();
        // A null pointer is stored as "empty", so it is read back as an invalid variant and not as
        // a null FontPtr.
        if (!f) {
            put("empty", QJsonValue());   // no object
            return o;
        }
        put("font", QJsonObject{{QStringLiteral("description"), f->font().toString()}});
        return o;
    }
    if (v.metaType() == QMetaType::fromType<PicturePtr>()) {
        const PicturePtr p = v.value<PicturePtr>();
        if (!p) {
            put("empty", QJsonValue());   // no object
            return o;
        }
        QByteArray png;
        // An empty picture is kept as empty text under the "picture" tag, which sets it apart from
        // a missing object: decode() makes a Picture without an image from it.
        if (!p->isEmpty()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            p->image().save(&buffer, "PNG");
        }
        put("picture", QString::fromLatin1(png.toBase64()));
        return o;
    }
    fail(kPathFileAccessError, QStringLiteral("The property '%1' holds a value of type %2, which a property bag cannot keep.")
                                   .arg(key, QLatin1String(v.metaType().name())));
}

// Rebuilds one value from its entry. The path serves only for the error text.
QVariant decode(const QJsonObject& o, const QString& path)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue value = o.value(QStringLiteral("value"));
    // Declared to return a QVariant so that it fits into the conditional expressions below, though
    // it leaves by throwing.
    auto damaged = [&]() -> QVariant {
        fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' is damaged: the entry '%2' of type '%3' cannot be read.")
                                     .arg(path, o.value(QStringLiteral("key")).toString(), type));
    };
    if (type == QLatin1String("empty"))
        return {};
    if (type == QLatin1String("bool"))
        return value.isBool() ? QVariant(value.toBool()) : damaged();
    // A number outside the type's range cannot be converted at all (that is
    // undefined), so the range is checked first.
    auto whole = [&](double lowest, double highest) {
        const double d = value.toDouble();
        return value.isDouble() && d >= lowest && d <= highest && d == std::trunc(d);
    };
    if (type == QLatin1String("int32"))
        return whole(INT32_MIN, INT32_MAX) ? QVariant(qint32(value.toDouble())) : damaged();
    if (type == QLatin1String("uint32"))
        return whole(0, UINT32_MAX) ? QVariant(quint32(value.toDouble())) : damaged();
    if (type == QLatin1String("int64")) {
        bool ok = false;
        // encode() wrote text, so a bare JSON number fails here as well: toString() gives nothing
        // to parse for it.
        const qint64 n = value.toString().toLongLong(&ok);
        return ok ? QVariant(n) : damaged();
    }
    if (type == QLatin1String("double"))
        return value.isDouble() ? QVariant(value.toDouble()) : damaged();
    if (type == QLatin1String("string"))
        return value.isString() ? QVariant(value.toString()) : damaged();
    if (type == QLatin1String("font")) {
        QFont f;
        if (!value.isObject() || !f.fromString(value.toObject().value(QStringLiteral("description")).toString()))
            return damaged();
        return QVariant::fromValue(Font::create(f));
    }
    if (type == QLatin1String("picture")) {
        if (!value.isString())
            return damaged();
        const QByteArray png = QByteArray::fromBase64(value.toString().toLatin1());
        QImage image;
        // No bytes means a picture saved as empty and leaves the image null; bytes that are no PNG
        // are damage.
        if (!png.isEmpty() && !image.loadFromData(png, "PNG"))
            return damaged();
        return QVariant::fromValue(Picture::create(image));
    }
    // A tag that matched no branch, or an entry without a tag, ends here.
    return damaged();
}

} // namespace

// A linear search that gives the position of the key or -1. The other members go through it, so
// "Caption" and "CAPTION" name the same entry everywhere.
qsizetype PropertyBag::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::read(const QString& key, const QVariant& defaultValue) const
{
    const qsizetype i = indexOf(key);
    // The default stands in only for a missing key. An entry that holds an invalid variant is
    // returned as it is.
    return i < 0 ? defaultValue : m_entries.at(i).value;
}

// Overwriting keeps the entry's place and the spelling first used: after writing "A" and then "a"
// there is one entry, still called "A". The default is not looked at.
void PropertyBag::write(const QString& key, const QVariant& value, const QVariant&)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        m_entries.append({key, value});
    else
        m_entries[i].value = value;
}

bool PropertyBag::contains(const QString& key) const
{
    return indexOf(key) >= 0;
}

QStringList PropertyBag::keys() const
{
    QStringList result;
    for (const Entry& e : m_entries)
        result.append(e.key);
    return result;
}

// A key that is not there is ignored.
void PropertyBag::remove(const QString& key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        m_entries.removeAt(i);
}

void PropertyBag::saveToFile(const QString& path, const QUuid& clsid) const
{
    QJsonArray entries;
    // Encoding comes before the file is opened, so a value of an unsupported type fails while an
    // existing file is still untouched.
    for (const Entry& e : m_entries)
        entries.append(encode(e.key, e.value));
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("class"), clsid.toString()},
                           {QStringLiteral("properties"), entries}};
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves the earlier bag as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit())
        fail(kPathFileAccessError, QStringLiteral("The property bag '%1' cannot be written: %2").arg(path, file.errorString()));
}

// The checks run from the outside in: existence, access, JSON syntax, format, version, class, then
// the entries. The bag is built locally and returned at the end, so one bad entry means the caller
// gets no bag at all.
PropertyBag PropertyBag::loadFromFile(const QString& path, const QUuid& clsid)
{
    QFile file(path);
    if (!file.exists())
        fail(kFileNotFound, QStringLiteral("The property bag '%1' does not exist.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        fail(kPathFileAccessError, QStringLiteral("The property bag '%1' cannot be read: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' is damaged or no property bag.").arg(path));
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat)
        fail(kInvalidFileFormat, QStringLiteral("'%1' is no property bag.").arg(path));
    // toInt() gives 0 when the version is missing or no whole number, and that is refused like a
    // foreign version.
    if (root.value(QStringLiteral("version")).toInt() != kVersion)
        fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' is of a version this program does not read.").arg(path));
    if (QUuid(root.value(QStringLiteral("class")).toString()) != clsid)
        fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' was written for another component.").arg(path));
    const QJsonValue entries = root.value(QStringLiteral("properties"));
    if (!entries.isArray())
        fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' is damaged: it lists no properties.").arg(path));
    PropertyBag bag;
    for (const QJsonValue& e : entries.toArray()) {
        // An array element that is no object becomes an empty one here, so the key check below
        // catches it.
        const QJsonObject o = e.toObject();
        const QString key = o.value(QStringLiteral("key")).toString();
        if (key.isEmpty())
            fail(kInvalidFileFormat, QStringLiteral("The property bag '%1' is damaged: an entry has no key.").arg(path));
        // Goes through write(), so keys in the file that differ only in case end up as one entry
        // with the last value.
        bag.write(key, decode(o, path));
    }
    return bag;
}

} // namespace automation
