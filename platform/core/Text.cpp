/*
 * Maps 1-based positions onto QString's 0-based ones and rejects bad arguments through one helper
 * that raises error 5, before the text is read. replace cuts off the part before its start with
 * mid and works on that copy, and trim chains the two one-sided trims. No state is kept between
 * calls.
 */
#include "Text.h"

#include "ErrorInfo.h"

namespace core {

namespace {

[[noreturn]] void invalidCall(const char* function)
{
    throw RuntimeError(err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"),
                       QString::fromLatin1(function));
}

Qt::CaseSensitivity sensitivity(CompareMode compare)
{
    return compare == CompareMode::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

} // namespace

int inStr(int start, const QString& text, const QString& find, CompareMode compare)
{
    if (start < 1)
        invalidCall("InStr");
    // An empty find may sit one past the end: in a three-character text start 4 gives 4, while a
    // non-empty find there gives 0.
    if (start > text.size() + (find.isEmpty() ? 1 : 0))
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype at = text.indexOf(find, start - 1, sensitivity(compare));
    return at < 0 ? 0 : int(at) + 1;
}

QString mid(const QString& text, int start, int length)
{
    if (start < 1 || length < -1)
        invalidCall("Mid");
    if (start > text.size())
        return {};
    return length < 0 ? text.mid(start - 1) : text.mid(start - 1, length);
}

QString left(const QString& text, int length)
{
    if (length < 0)
        invalidCall("Left");
    return text.left(length);
}

QString right(const QString& text, int length)
{
    if (length < 0)
        invalidCall("Right");
    return text.right(length);
}

QString lTrim(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    return text.mid(i);
}

QString rTrim(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

QString trim(const QString& text)
{
    return lTrim(rTrim(text));
}

QString uCase(const QString& text)
{
    return text.toUpper();
}

QString lCase(const QString& text)
{
    return text.toLower();
}

QString replace(const QString& text, const QString& find, const QString& with, int start,
                int count, CompareMode compare)
{
    if (start < 1 || count < -1)
        invalidCall("Replace");
    QString rest = mid(text, start);
    // With count -1 an empty find would match at the same place forever, so it has to leave before
    // the loop.
    if (find.isEmpty() || count == 0)
        return rest;
    QString result;
    result.reserve(rest.size());
    qsizetype from = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype at = rest.indexOf(find, from, sensitivity(compare));
        if (at < 0)
            break;
        result += QStringView(rest).mid(from, at - from);
        result += with;
        // The search goes on behind the match in the source, not in the inserted text, so doubling
        // "a" in "aa" ends with "aaaa".
        from = at + find.size();
        ++done;
    }
    result += QStringView(rest).mid(from);
    return result;
}

} // namespace core
