#pragma once

#include <QString>

// The runtime's text functions, as the SQL builders use them. Positions are
// 1-based and lengths count UTF-16 units, as the runtime's texts do. Invalid
// arguments raise RuntimeError 5 (invalid procedure call) where the runtime
// raises it.
namespace core {

// The line break of message texts.
inline const QString vbCrLf = QStringLiteral("\r\n");

enum class CompareMode { Binary, Text };   // Text: letter case ignored

// Position of `find` in `text` at or after `start`, 0 when absent. An empty
// `find` is found at `start` (while start <= len + 1). start < 1 raises 5.
int inStr(int start, const QString& text, const QString& find,
          CompareMode compare = CompareMode::Binary);
inline int inStr(const QString& text, const QString& find,
                 CompareMode compare = CompareMode::Binary)
{
    return inStr(1, text, find, compare);
}

// `length` characters from `start`; the rest of the text when length is
// omitted (-1) or runs past the end. start < 1 or length < -1 raises 5.
QString mid(const QString& text, int start, int length = -1);
QString left(const QString& text, int length);    // length < 0 raises 5
QString right(const QString& text, int length);   // length < 0 raises 5

// Only the blank (U+0020) is removed; tabs and line breaks stay.
QString trim(const QString& text);
QString lTrim(const QString& text);
QString rTrim(const QString& text);

QString uCase(const QString& text);
QString lCase(const QString& text);

// Every occurrence of `find` (up to `count`, -1 for all) replaced, searching
// from `start`. As in the runtime, the result begins at `start`: the
// characters before it are not part of the result. An empty `find` returns
// the text from `start` unchanged.
QString replace(const QString& text, const QString& find, const QString& with, int start = 1,
                int count = -1, CompareMode compare = CompareMode::Binary);

inline int len(const QString& text) { return int(text.size()); }

} // namespace core
