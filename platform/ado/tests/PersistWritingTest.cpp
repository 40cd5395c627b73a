// A save that cannot finish: the system's reason reaches the caller, and no
// part of the file stands under its name.
#include "TestSupport.h"

#include "platform/ado/Recordset.h"

#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ado;

namespace {

// About 300 kB once saved: more than the file-size limits below.
RecordsetPtr largeRecordset()
{
    RecordsetPtr rs = Recordset::create();
    rs->fields().append("Text", adVarWChar, 200, adFldUnspecified);
    rs->open();
    const QString text(150, u'x');
    for (int i = 0; i < 2000; ++i) {
        rs->addNew();
        rs->setValue("Text", text);
        rs->update();
    }
    return rs;
}

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(PersistWriting, AFailedWriteReportsTheSystemsReasonAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("query.dat");
    const RecordsetPtr rs = largeRecordset();
    const core::RuntimeError e = [&] {
        const FileSizeLimit limit(64 * 1024);   // the write stops part way, as on a disk that fills
        return errorOf([&] { rs->save(file); });
    }();
    EXPECT_EQ(e.number(), err::ProviderError);
    EXPECT_TRUE(e.description().contains("File too large")) << e.description();
    EXPECT_FALSE(e.description().contains("Unknown error")) << e.description();
    EXPECT_EQ(filesIn(dir), QStringList());

    rs->save(file);   // and the name is free for the next save
    const RecordsetPtr back = Recordset::create();
    back->open(file);
    EXPECT_EQ(back->recordCount(), 2000);
}

TEST(PersistWriting, AProcessEndedMidSaveLeavesNoTruncatedFileUnderTheName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("query.dat");
    const RecordsetPtr rs = largeRecordset();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of the limit's signal ends the process at the write.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            rs->save(file);
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_FALSE(QFileInfo::exists(file));

    rs->save(file);
    const RecordsetPtr back = Recordset::create();
    back->open(file);
    EXPECT_EQ(back->recordCount(), 2000);
}

TEST(PersistWriting, ANameAsLongAsTheSystemAllowsIsWritten)
{
    for (const QString& name : {QString(255, u'q'), QString(127, u'\u00e9') + u'q'}) {
        SCOPED_TRACE(name.size());
        QTemporaryDir dir;
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        const QString file = dir.filePath(name);
        largeRecordset()->save(file);
        const RecordsetPtr back = Recordset::create();
        back->open(file);
        EXPECT_EQ(back->recordCount(), 2000);
        EXPECT_EQ(filesIn(dir), QStringList{name});
    }
}

} // namespace
