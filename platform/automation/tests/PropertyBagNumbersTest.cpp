// Whole numbers in a bag file: taken only when they fit their type, however
// large the number the file holds.
#include "cmake/TestErrors.h"
#include "platform/automation/PropertyBag.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes a small bag file for each case, loads it through PropertyBag and compares what comes
// back. The table holds both ends of each type's range, the numbers one step beyond them,
// fractions and huge exponents. A case with an expected value must load and read back as that
// value; the others must make the load itself fail with error 321.
TEST(PropertyBag, TakesWholeNumbersOnlyWithinTheirRange)
{
    const QUuid cls{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c005}"};
    QTemporaryDir dir;
    struct Case {
        const char* type;
        const char* number;
        QVariant expected;   // invalid: the file is refused
    } cases[] = {
        {"int32", "2147483647", QVariant(qint32(2147483647))},
        {"int32", "-2147483648", QVariant(qint32(-2147483647 - 1))},
        {"int32", "-0", QVariant(qint32(0))},
        {"int32", "2147483648", {}},
        {"int32", "-2147483649", {}},
        {"int32", "8.43e+99", {}},
        {"int32", "-1e308", {}},
        {"int32", "1.5", {}},
        {"uint32", "4294967295", QVariant(quint32(4294967295u))},
        {"uint32", "0", QVariant(quint32(0))},
        {"uint32", "4294967296", {}},
        {"uint32", "-1", {}},
        {"uint32", "8.43e+99", {}},
        {"uint32", "0.5", {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("bag.json"));
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The number goes in unquoted, so the loader meets a JSON number spelled as in the table,
        // such as -0 or 8.43e+99.
        file.write(QStringLiteral(R"({"format": "tessera-property-bag", "version": 1, "class": "%1",
                                     "properties": [{"key": "N", "type": "%2", "value": %3}]})")
                       .arg(cls.toString(), QLatin1String(c.type), QLatin1String(c.number))
                       .toUtf8());
        // Closing writes out what QFile still buffers; without it the load by path could find an
        // empty file.
        file.close();
        const QString what = QStringLiteral("%1 %2").arg(QLatin1String(c.type), QLatin1String(c.number));
        if (!c.expected.isValid()) {
            EXPECT_EQ(errorNumberOf([&] { automation::PropertyBag::loadFromFile(path, cls); }), 321)
                << what.toStdString();
            continue;
        }
        const QVariant read = automation::PropertyBag::loadFromFile(path, cls).read(QStringLiteral("N"));
        // QVariant compares numbers across types, so a quint32 0 would equal a qint32 0; the type
        // needs a check of its own.
        EXPECT_EQ(read.metaType(), c.expected.metaType()) << what.toStdString();
        EXPECT_EQ(read, c.expected) << what.toStdString();
    }
}

} // namespace
