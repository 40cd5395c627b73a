#pragma once

#include "platform/core/Variant.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>

namespace spreadsheet::detail {

// What a value becomes in a cell.
enum class CellKind : unsigned char { Blank, Number, Text, Boolean, Date, Time };

struct Cell {
    CellKind kind = CellKind::Blank;
    double number = 0;
    bool flag = false;
    QString text;
    QDateTime date;   // Date and Time; a Time falls on the runtime's day zero
};

// Null, Empty and the empty text are blank; a date before 1900, which a
// sheet cannot hold as a date, is its ISO text; binary data is hexadecimal.
Cell cellOf(const core::Variant& v);

// "2021-03-04T05:06:07" (with milliseconds when there are any).
std::string isoDateTime(const QDateTime& d);

// Shortest text that reads back as the same double.
void appendNumber(std::string& out, double v);

// Text for an XML attribute or element: the five XML escapes, tab, line feed
// and carriage return as character references, and the control characters
// XML cannot hold as _xHHHH_, as the spreadsheet format writes them.
void appendEscaped(std::string& out, const QString& text);

// The text as the sheet writer takes it, in UTF-8: a "_xHHHH_" of its own
// has its underscore escaped, so that it does not read back as the character
// it names, and NUL, which would end the writer's C string, is "_x0000_" as
// in the pivot cache. The writer escapes the other control characters itself.
QByteArray sheetText(const QString& text);

[[noreturn]] void fail(qint64 number, const QString& description);
// A write of the workbook failed: named as the person knows it, never by the
// temporary file behind it, with the system's reason (an errno value; 0 when
// the system gave none).
[[noreturn]] void failWrite(const QString& shownName, int error);

} // namespace spreadsheet::detail
