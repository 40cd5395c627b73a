#pragma once

#include "platform/ado/Engine.h"
#include "platform/ado/tests/TestSupport.h"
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

using ::errorOf;

// A new SQLite file made by the script, in place of any file at the path.
void makeFreshDatabase(const QString& path, const char* script);

// A small database of every type the layer tells apart.
extern const char* const kSampleScript;

} // namespace odbctest
