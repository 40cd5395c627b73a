#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt's texts (left alone, gtest prints a
// QString as a list of raw bytes).
namespace testing::internal {
template <>
class UniversalPrinter<QString> {
public:
    static void Print(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
};
template <>
class UniversalPrinter<QStringList> {
public:
    static void Print(const QStringList& l, std::ostream* os)
    {
        *os << "{ ";
        for (const QString& s : l)
            *os << '"' << s.toStdString() << "\" ";
        *os << '}';
    }
};
} // namespace testing::internal
