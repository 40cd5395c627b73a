// A criterion of the Build Query tab: an operator, the values a user typed
// and the column's type become condition text. Whatever the values, the
// condition has the shape its operator asks for (only the values' places
// differ), and a quoted text holds the value exactly. The input: an
// operator, a column type, a provider and a date pattern (one byte each),
// then the first value, a NUL byte and the second.
#include "FuzzSupport.h"

#include "platform/core/Text.h"
#include "querymodel/Criteria.h"

#include <QStringList>

#include <optional>

namespace {

const char* const kOperators[] = {
    "=", "<>", ">", ">=", "<", "<=", "between", "like", "not like", "contains", "does not contain",
    "begins with", "does not begin with", "ends with", "does not end with", "is null", "is not null",
};
// Number, Boolean, date, text and unknown columns.
const qint64 kTypes[] = {3, 5, 6, 17, 20, 11, 7, 133, 135, 129, 200, 202, 203, 0, 72, 205};
const char* const kProviders[] = {"MS Access", "MS Excel", "SQL Server", ""};
const char* const kDateFormats[] = {"mm/dd/yyyy", "dd.mm.yyyy hh:nn:ss", "yyyy-mm-dd", "h \"o'clock\" mm/dd/yyyy"};

struct Literals {
    QString skeleton;        // the condition with every literal as "?"
    QStringList texts;       // the quoted texts, unquoted
};

// Reads a condition as a statement would: quoted texts ('' inside),
// #dates#, numbers (with their sign) and the Booleans are literals.
std::optional<Literals> readCondition(const QString& s)
{
    Literals out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto startsNumber = [&](qsizetype k) {
        if (k < n && (s[k] == u'+' || s[k] == u'-'))
            ++k;
        return k < n && (s[k].isDigit() || (s[k] == u'.' && k + 1 < n && s[k + 1].isDigit()));
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            out.texts.append(text);
            out.skeleton += u'?';
        } else if (c == u'#') {
            const qsizetype close = s.indexOf(u'#', i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 1;
            out.skeleton += u'?';
        } else if (startsNumber(i) && (out.skeleton.isEmpty() || out.skeleton.back() == u' ')) {
            ++i;
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                ++i;
                if (i < n && (s[i] == u'+' || s[i] == u'-'))
                    ++i;
                while (i < n && s[i].isDigit())
                    ++i;
            }
            out.skeleton += u'?';
        } else if (c.isLetter()) {
            const qsizetype start = i;
            while (i < n && c.isLetter() && s[i].isLetter())
                ++i;
            const QString word = s.mid(start, i - start);
            out.skeleton += word == QLatin1String("True") || word == QLatin1String("False") ? QStringLiteral("?") : word;
        } else if (c.isSpace()) {
            // White space separates, whatever it is: "12\n" is the number 12.
            while (i < n && s[i].isSpace())
                ++i;
            out.skeleton += u' ';
        } else {
            out.skeleton += s[i++];
        }
    }
    out.skeleton = out.skeleton.trimmed();
    return out;
}

// Values every column of a kind takes, for the shape an operator gives.
std::pair<QString, QString> plainValues(qint64 type)
{
    switch (type) {
    case 3: case 5: case 6: case 17: case 20:
        return {QStringLiteral("1"), QStringLiteral("2")};
    case 11:
        return {QStringLiteral("True"), QStringLiteral("False")};
    case 7: case 133: case 135:
        return {QStringLiteral("1/2/2003"), QStringLiteral("3/4/2005")};
    default:
        return {QStringLiteral("a"), QStringLiteral("b")};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const QString op = QString::fromLatin1(kOperators[data[0] % std::size(kOperators)]);
    const qint64 type = kTypes[data[1] % std::size(kTypes)];
    const QString provider = QString::fromLatin1(kProviders[data[2] % std::size(kProviders)]);
    const QString dateFormat = QString::fromLatin1(kDateFormats[data[3] % std::size(kDateFormats)]);
    const QList<QByteArray> values = QByteArray(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4)).split('\0');
    const QString value1 = QString::fromUtf8(values.value(0));
    const QString value2 = QString::fromUtf8(values.value(1));

    const querymodel::EncodedCriterion got = querymodel::encodeCriterion(op, value1, value2, type, provider, dateFormat);
    fuzz::require(got.known, "every operator of the list is known");
    if (got.refused()) {
        fuzz::require(got.text.isEmpty(), "a refused value writes nothing", got.text);
        return 0;
    }
    const auto [plain1, plain2] = plainValues(type);
    const querymodel::EncodedCriterion reference =
        querymodel::encodeCriterion(op, plain1, plain2, type, provider, dateFormat);
    fuzz::require(!reference.refused(), "a plain value of the column's kind is taken", reference.text);

    const auto read = readCondition(got.text);
    const auto shape = readCondition(reference.text);
    fuzz::require(read.has_value() && shape.has_value(), "a condition's quotes and dates close", got.text);
    fuzz::require(read->skeleton == shape->skeleton, "a value never changes the shape of the condition",
                  got.text + QStringLiteral("\nshape: ") + shape->skeleton + QStringLiteral("\ngot:   ") + read->skeleton);

    // A pattern is the value as typed, with the operator's wildcards around it.
    if (op.contains(QLatin1String("like")) || op.contains(QLatin1String("contain")) || op.contains(QLatin1String("with"))) {
        const bool before = op.contains(QLatin1String("contain")) || op.contains(QLatin1String("end"));
        const bool after = op.contains(QLatin1String("contain")) || op.contains(QLatin1String("begin"));
        const QString pattern = QString(before ? QStringLiteral("%") : QString()) + core::trim(value1)
            + QString(after ? QStringLiteral("%") : QString());
        fuzz::require(read->texts == QStringList{pattern}, "a pattern holds the value exactly", got.text);
    }
    return 0;
}
