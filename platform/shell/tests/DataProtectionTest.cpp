/*
 * Checks sealing and unsealing of text under a key file whose path is taken from an environment
 * variable. The fixture points that variable into a temporary directory of its own, so a test
 * starts without a key and its first seal makes one. Failures are told apart by error number: 5
 * for text that does not open, 75 for a key file others may read.
 */
#include "cmake/TestErrors.h"
#include "platform/shell/DataProtection.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using shell::DataProtection;

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { useKey(QStringLiteral("a/secret.key")); }
    // Sets the path only; neither the file nor its folder is made here.
    void useKey(const QString& name)
    {
        keyPath = dir.filePath(name);
        qputenv("TESSERA_SECRET_KEY_FILE", keyPath.toLocal8Bit());
    }
    QTemporaryDir dir;
    QString keyPath;
};

TEST_F(DataProtectionTest, SealsAndOpensForTheSameUserWithAKeyOnlyTheOwnerReads)
{
    // Separators, a space and a non-ASCII letter must survive the round trip.
    const QString secret = QStringLiteral("p;a=s s{w}ö");
    const QString sealed = DataProtection::seal(secret);
    EXPECT_TRUE(DataProtection::isSealed(sealed));
    EXPECT_FALSE(sealed.contains(secret));
    EXPECT_FALSE(sealed.contains(u';'));
    EXPECT_FALSE(sealed.contains(u' '));
    EXPECT_NE(DataProtection::seal(secret), sealed);   // a fresh nonce every time
    EXPECT_EQ(DataProtection::unseal(sealed), secret);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, RefusesTextsItCannotOpen)
{
    const QString sealed = DataProtection::seal(QStringLiteral("secret"));
    EXPECT_EQ(errorNumberOf([&] { DataProtection::unseal(QStringLiteral("secret")); }), 5);
    // Three characters less must be an error, not a shorter secret.
    EXPECT_EQ(errorNumberOf([&] { DataProtection::unseal(sealed.left(sealed.size() - 3)); }), 5);
    useKey(QStringLiteral("other/secret.key"));   // another user's key
    EXPECT_EQ(errorNumberOf([&] { DataProtection::unseal(sealed); }), 5);
}

TEST_F(DataProtectionTest, RefusesAKeyOthersCanRead)
{
    DataProtection::seal(QStringLiteral("make the key"));
    ::chmod(QFile::encodeName(keyPath).constData(), 0644);
    // Sealing refuses the key too, before any text depends on it.
    EXPECT_EQ(errorNumberOf([&] { DataProtection::seal(QStringLiteral("x")); }), 75);
}

} // namespace
