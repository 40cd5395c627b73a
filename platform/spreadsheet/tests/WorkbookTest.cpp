/*
 * Checks exported workbooks by writing them and reading them back in three independent ways: as a
 * zip of XML parts followed from relationship to relationship, as a recordset through the Excel
 * connection string, and as a document converted by Calc. Each fixture makes a database in a
 * temporary folder, and a query over it gives the rows that are written and later compared.
 * Failures are checked by the text of the error and by what remains in the target folder. The
 * cases that need a full disk run in a forked child, which can hand back nothing but a string.
 */
#include "platform/spreadsheet/Workbook.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <sched.h>
#include <unistd.h>
#include <zip.h>

#include <functional>
#include <map>
#include <optional>

using namespace spreadsheet;

namespace {

// The parts of a package, read whole.
class Parts {
public:
    // Unpacks every entry into memory at once, so the file is closed again before any check runs.
    // A file that is no zip is recorded as a test failure but does not stop the caller: the map
    // stays empty and later lookups find nothing.
    explicit Parts(const QString& path)
    {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!z) {
            ADD_FAILURE() << "not a zip: " << path.toStdString();
            return;
        }
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            // The size in the entry's record is that of the unpacked bytes, so one read into a
            // buffer of this length takes the whole part.
            QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
            m_parts[QString::fromUtf8(st.name)] = bytes;
        }
        zip_close(z);
    }
    bool has(const QString& name) const { return m_parts.count(name) > 0; }
    // A missing part reads as empty bytes, which elements() turns into an empty list. Chains of
    // lookups such as those in readBack therefore end in a failed expectation and not in a crash.
    QByteArray operator[](const QString& name) const
    {
        const auto it = m_parts.find(name);
        return it == m_parts.end() ? QByteArray() : it->second;
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& [name, bytes] : m_parts)
            out << name;
        return out;
    }

private:
    std::map<QString, QByteArray> m_parts;
};

// The elements of a part with the given local name, their attributes by qualified name.
QList<QMap<QString, QString>> elements(const QByteArray& xml, const QString& name)
{
    // Elements are matched without their prefix, but attributes keep theirs, so callers ask for
    // "sheet" and then for "r:id". The result is in document order and takes in matches at any
    // depth.
    QList<QMap<QString, QString>> out;
    if (xml.isEmpty())
        return out;   // a part that is not there
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) {
            QMap<QString, QString> a;
            for (const QXmlStreamAttribute& at : r.attributes())
                a[at.qualifiedName().toString()] = at.value().toString();
            out << a;
        }
    }
    // The loop also ends at the first XML error, so without this check a broken part would pass
    // for one with fewer elements.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// The folder of a part without a trailing slash; empty for a part at the root of the package.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The name of the part that lists another part's relationships: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". The empty name stands for the package itself and gives
// "_rels/.rels".
QString relsOf(const QString& part)
{
    const QString folder = folderOf(part);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/")
        + part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
}

// Turns a relationship's target into a part name without a leading slash, the form in which Parts
// keeps its names. From "xl/worksheets/sheet1.xml", the target "../pivotTables/pivotTable1.xml"
// becomes "xl/pivotTables/pivotTable1.xml"; an absolute "/xl/workbook.xml" becomes
// "xl/workbook.xml" whatever the source.
QString resolve(const QString& from, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target).mid(1);
    const QString folder = folderOf(from);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

// Relationship targets of a part by type (the last segment of the type).
QMultiMap<QString, QString> targets(const Parts& parts, const QString& part)
{
    // A multimap, because one part can have several relationships of the same type: a workbook has
    // one for each of its sheets.
    QMultiMap<QString, QString> out;
    for (const auto& r : elements(parts[relsOf(part)], QStringLiteral("Relationship")))
        out.insert(r["Type"].section(u'/', -1), resolve(part, r["Target"]));
    return out;
}

// One sheet as the workbook part lists it; part is the name of its XML in the package.
struct SheetSeen {
    QString name;
    bool hidden;
    QString part;
};

// One pivot table, put together from three parts: the table itself (name, location), its cache
// definition (source, fields, refreshOnLoad) and the cache records. The attributes stay as the
// text found in the XML, so an absent one is an empty string.
struct PivotSeen {
    QString sheet;
    QString name;
    QString location;
    QString sourceSheet;
    QString sourceRef;
    QStringList fields;
    QString refreshOnLoad;
    // Stays at -1 when the records part or its count is absent, which keeps that apart from a
    // cache with no rows.
    qint64 records = -1;
};

// The sheets are in tab order, and activeTab is an index from 0 into that list with hidden sheets
// counted.
struct WorkbookSeen {
    QList<SheetSeen> sheets;
    int activeTab = 0;
    QList<PivotSeen> pivots;
};

// Reads a package the way a spreadsheet program does: from the package's
// relationships to the workbook, its sheets and their pivot tables. Checks on
// the way that every relationship's target is there with a content type.
WorkbookSeen readBack(const QString& path)
{
    const Parts parts(path);
    WorkbookSeen seen;

    QMap<QString, QString> overrides;
    QMap<QString, QString> defaults;
    // Part names in the content types begin with a slash; it is cut off so that they compare equal
    // to the names from resolve().
    for (const auto& o : elements(parts["[Content_Types].xml"], QStringLiteral("Override")))
        overrides[o["PartName"].mid(1)] = o["ContentType"];
    for (const auto& d : elements(parts["[Content_Types].xml"], QStringLiteral("Default")))
        defaults[d["Extension"].toLower()] = d["ContentType"];
    for (const QString& name : parts.names()) {
        if (!name.endsWith(QLatin1String(".rels")))
            continue;
        // Gets back the part a relationship file belongs to, the reverse of relsOf:
        // "xl/_rels/workbook.xml.rels" loses "_rels/" and the five characters of ".rels" and gives
        // "xl/workbook.xml". For "_rels/.rels" nothing is left, which resolve() takes as the root.
        const QString source = QString(name).remove(QStringLiteral("_rels/")).chopped(5);
        for (const auto& r : elements(parts[name], QStringLiteral("Relationship"))) {
            // An external target lies outside the package, so there is no part to look for.
            if (r.value("TargetMode") == QLatin1String("External"))
                continue;
            const QString target = resolve(source, r["Target"]);
            EXPECT_TRUE(parts.has(target)) << name.toStdString() << " -> " << target.toStdString();
            // A content type may come from an entry for that very part or from one for its
            // extension; either is enough.
            EXPECT_TRUE(overrides.contains(target) || defaults.contains(target.section(u'.', -1).toLower()))
                << "no content type for " << target.toStdString();
        }
    }

    // The workbook is found through the package's own relationships, not under a fixed name, so a
    // wrong root relationship shows up here as a workbook without sheets.
    const QString workbook = targets(parts, QString()).value(QStringLiteral("officeDocument"));
    const QMultiMap<QString, QString> workbookRels = targets(parts, workbook);
    // The workbook names its sheets and pivot caches only by relationship id, so the ids have to
    // be mapped to part names before either can be followed.
    QMap<QString, QString> byId;
    for (const auto& r : elements(parts[relsOf(workbook)], QStringLiteral("Relationship")))
        byId[r["Id"]] = resolve(workbook, r["Target"]);
    // Only the state "hidden" counts as hidden; any other state, or none, reads as visible.
    for (const auto& s : elements(parts[workbook], QStringLiteral("sheet")))
        seen.sheets << SheetSeen{s["name"], s.value("state") == QLatin1String("hidden"), byId[s["r:id"]]};
    for (const auto& v : elements(parts[workbook], QStringLiteral("workbookView")))
        seen.activeTab = v.value("activeTab", "0").toInt();
    // The cacheId is a number shared by the workbook and the pivot table, apart from the
    // relationship ids; this map leads from it to the cache's part.
    QMap<QString, QString> caches;
    for (const auto& c : elements(parts[workbook], QStringLiteral("pivotCache")))
        caches[c["cacheId"]] = byId[c["r:id"]];

    for (const SheetSeen& sheet : seen.sheets) {
        for (const QString& table : targets(parts, sheet.part).values(QStringLiteral("pivotTable"))) {
            PivotSeen p;
            p.sheet = sheet.name;
            const auto def = elements(parts[table], QStringLiteral("pivotTableDefinition")).value(0);
            p.name = def["name"];
            p.location = elements(parts[table], QStringLiteral("location")).value(0)["ref"];
            const QString cache = caches[def["cacheId"]];
            // The cache can be reached by the table's cacheId through the workbook and by the
            // table's own relationship. Both ways must end at the same part.
            EXPECT_EQ(targets(parts, table).value(QStringLiteral("pivotCacheDefinition")), cache);
            const auto source = elements(parts[cache], QStringLiteral("worksheetSource")).value(0);
            p.sourceSheet = source["sheet"];
            p.sourceRef = source["ref"];
            for (const auto& f : elements(parts[cache], QStringLiteral("cacheField")))
                p.fields << f["name"];
            p.refreshOnLoad = elements(parts[cache], QStringLiteral("pivotCacheDefinition")).value(0)["refreshOnLoad"];
            const QString records = targets(parts, cache).value(QStringLiteral("pivotCacheRecords"));
            const auto head = elements(parts[records], QStringLiteral("pivotCacheRecords")).value(0);
            // With no records part the count is -1 while the list of records below has size 0, so
            // its absence fails the next check even when no rows are expected.
            p.records = head.value("count", "-1").toLongLong();
            EXPECT_EQ(elements(parts[records], QStringLiteral("r")).size(), p.records);
            seen.pivots << p;
        }
    }
    return seen;
}

// Opens a static, read-only recordset on a connection of its own. The cursor location is set
// before open because it decides where that open puts its rows.
ado::RecordsetPtr query(const QString& connectionString, const QString& sql)
{
    ado::ConnectionPtr c = ado::Connection::create();
    c->open(connectionString);
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->setCursorLocation(ado::adUseClient);
    rs->open(sql, c, ado::adOpenStatic, ado::adLockReadOnly);
    return rs;
}

QString accessString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(path);
}

// Used here for .xlsx files too, although the driver's name speaks of *.xls; the sheet is then
// queried as a table named [Query Results$].
QString excelString(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=%1").arg(path);
}

// A value as the sheet keeps it: the empty text is an empty cell, every number a double.
QString comparable(const core::Variant& v)
{
    if (!v.hasValue())
        return QStringLiteral("<blank>");
    const QVariant& q = v.qvariant();
    // Both sides of a comparison pass through here, so types that a sheet does not tell apart give
    // the same text: an integer 7 and a double 7 are both "7". Fifteen digits hide what a double
    // cannot keep: 9007199254740993 and its nearest double 9007199254740992 both give
    // 9.00719925474099e+15.
    switch (q.typeId()) {
    case QMetaType::Bool: return q.toBool() ? QStringLiteral("<true>") : QStringLiteral("<false>");
    case QMetaType::QDateTime: return q.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        return QString::number(q.toDouble(), 'g', 15);
    default: {
        const QString s = q.toString();
        return s.isEmpty() ? QStringLiteral("<blank>") : s;
    }
    }
}

// The recordset as text, with the field names as the first row, so that comparing two tables also
// compares names, column order and row count. It has at least that one row even when the recordset
// has none.
QList<QStringList> table(ado::Recordset& rs)
{
    QList<QStringList> out;
    QStringList names;
    for (int c = 0; c < rs.fields().count(); ++c)
        names << rs.fields().item(c).name();
    out << names;
    for (qint64 r = 0; r < rs.visibleRowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < rs.fields().count(); ++c)
            row << comparable(rs.valueAt(r, c));
        out << row;
    }
    return out;
}

// Hidden files are listed too, so a temporary file whose name begins with a dot does not go
// unnoticed after a write.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Gives each test a fresh temporary folder with its own database; the folder and whatever the test
// wrote into it go when the fixture is destroyed.
class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("values.db");
        // Each row has its purpose. Row 1 has XML's special characters, a tab, a line break and
        // 2^53 + 1, the first whole number a double cannot hold; row 2 negative numbers and an
        // empty text; row 3 Null in every field but ID; row 4 a text that looks like the escape of
        // "A" and a character that takes two UTF-16 units.
        makeDatabase(db, R"(
CREATE TABLE Mixed (ID INTEGER, Name VARCHAR(50), Amount REAL, Big BIGINT, Flag BOOLEAN, Placed DATETIME,
                    Day DATE, Note TEXT);
INSERT INTO Mixed VALUES (1, 'Ärger & Söhne <"quoted">', 12.5, 9007199254740993, 1, '2021-03-04 05:06:07',
                          '2021-03-04', 'tab	and
line');
INSERT INTO Mixed VALUES (2, 'Bramble', -3.25, -7, 0, '1999-12-31 23:59:59', '2000-01-01', '');
INSERT INTO Mixed VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO Mixed VALUES (4, '_x0041_ stays as typed', 0.1, 0, 1, '2024-02-29 00:00:00', '2024-02-29', 'Ünïcödé ✓ 𝄞');
)");
    }

    QTemporaryDir dir;
    QString db;
};

TEST_F(WorkbookTest, TheThreeLayoutsReadBackAsWritten)
{
    ado::RecordsetPtr source = query(accessString(db), QStringLiteral("SELECT * FROM Mixed ORDER BY ID"));
    const QList<QStringList> expected = table(*source);
    // Eight fields make columns A to H, and the row of names with the four data rows makes rows 1
    // to 5.
    const QString fields = QStringLiteral("A1:H5");

    struct Case {
        ExportLayout layout;
        QStringList sheets;
        QList<bool> hidden;
        int active;
        QString pivotSheet;
        QString pivotName;
    };
    const Case cases[] = {
        {ExportLayout::DataAndPivot, {"Pivot Report", "Query Results"}, {false, false}, 0, "Pivot Report",
         "QueryBuilder Data"},
        {ExportLayout::Data, {"Query Results"}, {false}, 0, {}, {}},
        {ExportLayout::Pivot, {"Pivot Table", "Query Results"}, {false, true}, 0, "Pivot Table", "Pivot Results"},
    };
    // One open recordset serves all three writes, so a write must take every row wherever the one
    // before it left the recordset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheets.join(u',').toStdString());
        const QString path = privateExportPath();
        EXPECT_EQ(QFileInfo(path).fileName(), "Query Results.xlsx");
        writeWorkbook(path, *source, c.layout);

        struct stat st {};
        // The permissions are read with stat and masked to the nine access bits, so the folder's
        // 0700 and the file's 0600 must match exactly and not merely be included.
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(filesIn(QFileInfo(path).absolutePath()), QStringList{"Query Results.xlsx"});

        const WorkbookSeen seen = readBack(path);
        QStringList names;
        QList<bool> hidden;
        for (const SheetSeen& s : seen.sheets) {
            names << s.name;
            hidden << s.hidden;
        }
        EXPECT_EQ(names, c.sheets);
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(seen.activeTab, c.active);
        if (c.pivotName.isEmpty()) {
            EXPECT_TRUE(seen.pivots.isEmpty());
        } else {
            ASSERT_EQ(seen.pivots.size(), 1);
            const PivotSeen& p = seen.pivots[0];
            EXPECT_EQ(p.sheet, c.pivotSheet);
            EXPECT_EQ(p.name, c.pivotName);
            EXPECT_TRUE(p.location.startsWith(QLatin1String("A1:"))) << p.location.toStdString();
            EXPECT_EQ(p.sourceSheet, "Query Results");
            EXPECT_EQ(p.sourceRef, fields);
            EXPECT_EQ(p.fields, expected[0]);
            EXPECT_EQ(p.refreshOnLoad, "1");
            // Four, not five: the row of field names belongs to the source range but is not a
            // record of the cache.
            EXPECT_EQ(p.records, 4);
        }

        // The rows, read back through our own workbook engine.
        ado::RecordsetPtr back = query(excelString(path), QStringLiteral("SELECT * FROM [Query Results$]"));
        EXPECT_EQ(table(*back), expected);
        // privateExportPath puts its folder outside the fixture's, so the test has to remove it
        // itself.
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
    }
}

TEST_F(WorkbookTest, SampleDatabaseOrdersRoundTrip)
{
    ado::RecordsetPtr source = query(accessString(QStringLiteral(TESSERA_SAMPLE_DB)),
                                     QStringLiteral("SELECT * FROM Orders ORDER BY OrderID"));
    ASSERT_EQ(source->recordCount(), 400);
    const QString path = dir.filePath("orders.xlsx");
    writeWorkbook(path, *source, ExportLayout::DataAndPivot);
    ado::RecordsetPtr back = query(excelString(path), QStringLiteral("SELECT * FROM [Query Results$]"));
    EXPECT_EQ(table(*back), table(*source));
    const WorkbookSeen seen = readBack(path);
    ASSERT_EQ(seen.pivots.size(), 1);
    // Twelve fields end at column L, and 400 orders below the names end at row 401.
    EXPECT_EQ(seen.pivots[0].sourceRef, "A1:L401");
}

TEST_F(WorkbookTest, AnEmptyResultKeepsItsFieldNames)
{
    ado::RecordsetPtr none = query(accessString(db), QStringLiteral("SELECT * FROM Mixed WHERE ID < 0"));
    const QString path = dir.filePath("empty.xlsx");
    writeWorkbook(path, *none, ExportLayout::DataAndPivot);
    const WorkbookSeen seen = readBack(path);
    ASSERT_EQ(seen.pivots.size(), 1);
    // Without rows the source range is the row of names alone, and the cache still has a records
    // part that says 0.
    EXPECT_EQ(seen.pivots[0].sourceRef, "A1:H1");
    EXPECT_EQ(seen.pivots[0].records, 0);
    ado::RecordsetPtr back = query(excelString(path), QStringLiteral("SELECT * FROM [Query Results$]"));
    EXPECT_EQ(table(*back), table(*none));
}

TEST_F(WorkbookTest, CacheFieldsAreNamedOncePerColumn)
{
    ado::RecordsetPtr source = query(accessString(db), QStringLiteral("SELECT ID, ID, Name AS id, Amount AS ID2, '' AS [] FROM Mixed"));
    const QString path = dir.filePath("names.xlsx");
    writeWorkbook(path, *source, ExportLayout::Pivot);
    const WorkbookSeen seen = readBack(path);
    ASSERT_EQ(seen.pivots.size(), 1);
    // Names are made unique without regard to case. The second ID becomes ID2; "id" collides with
    // ID, and "id2" would collide with ID2, so it becomes id3. The real ID2 is taken by then and
    // gets a 2 of its own, ID22. An empty name is replaced by the column's position, Column5.
    EXPECT_EQ(seen.pivots[0].fields, (QStringList{"ID", "ID2", "id3", "ID22", "Column5"}));
}

TEST_F(WorkbookTest, WhatASheetCannotHoldFailsAndLeavesNothing)
{
    const QString folder = dir.filePath("out");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Query Results.xlsx");

    // The longest text a cell holds goes in whole; one character more is refused.
    makeDatabase(db, "CREATE TABLE Long (T TEXT); INSERT INTO Long VALUES (printf('%.*c', 32767, 'x'));");
    ado::RecordsetPtr fits = query(accessString(db), QStringLiteral("SELECT T FROM Long"));
    writeWorkbook(path, *fits, ExportLayout::DataAndPivot);
    ado::RecordsetPtr back = query(excelString(path), QStringLiteral("SELECT T FROM [Query Results$]"));
    EXPECT_EQ(back->field(0).value().toString().size(), 32767);
    // Clears the folder, since the checks below take any file in it for something a failed write
    // left behind.
    QFile::remove(path);

    makeDatabase(db, "UPDATE Long SET T = T || 'y';");
    // The short first column puts the offending text in the second, so the message has to name the
    // right field. Its row is counted from 1 without the names.
    ado::RecordsetPtr tooLong = query(accessString(db), QStringLiteral("SELECT 'ok' AS First, T FROM Long"));
    const core::RuntimeError text = errorOf([&] { writeWorkbook(path, *tooLong, ExportLayout::DataAndPivot); });
    EXPECT_EQ(text.description(),
              "The value of the field 'T' in row 1 has 32,768 characters; a cell holds at most 32,767.");
    EXPECT_EQ(text.source(), "Spreadsheet");
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(u' ').toStdString();

    // The recursion stops at 1,048,576, one row more than fits below the names.
    ado::RecordsetPtr rows = query(accessString(db),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048576) SELECT i FROM n"));
    const core::RuntimeError many = errorOf([&] { writeWorkbook(path, *rows, ExportLayout::Data); });
    EXPECT_EQ(many.description(), "The results have 1,048,576 rows; a sheet holds at most 1,048,575 below the field names.");
    EXPECT_TRUE(filesIn(folder).isEmpty());

    // Built in memory, without a connection, by adding fields before it is opened. It has no rows,
    // so only the number of columns, one over the limit, can be the cause.
    ado::RecordsetPtr wide = ado::Recordset::create();
    for (int c = 0; c < 16385; ++c)
        wide->fields().append(QStringLiteral("F%1").arg(c), ado::adInteger);
    wide->open();
    const core::RuntimeError columns = errorOf([&] { writeWorkbook(path, *wide, ExportLayout::Data); });
    EXPECT_EQ(columns.description(), "The results have 16,385 fields; a sheet holds at most 16,384 columns.");
    EXPECT_TRUE(filesIn(folder).isEmpty());

    const core::RuntimeError missing
        = errorOf([&] { writeWorkbook(dir.filePath("no/such/folder/x.xlsx"), *fits, ExportLayout::Data); });
    EXPECT_TRUE(missing.description().contains("does not exist")) << missing.description().toStdString();

    // Created but never opened, which has to be reported as an error of its own and not as a
    // result without fields.
    ado::RecordsetPtr closed = ado::Recordset::create();
    EXPECT_EQ(errorOf([&] { writeWorkbook(path, *closed, ExportLayout::Data); }).description(), "The results are not open.");
}

// The texts of the cells of a sheet part and of the items of a cache part,
// as they stand in the XML, escapes and all.
QStringList cellTexts(const QByteArray& xml)
{
    // An XML reader resolves entities but knows nothing of the _xHHHH_ escapes of spreadsheets, so
    // these come out as written.
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("t"))
            out << r.readElementText();
    return out;
}

// In a cache a text is an s element with its value in the attribute v, where a sheet has it as the
// content of t.
QStringList cacheTexts(const QByteArray& xml)
{
    QStringList out;
    for (const auto& s : elements(xml, QStringLiteral("s")))
        out << s["v"];
    return out;
}

TEST_F(WorkbookTest, ATextHoldingNulIsWrittenWholeOnEverySheet)
{
    // A NUL inside a text, a text that is nothing but NUL, and a NUL next to typed characters that
    // look like the escape for it.
    makeDatabase(db, "CREATE TABLE Nul (ID INTEGER, T TEXT);"
                     "INSERT INTO Nul VALUES (1, 'ab' || char(0) || 'cd'), (2, char(0)), (3, char(0) || '_x0000_' || char(1));");
    ado::RecordsetPtr source = query(accessString(db), QStringLiteral("SELECT T FROM Nul ORDER BY ID"));
    // Makes sure the NUL came through the database read; were the text cut there, the checks below
    // would say nothing about writing.
    ASSERT_EQ(source->valueAt(0, 0).toString(), QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    const QString path = dir.filePath("nul.xlsx");
    writeWorkbook(path, *source, ExportLayout::DataAndPivot);

    // XML cannot hold these control characters, so each becomes _xHHHH_ with its code. A typed
    // "_x0000_" must not be read back as a NUL, so its first underscore is itself escaped as
    // _x005F_, which makes it _x005F_x0000_.
    const QStringList escaped{"ab_x0000_cd", "_x0000_", "_x0000__x005F_x0000__x0001_"};
    const Parts parts(path);
    const WorkbookSeen seen = readBack(path);
    for (const SheetSeen& sheet : seen.sheets) {
        if (sheet.name == QLatin1String("Query Results")) {
            EXPECT_EQ(cellTexts(parts[sheet.part]), QStringList{"T"} + escaped);
        }
    }
    EXPECT_EQ(cacheTexts(parts["xl/pivotCache/pivotCacheDefinition1.xml"]), escaped);

    ado::RecordsetPtr back = query(excelString(path), QStringLiteral("SELECT T FROM [Query Results$]"));
    EXPECT_EQ(table(*back), table(*source));
}

// Runs f in a child process with a filesystem of `bytes` at folder, in a
// mount namespace of the child's own; what f returns comes back. Nothing when
// this machine lets no such filesystem be made.
std::optional<QString> onSmallFilesystem(const QString& folder, qint64 bytes, const std::function<QString()>& f)
{
    // The pipe is the only way back from the child. Expectations that fail inside f would be
    // recorded in the child's copy of the test program and lost, so f has to put its findings into
    // the string it returns.
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Read before unshare: in a new user namespace without a mapping, these calls no longer
        // give the real ids.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        const auto writeTo = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        // Root needs only a mount namespace. Any other user also takes a user namespace, in which
        // it may mount once its id is mapped to 0.
        if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(2);
        // The order matters: an unprivileged process may write gid_map only after setgroups is
        // denied. "0 1000 1" would map the single id 1000 outside to 0 inside.
        if (uid != 0
            && !(writeTo("/proc/self/setgroups", "deny") && writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
                 && writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
            ::_exit(2);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        // Mounts are made private first, so that the small filesystem does not spread to the rest
        // of the machine. It is seen by the child alone and goes with its namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tessera-test", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(2);
        const QByteArray out = f().toUtf8();
        // A short write ends in exit code 1, which the parent reports as a failure; 2 is kept for
        // a setup that was not possible. _exit skips the exit handlers and buffered output
        // inherited from the parent.
        const bool ok = ::write(fds[1], out.constData(), size_t(out.size())) == out.size();
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[4096];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // and never exit. The end comes only because the parent has closed its own writing side.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return std::nullopt;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return QString::fromUtf8(out);
}

// Adds rows that need real space: 3000 texts of 300 random hexadecimal digits, 900,000 characters
// in all. Such a digit carries four bits, so packing saves at most about half, and one copy still
// takes some 450,000 bytes.
class FullDisk : public WorkbookTest {
protected:
    void SetUp() override
    {
        WorkbookTest::SetUp();
        // Texts that do not shrink much in the package.
        rows = query(accessString(db), QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "SELECT i AS ID, hex(randomblob(150)) AS T FROM n"));
        folder = dir.filePath("out");
        QDir().mkpath(folder);
        path = folder + QStringLiteral("/Query Results.xlsx");
    }
    // The failure's description, and the files left in the folder.
    QString failure(ExportLayout layout)
    {
        // Returns a string and does not assert, since it also runs inside the child of
        // onSmallFilesystem. A write that succeeds gives "written", which matches no expected
        // message.
        try {
            writeWorkbook(path, *rows, layout);
            return QStringLiteral("written");
        } catch (const core::RuntimeError& e) {
            return e.description() + u'|' + filesIn(folder).join(u',');
        }
    }
    void expectNamed(const QString& seen, const QString& reason)
    {
        // Nothing follows the bar at the end, so the comparison also demands that the folder is
        // empty.
        const QString expected
            = QStringLiteral("The workbook '%1' cannot be written: %2.|").arg(QDir::toNativeSeparators(path), reason);
        EXPECT_EQ(seen.toStdString(), expected.toStdString());
    }

    ado::RecordsetPtr rows;
    QString folder;
    QString path;
};

TEST_F(FullDisk, AFileSizeLimitIsNamedWithTheSystemsReason)
{
    // 16 KiB is far less than the packed texts take, while 700 and 900 KiB are more than one copy
    // of them needs at best, so the limit can be met early or late in the writing.
    const struct {
        rlim_t limit;
        ExportLayout layout;
    } cases[] = {
        {16 << 10, ExportLayout::Data},
        {16 << 10, ExportLayout::DataAndPivot},
        {700 << 10, ExportLayout::DataAndPivot},
        {900 << 10, ExportLayout::Pivot},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        QString seen;
        {
            // The inner block ends the life of the limit before the result is compared and before
            // the next round begins.
            FileSizeLimit limit(c.limit);
            seen = failure(c.layout);
        }
        expectNamed(seen, QStringLiteral("File too large"));
    }
}

TEST_F(FullDisk, AFullFilesystemIsNamedWithTheSystemsReason)
{
    for (qint64 size : {qint64(64) << 10, qint64(1200) << 10, qint64(1600) << 10}) {
        SCOPED_TRACE(size);
        // The mount covers the folder only in the child, so the files are counted there, as part
        // of failure(). The rows were queried before the fork.
        const std::optional<QString> seen
            = onSmallFilesystem(folder, size, [&] { return failure(ExportLayout::DataAndPivot); });
        if (!seen)
            GTEST_SKIP() << "no filesystem of a small size can be mounted here";
        expectNamed(*seen, QStringLiteral("No space left on device"));
    }
}

// The documents folder on a filesystem of its own: the workbook is copied
// whole, or, where it does not fit, stays where it was.
TEST_F(WorkbookTest, AWorkbookKeptInDocumentsOnAnotherFilesystem)
{
    ado::RecordsetPtr source = query(accessString(db), QStringLiteral("SELECT * FROM Mixed ORDER BY ID"));
    const QList<QStringList> expected = table(*source);
    const QString home = dir.filePath("home");
    QDir().mkpath(home);
    // The package fits easily into 4 MiB and not into 8 KiB; the two rounds are told apart below
    // by whether the size is over 1 MiB.
    for (const qint64 size : {qint64(4) << 20, qint64(8) << 10}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath("private/Query Results.xlsx");
        QDir().mkpath(dir.filePath("private"));
        writeWorkbook(path, *source, ExportLayout::DataAndPivot);
        const std::optional<QString> seen = onSmallFilesystem(home, size, [&] {
            // Points the documents folder into the small filesystem and away from the settings of
            // whoever runs the tests. The variables change only in the child. Documents is made
            // after the mount, which hides whatever was in home before.
            qputenv("HOME", QFile::encodeName(home));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
            QDir().mkpath(home + QStringLiteral("/Documents"));
            QString out;
            try {
                const QString kept = keepInDocuments(path);
                // Read back inside the child, since the parent cannot see the file on that
                // filesystem.
                ado::RecordsetPtr back = query(excelString(kept), QStringLiteral("SELECT * FROM [Query Results$]"));
                out = kept + (table(*back) == expected ? QStringLiteral(" whole") : QStringLiteral(" damaged"));
            } catch (const core::RuntimeError& e) {
                out = e.description();
            }
            // Three findings joined by bars: the new path with "whole" or "damaged", or else the
            // error; the files in Documents; and whether the workbook is still at its old place. A
            // copy broken off midway would show in the second.
            return out + u'|' + filesIn(home + QStringLiteral("/Documents")).join(u',') + u'|'
                + (QFileInfo::exists(path) ? QStringLiteral("stays") : QStringLiteral("gone"));
        });
        if (!seen)
            GTEST_SKIP() << "no filesystem of a small size can be mounted here";
        const QString target = home + QStringLiteral("/Documents/Query Results.xlsx");
        if (size > (1 << 20))
            EXPECT_EQ(seen->toStdString(), (target + " whole|Query Results.xlsx|gone").toStdString());
        else
            EXPECT_EQ(seen->toStdString(),
                      ("The workbook '" + target + "' cannot be written: No space left on device.||stays").toStdString());
        // After the round that fails the workbook is still there, so it is cleared away here.
        QDir(dir.filePath("private")).removeRecursively();
    }
}

// LibreOffice Calc, run headless with a profile of its own, reads the pivot
// tables from the package and writes them out again as its own data pilots.
TEST_F(WorkbookTest, CalcReadsEachPivotOverTheDataRange)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(soffice.isEmpty()) << "LibreOffice Calc (libreoffice-calc-nogui) is needed; scripts/setup.sh --tests installs it";
    ado::RecordsetPtr rows = query(accessString(db), QStringLiteral("SELECT * FROM Mixed ORDER BY ID"));

    const struct {
        ExportLayout layout;
        const char* name;
        ado::Recordset* source;
        const char* range;
    } cases[] = {
        {ExportLayout::DataAndPivot, "QueryBuilder Data", rows.get(), "'Query Results'.A1:'Query Results'.H5"},
        {ExportLayout::Pivot, "Pivot Results", rows.get(), "'Query Results'.A1:'Query Results'.H5"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // A folder for each case, because both workbooks have the same name and so would their
        // converted files.
        const QString work = dir.filePath(QString::number(++n));
        QDir().mkpath(work);
        const QString path = work + QStringLiteral("/Query Results.xlsx");
        writeWorkbook(path, *c.source, c.layout);

        QProcess calc;
        calc.setProcessChannelMode(QProcess::MergedChannels);
        // The profile lies in the test's folder, so the run neither depends on the user's settings
        // nor joins a Calc that is already open.
        calc.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                             QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("--convert-to"), QStringLiteral("ods"), QStringLiteral("--outdir"), work,
                             path});
        // Waits up to three minutes, as the first start also has to set up the new profile.
        ASSERT_TRUE(calc.waitForFinished(180000)) << "Calc did not finish";
        const QString output = QString::fromLocal8Bit(calc.readAll());
        ASSERT_EQ(calc.exitCode(), 0) << output.toStdString();
        const QString ods = work + QStringLiteral("/Query Results.ods");
        // An exit code of 0 alone does not show that a document was converted, so the file itself
        // is looked for.
        ASSERT_TRUE(QFileInfo::exists(ods)) << output.toStdString();

        // An .ods file is a zip of XML parts as well, so the same readers serve for it; only the
        // attributes need the prefix "table:".
        const Parts parts(ods);
        const QByteArray content = parts["content.xml"];
        const auto pilots = elements(content, QStringLiteral("data-pilot-table"));
        ASSERT_EQ(pilots.size(), 1) << content.left(2000).toStdString();
        EXPECT_EQ(pilots[0]["table:name"], c.name);
        const auto ranges = elements(content, QStringLiteral("source-cell-range"));
        ASSERT_EQ(ranges.size(), 1);
        // The range must cover the names and all four rows on the sheet of the rows, and in the
        // Pivot layout that sheet is hidden.
        EXPECT_EQ(ranges[0]["table:cell-range-address"], c.range);
    }
}

} // namespace
