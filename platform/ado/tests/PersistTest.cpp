// Save to and Open from a file: the round trip, and files that are not ours.
#include "TestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace ado;
using core::Variant;

namespace {

class PersistTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A model-like recordset with every kind of cell the system stores.
    RecordsetPtr sample()
    {
        RecordsetPtr rs = Recordset::create();
        rs->fields().append("[Orders].[Amount]", adVarChar, 550, 68);
        rs->fields().append("OutputYes/No", adVarChar, 3, adFldUnspecified);
        rs->fields().append("Visable", adBoolean, 0, adFldUnspecified);
        rs->fields().append("Distinct", adSmallInt, 0, adFldUnspecified);
        rs->fields().append("Ratio", adDouble, 0, adFldIsNullable);
        rs->fields().append("When", adDate, 0, adFldUnspecified);
        rs->fields().append("Memo", adLongVarWChar, 0, adFldIsNullable);
        rs->open();
        rs->addNew();
        rs->setValue("[Orders].[Amount]", "= 5");
        rs->setValue("OutputYes/No", "YES");
        rs->setValue("Visable", true);
        rs->setValue("Distinct", 1);
        rs->setValue("Ratio", 0.1);
        rs->setValue("When", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
        rs->setValue("Memo", QString::fromUtf8("Grüße \xF0\x9F\x98\x80 ; \"quoted\"\r\nline"));
        rs->update();
        rs->addNew();   // unset cells: Null where nullable, the empty value elsewhere
        rs->update();
        rs->addNew();
        rs->setValue("[Orders].[Amount]", QString());
        rs->setValue("Distinct", -32768);
        rs->setValue("Ratio", -1e300);
        rs->update();
        rs->addNew();
        rs->setValue("[Orders].[Amount]", "deleted before the save");
        rs->deleteCurrent();
        return rs;
    }

    QTemporaryDir dir;
};

std::vector<std::vector<Variant>> cells(const RecordsetPtr& rs)
{
    std::vector<std::vector<Variant>> out;
    if (rs->recordCount() == 0)
        return out;
    rs->moveFirst();
    while (!rs->eof()) {
        std::vector<Variant> row;
        for (int i = 0; i < rs->fields().count(); ++i)
            row.push_back(rs->field(i).value());
        out.push_back(row);
        rs->moveNext();
    }
    return out;
}

} // namespace

TEST_F(PersistTest, RoundTripKeepsColumnsRowsAndNull)
{
    RecordsetPtr rs = sample();
    const QString file = dir.filePath("QueryrsWhere.dat");
    rs->save(file, adPersistADTG);
    EXPECT_EQ(rs->recordCount(), 3);   // saving changes nothing

    RecordsetPtr back = Recordset::create();
    back->open(file, nullptr, adOpenUnspecified, adLockUnspecified, adCmdUnspecified);
    ASSERT_EQ(back->fields().count(), rs->fields().count());
    for (int i = 0; i < rs->fields().count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back->field(i).name(), rs->field(i).name());
        EXPECT_EQ(back->field(i).type(), rs->field(i).type());
        EXPECT_EQ(back->field(i).definedSize(), rs->field(i).definedSize());
        EXPECT_EQ(back->field(i).attributes(), rs->field(i).attributes());
    }
    const auto want = cells(rs);
    const auto got = cells(back);
    ASSERT_EQ(got.size(), 3u);
    for (size_t r = 0; r < want.size(); ++r)
        for (size_t c = 0; c < want[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(got[r][c].kind(), want[r][c].kind());
            EXPECT_EQ(got[r][c].toString(), want[r][c].toString());
        }
    back->moveFirst();
    back->move(1);
    EXPECT_TRUE(back->value("[Orders].[Amount]").isNull());
    EXPECT_EQ(back->value("OutputYes/No").toString(), "");
    EXPECT_TRUE(back->value("OutputYes/No").hasValue());
    back->moveNext();
    EXPECT_TRUE(back->value("[Orders].[Amount]").hasValue());   // the empty text, not Null
    EXPECT_EQ(back->value("Distinct").toLongLong(), -32768);

    // The reopened recordset is an ordinary updatable one with the same rules.
    back->addNew();
    EXPECT_TRUE(back->value("[Orders].[Amount]").isNull());
    EXPECT_EQ(back->value("OutputYes/No").toString(), "");
    EXPECT_EQ(errorOf([&] { back->setValue("OutputYes/No", "NOPE"); }).number(), err::MultipleStepErrors);
    EXPECT_EQ(back->recordCount(), 4);
    // Opening over an open recordset is refused; closed, it takes the file's columns.
    EXPECT_EQ(errorOf([&] { back->open(file); }).number(), err::ObjectOpen);
    RecordsetPtr other = Recordset::create();
    other->fields().append("Unrelated", adInteger);
    other->open(file);
    EXPECT_EQ(other->fields().count(), 7);
}

TEST_F(PersistTest, AStatementResultWithRepeatedNamesReadsBack)
{
    makeDatabase(dir.filePath("db.sqlite"), "CREATE TABLE A (Id INTEGER, Name TEXT); INSERT INTO A VALUES (1, 'x');");
    ConnectionPtr c = Connection::create();
    c->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.filePath("db.sqlite"));
    RecordsetPtr rs = Recordset::create();
    rs->open("SELECT a.Id, b.Id, a.Name FROM A a, A b", c, adOpenStatic, adLockReadOnly);
    const QString file = dir.filePath("results.dat");
    rs->save(file);
    RecordsetPtr back = Recordset::create();
    back->open(file);
    ASSERT_EQ(back->fields().count(), 3);
    EXPECT_EQ(back->field(1).name(), "Id");
    EXPECT_EQ(back->field(0).type(), adInteger);
    EXPECT_EQ(back->value("Name").toString(), "x");
    EXPECT_EQ(back->lockType(), adLockBatchOptimistic);
}

TEST_F(PersistTest, EmptyRecordsetAndSaveRules)
{
    RecordsetPtr rs = Recordset::create();
    const QString file = dir.filePath("empty.dat");
    EXPECT_EQ(errorOf([&] { rs->save(file); }).number(), err::ObjectClosed);
    rs->fields().append("A", adVarChar, 10);
    rs->open();
    rs->save(file);
    RecordsetPtr back = Recordset::create();
    back->open(file);
    EXPECT_EQ(back->recordCount(), 0);
    EXPECT_TRUE(back->eof());

    // Save never overwrites: the caller deletes an old file first.
    const QByteArray before = fileBytes(file);
    rs->addNew();
    const core::RuntimeError e = errorOf([&] { rs->save(file); });
    EXPECT_EQ(e.number(), err::FileExists);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(errorOf([&] { rs->save(dir.filePath("no/such/folder.dat")); }).number(), err::ProviderError);
}

TEST_F(PersistTest, FilesThatAreNotRecordsetsFailWith3709)
{
    const QString good = dir.filePath("good.dat");
    sample()->save(good);
    const QByteArray bytes = fileBytes(good);
    ASSERT_GT(bytes.size(), 40);

    QList<QPair<QString, QByteArray>> files;
    files.append({"empty", QByteArray()});
    files.append({"text", QByteArray("FieldName,GroupBy\r\nx,y\r\n")});
    files.append({"sqlite", QByteArray("SQLite format 3\0", 16) + QByteArray(2000, '\0')});
    QByteArray flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    files.append({"flipped", flipped});
    QByteArray newer = bytes;
    newer[8] = 9;
    files.append({"newer", newer});
    files.append({"longer", bytes + "x"});
    // Every truncation of a good file.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        files.append({QStringLiteral("cut%1").arg(n), bytes.left(n)});

    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name + ".dat");
        writeBytes(file, content);
        RecordsetPtr rs = Recordset::create();
        const core::RuntimeError e = errorOf([&] { rs->open(file, nullptr, adOpenUnspecified, adLockUnspecified, -1); });
        EXPECT_EQ(e.number(), err::ConnectionUnusable);
        EXPECT_EQ(e.source(), "ADODB.Recordset");
        EXPECT_TRUE(e.description().contains(file));
        EXPECT_EQ(rs->state(), adStateClosed);
        EXPECT_EQ(fileBytes(file), content);
    }
    const QString missing = dir.filePath("gone.dat");
    const core::RuntimeError e = errorOf([&] { Recordset::create()->open(missing); });
    EXPECT_EQ(e.number(), err::ConnectionUnusable);
    EXPECT_FALSE(QFileInfo::exists(missing));
}
