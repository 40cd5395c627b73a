#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// EXPECT_TEXT compares as EXPECT_EQ does, with Qt's texts turned into
// std::string first so that a failure shows them as text. (A printer for
// QString itself would have to be seen by every test source of a binary.)
template <typename T>
const T& testText(const T& v)
{
    return v;
}
inline std::string testText(const QString& s)
{
    return s.toStdString();
}
inline std::string testText(const char* s)
{
    return s;
}
inline std::vector<std::string> testText(const QStringList& l)
{
    std::vector<std::string> v;
    for (const QString& s : l)
        v.push_back(s.toStdString());
    return v;
}

#define EXPECT_TEXT(a, b) EXPECT_EQ(testText(a), testText(b))
