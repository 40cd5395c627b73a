#pragma once

#include "platform/ado/Engine.h"
#include "platform/core/ErrorInfo.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace odbctest {

// The driver manager reads its configuration once, at the first call, so the
// private odbcinst.ini must be in place before any test touches ODBC.
class OdbcSetup : public ::testing::Environment {
public:
    void SetUp() override;
    static QString dir();
};

// The error a call raises; a failure of the test when it raises none.
template <class F>
core::RuntimeError errorOf(F&& f)
{
    try {
        f();
    } catch (const core::RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "the call raised no error";
    return core::RuntimeError(0, QString());
}

void makeDatabase(const QString& path, const char* script);

// A small database of every type the layer tells apart.
extern const char* const kSampleScript;

} // namespace odbctest

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}
