// A save that ends part way, by a kill or a failing call, on real files: the
// query then reads as the old one or as the new one, and what the save left
// goes with the next save, open or delete of the name.
#include "savedqueries/SavedQueryFiles.h"
#include "platform/core/ErrorInfo.h"
#include "savedqueries/tests/TracedChild.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace savedqueries;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

ado::RecordsetPtr table(const QStringList& columns, const QList<QStringList>& rows)
{
    auto rs = ado::Recordset::create();
    for (const QString& c : columns)
        rs->fields().append(c, ado::adVarChar, 255, ado::adFldUnspecified);
    rs->open();
    for (const QStringList& row : rows) {
        rs->addNew();
        for (int c = 0; c < row.size(); ++c)
            rs->setValue(columns[c], row[c]);
        rs->update();
    }
    return rs;
}

// Query A has groups and joins; B has none of them but a calculated field
// and an alias, other criteria and other options, so that a save of B over
// A replaces three files, drops two and makes two.
SaveRequest queryA(const QString& basePath)
{
    SaveRequest r;
    r.basePath = basePath;
    r.recordsets = {{"rsWhere", table({"[Orders].[ShipCountry]"}, {{"= 'France'"}})},
                    {"rsGroupBy", table({"FieldName", "GroupBy"}, {{"[Orders].[Freight]", "SUM([Orders].[Freight])"}})},
                    {"rsJoins", table({"TableFrom", "Join"}, {{"[Orders]", "INNER JOIN"}})}};
    r.queryValues = newQueryValues({{"[Orders]", "[Customers]"}, {}, {}, {"[Orders].[OrderID]"}, {}, {}, 1, "", 0});
    r.connection = {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/a.mdb", 15, 30, "someone", {}};
    return r;
}

SaveRequest queryB(const QString& basePath)
{
    SaveRequest r;
    r.basePath = basePath;
    r.recordsets = {{"rsWhere", table({"[Orders].[ShipCountry]", "[Orders].[Freight]"}, {{"= 'Spain0'", "> 10"}})},
                    {"rsCalcFields", table({"CalcField", "Alias"}, {{"[Orders].[Freight] * 2", "Twice"}})},
                    {"rsAlias", table({"FieldName", "Alias"}, {{"[Orders].[ShipName]", "Ship"}})}};
    r.queryValues = newQueryValues({{"[Orders]"}, {"[Customers]"}, {}, {"[Orders].[Freight]"}, {}, {}, 0, "10", 1});
    r.connection = {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/b.mdb", 20, 40, "another", {}};
    return r;
}

void save(const SaveRequest& request)
{
    const ado::RecordsetPtr main = newMainRecord();
    writeSavedQuery(request, *main);
}

// The query as an open reads it: the main file, then every side file it
// names, each opened as a recordset and told by its bytes.
QStringList readQuery(const QString& mainPath)
{
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QStringLiteral("<unreadable>");
    };
    QStringList out;
    try {
        const ado::RecordsetPtr main = openPersisted(mainPath);
        out << bytes(mainPath);
        for (const SideFile& side : sideFiles()) {
            const QString path = main->value(side.column).toString();
            if (!path.isEmpty()) {
                openPersisted(path);
                out << side.column + QLatin1Char('=') + bytes(path);
            }
        }
    } catch (const core::RuntimeError& e) {
        out << QStringLiteral("cannot be opened: ") + e.description();
    }
    return out;
}

QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir("q");
        // What A and B are when nothing goes wrong, in the folder they are
        // saved to (the main file names its side files by full path).
        save(queryA(base()));
        a = readQuery(mainPath());
        aFiles = filesIn(folder());
        ASSERT_TRUE(deleteSavedQueryFiles(mainPath()).isEmpty());
        save(queryB(base()));
        b = readQuery(mainPath());
        bFiles = filesIn(folder());
        ASSERT_NE(a, b);
        ASSERT_EQ(aFiles.size(), 5);   // main, criteria, values, groups, joins
        ASSERT_EQ(bFiles.size(), 5);   // main, criteria, values, calculated fields, aliases
        ASSERT_NE(aFiles, bFiles);
        startFromA();
    }

    QString folder() const { return dir.filePath("q"); }
    QString base() const { return folder() + "/Sales"; }
    QString mainPath() const { return base() + ".orv"; }

    void startFromA()
    {
        QDir(folder()).removeRecursively();
        QDir().mkdir(folder());
        save(queryA(base()));
        ASSERT_EQ(readQuery(mainPath()), a);
    }

    // A child that saves B over A: 0 when the save says it succeeded.
    std::function<int()> savingB()
    {
        return [this] {
            try {
                save(queryB(base()));
                return 0;
            } catch (const SaveError&) {
                return 1;
            }
        };
    }

    // Saves B over A in a child again and again, stopped before its first,
    // its second... call that changes files and handed over there, until a
    // child gets to the end of the save.
    void eachStopOfTheSave(const std::function<void(TracedChild&)>& stopped)
    {
        for (int step = 1; step < 1000; ++step) {
            SCOPED_TRACE(step);
            startFromA();
            TracedChild child(savingB());
            if (!child.stopBefore(step)) {
                EXPECT_EQ(child.finish(), 0);
                EXPECT_EQ(readQuery(mainPath()), b);
                EXPECT_EQ(filesIn(folder()), bFiles);
                return;
            }
            stopped(child);
        }
        ADD_FAILURE() << "the save never ended";
    }

    QTemporaryDir dir;
    QStringList a, b, aFiles, bFiles;
};

TEST_F(InterruptedSave, AKillBeforeAnyCallOfTheSaveLeavesTheOldQueryOrTheNewOne)
{
    int oldOnes = 0, newOnes = 0;
    eachStopOfTheSave([&](TracedChild& child) {
        child.kill();
        // What the open does first, and then what it reads.
        recoverSavedQuery(mainPath());
        const QStringList now = readQuery(mainPath());
        ASSERT_TRUE(now == a || now == b) << now.join('\n').toStdString();
        (now == a ? oldOnes : newOnes) += 1;
        EXPECT_EQ(filesIn(folder()), now == a ? aFiles : bFiles);
    });
    // Kills in the writing, in the renames and after the journal is gone.
    EXPECT_GT(oldOnes, 20);
    EXPECT_GE(newOnes, 1);
}

TEST_F(InterruptedSave, ASaveThatFailsAtAnyCallSaysSoAndLeavesTheOldQueryAsItWas)
{
    if (!TracedChild::canFailCalls())
        GTEST_SKIP() << "calls cannot be made to fail on this machine";
    int failures = 0, failedRenames = 0;
    eachStopOfTheSave([&](TracedChild& child) {
        const bool renaming = isRename(child.call());
        child.failCall(EIO);
        const int result = child.finish();
        ASSERT_TRUE(result == 0 || result == 1) << result;
        const QStringList now = readQuery(mainPath());
        if (result == 1) {
            // Told as failed: the old query as it was, before any recovery.
            ++failures;
            failedRenames += renaming;
            EXPECT_EQ(now, a);
        } else {
            EXPECT_EQ(now, b);   // a failure after the save was complete
        }
        recoverSavedQuery(mainPath());
        EXPECT_EQ(filesIn(folder()), result == 1 ? aFiles : bFiles);
    });
    EXPECT_GT(failures, 20);
    EXPECT_GE(failedRenames, 10);
}

// A save of the name still running in another process: the open waits for
// it and takes nothing of what it is writing for a leftover.
TEST_F(InterruptedSave, TheNextOpenWaitsForASaveStillWritingElsewhere)
{
    TracedChild child(savingB());
    int renames = 0;
    while (child.next())
        if (isRename(child.call()) && ++renames == 3)
            break;
    ASSERT_EQ(renames, 3);
    const QStringList midway = filesIn(folder());

    std::thread open([&] { recoverSavedQuery(mainPath()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(filesIn(folder()), midway);
    EXPECT_EQ(child.finish(), 0);
    open.join();
    EXPECT_EQ(readQuery(mainPath()), b);
    EXPECT_EQ(filesIn(folder()), bFiles);
}

// What a killed save left: a journal, kept and new files and the data
// layer's temporary of one being written, each gone with the next save,
// open or delete of the name, and nothing of another name.
TEST_F(InterruptedSave, WhatAKilledSaveLeftGoesWithTheNextSaveOpenOrDelete)
{
    struct Case {
        const char* name;
        std::function<void()> next;
        QStringList filesAfter;
    };
    const Case cases[] = {
        {"open", [&] { recoverSavedQuery(mainPath()); }, aFiles},
        {"save", [&] { save(queryB(base())); }, bFiles},
        {"delete", [&] { EXPECT_TRUE(deleteSavedQueryFiles(mainPath()).isEmpty()); }, {}},
    };
    for (const Case& c : cases) {
        for (const bool inRenames : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inRenames ? " after renames" : " while writing"));
            startFromA();
            QFile(folder() + "/.Salesx~n1~").open(QIODevice::WriteOnly);   // another query's
            TracedChild child(savingB());
            int writes = 0, renames = 0;
            while (child.next())
                if (inRenames ? isRename(child.call()) && ++renames == 4
                              : child.call() == SYS_write && ++writes == 3)
                    break;
            child.kill();
            const QStringList left = filesIn(folder());
            EXPECT_GT(left.size(), aFiles.size() + 1) << left.join(' ').toStdString();
            c.next();
            QStringList expected = c.filesAfter;
            expected << ".Salesx~n1~";
            expected.sort();
            EXPECT_EQ(filesIn(folder()), expected);
        }
    }
}

TEST_F(InterruptedSave, TemporariesOfEarlierVersionsGoOnceTheyAreAFewMinutesOld)
{
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-6 * 60);
    struct Leftover {
        const char* name;
        bool old;
        bool goes;
    };
    const Leftover leftovers[] = {
        {".Sales.orv.0badf00d.tmp", true, true},
        {".SalesrsWhere.dat.12345678.tmp", true, true},
        {"..SalesrsQueryValues.dat.12345678.tmp.9abcdef0.part", true, true},
        {".SalesrsJoins.dat.12345678.tmp", false, false},   // maybe an earlier version saving now
        {".Other.orv.0badf00d.tmp", true, false},
        {".Salesx.orv.0badf00d.tmp", true, false},
    };
    for (const Leftover& l : leftovers) {
        QFile f(folder() + '/' + l.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (l.old)
            ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    recoverSavedQuery(mainPath());
    const QStringList now = filesIn(folder());
    for (const Leftover& l : leftovers)
        EXPECT_EQ(now.contains(l.name), !l.goes) << l.name;
    EXPECT_EQ(readQuery(mainPath()), a);
}

// Every working name fits whenever the final names do: a base name as long
// as the longest side file's name allows.
TEST_F(InterruptedSave, TheLongestNameWhoseFilesFitIsSavedOverAndInterrupted)
{
    const QString longBase = folder() + '/' + QString(117, u'\u00e9') + 'a';   // two bytes each, and one
    ASSERT_EQ(QFile::encodeName(QFileInfo(longBase).fileName() + "rsJoinTablesUsed.dat").size(), 255);
    SaveRequest request = queryA(longBase);
    request.recordsets.insert("rsJoinTablesUsed", table({"TableName"}, {{"[Customers]"}}));
    save(request);
    save(request);
    EXPECT_EQ(readQuery(longBase + ".orv").size(), 6);

    TracedChild child([&] {
        try {
            save(queryB(longBase));
            return 0;
        } catch (const SaveError&) {
            return 1;
        }
    });
    int renames = 0;
    while (child.next())
        if (isRename(child.call()) && ++renames == 2)
            break;
    child.kill();
    recoverSavedQuery(longBase + ".orv");
    EXPECT_EQ(readQuery(longBase + ".orv").size(), 6);
    save(queryB(longBase));
    EXPECT_EQ(readQuery(longBase + ".orv").size(), 5);
}

} // namespace
