#pragma once

#include "platform/ado/Engine.h"
#include "platform/ado/tests/TestSupport.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/Variant.h"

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

// Whether a cell read through the driver holds what the embedded engine reads.
// The driver hands a real out as SQLite's text of fifteen digits: a double is
// compared at those.
inline bool sameValue(const core::Variant& a, const core::Variant& b)
{
    if (a.qvariant().userType() == QMetaType::Double && b.qvariant().userType() == QMetaType::Double)
        return QString::number(a.qvariant().toDouble(), 'g', 15) == QString::number(b.qvariant().toDouble(), 'g', 15);
    return a.qvariant() == b.qvariant();
}

} // namespace odbctest
