/*
 * Drives the control as a late-bound host does and checks how its properties start, change, pass
 * through property bags and files, and reach the shared settings in kel(). A property test first
 * gives the control its state with initNew or load, then reads and sets members by name through
 * ctl, and often saves and loads the result into a second control from another(). Passwords in the
 * connection string are sealed with a key file named by an environment variable, so the order of
 * useKey, load and save decides what can be read. The last suites check the class's identifiers
 * and the library's entry point.
 */
#include "TestHost.h"

#include "control/KelGlobalDeclarations.h"
#include "control/TesseraIdentifiers.h"
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include "platform/automation/PropertyBag.h"
#include "platform/shell/DataProtection.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <QLibrary>
#include <QMetaClassInfo>

namespace {

using automation::PropertyBag;

// One property, by the name a host uses, and the value it should read back as.
struct Expected {
    const char* property;
    QVariant value;
};

// The initial values, in the order of the property table.
QList<Expected> initialValues()
{
    // Holds 25 of the 27 stored properties. The icon and the font are objects, so the tests that
    // use this list check them separately. A new instance and an empty bag must both give these
    // values, so a changed default has to be changed here once for both.
    return {
        {"OrvConnectionString", QString()},
        {"OrvCommandType", QString()},
        {"OrvCommandTimeout", qint32(60)},
        {"OrvTableString", QString()},
        {"ConnectionTimeout", qint32(60)},
        {"OrvLabelBackColor", quint32(0x808080)},
        {"OrvLabelForeColor", quint32(0x80000005)},
        {"OrvAllowTableSelection", true},
        {"OrvAllowJoinCreation", true},
        {"OrvAllowFieldSelection", true},
        {"OrvShowQueryResults", true},
        {"OrvAllowValueSearch", true},
        {"OrvCreateQueryRecordset", true},
        {"OrvRunTimeControlCaption", QStringLiteral("BrennicDevelopment Tessera V1.2")},
        {"OrvAllowGroupByOption", true},
        {"OrvAllowOrderByOption", true},
        {"OrvAllowCalcFieldOption", true},
        {"OrvAllowAndOrOverride", false},
        {"OrvAllowExcelExport", true},
        {"OrvAllowSaveDeleteQuery", true},
        {"OrvAllowSQLReset", true},
        {"OrvAllowCreateView", false},
        {"OrvModalForm", false},
        {"OrvDateFormat", QStringLiteral("mm/dd/yyyy h:mm:ss am/pm")},
        {"OrvDisableDefaultExportToExcel", false},
    };
}

class TesseraProperties : public TestHost {
protected:
    void SetUp() override
    {
        TestHost::SetUp();
        // kel() outlives a single test. Without the reset, a settings copy made by an earlier load
        // would still be there when a test checks that initNew makes none.
        resetKel();
    }
    // The user's data-protection key, a file under the test's folder.
    void useKey(const QString& name) { qputenv("TESSERA_SECRET_KEY_FILE", dir.filePath(name).toLocal8Bit()); }
    // Reads the stored entry straight from the file, with no control in between. A sealed password
    // therefore comes back in its sealed form, which is what the password tests compare.
    static QVariant bagEntry(const QString& path, const char* key)
    {
        return PropertyBag::loadFromFile(path, tessera::kClassId).read(QLatin1String(key));
    }
    void expectValues(const QList<Expected>& expected)
    {
        for (const Expected& e : expected) {
            // The checks in this loop do not stop at the first mismatch, so one run reports each
            // property that is wrong.
            const QVariant v = ctl.get(QLatin1String(e.property));
            EXPECT_EQ(v, e.value) << e.property << " is " << v.toString().toStdString();
        }
    }
    QVariant get(const char* name) { return ctl.get(QLatin1String(name)); }
};

TEST_F(TesseraProperties, ANewInstanceTakesTheInitialValuesWithoutReportingChanges)
{
    container->initNew();
    expectValues(initialValues());
    // A new instance has a picture object that is empty, while a loaded bag without an icon entry
    // leaves no object at all. Callers must be ready for both.
    const auto icon = get("OrvRunTimeControlIcon").value<automation::PicturePtr>();
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isEmpty());
    const auto font = get("OrvLabelFont").value<automation::FontPtr>();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), QStringLiteral("DejaVu Sans"));   // the ambient font
    EXPECT_TRUE(container->changedProperties().isEmpty());
    EXPECT_TRUE(sink.events.isEmpty());
    // No settings copy is made for a new instance.
    EXPECT_TRUE(kel().sDateFormat.isEmpty());
}

TEST_F(TesseraProperties, AnEmptyBagGivesEveryDefaultButNoIcon)
{
    // An entry that is absent gives the property its default. That differs from an entry that is
    // present but does not convert, which leaves the type's empty value.
    container->load(PropertyBag());
    expectValues(initialValues());
    EXPECT_FALSE(get("OrvRunTimeControlIcon").value<automation::PicturePtr>());
    EXPECT_TRUE(get("OrvLabelFont").value<automation::FontPtr>());
    EXPECT_TRUE(container->changedProperties().isEmpty());
}

TEST_F(TesseraProperties, MembersAnswerByDispatchIdentifierToo)
{
    container->initNew();
    QVariantList none;
    // Both timeouts start at 60, so the value shows that a get by number works but not which of
    // the two it reached.
    EXPECT_EQ(ctl.invoke(automation::DispId(0x68030018), automation::InvokeKind::PropertyGet, none).toInt(), 60);
    QVariantList put{false};
    // The change list below shows which member this number reaches: OrvAllowTableSelection.
    // Setting it to False also turns OrvAllowJoinCreation off, and the two are reported in that
    // order.
    ctl.invoke(automation::DispId(0x68030015), automation::InvokeKind::PropertyPut, put);
    EXPECT_FALSE(get("OrvAllowJoinCreation").toBool());
    // COM reserves fixed negative identifiers for standard control members, and hosts look for the
    // about box under this one.
    EXPECT_EQ(ctl.idOfName(QStringLiteral("ShowAboutBox")), -552);
    EXPECT_EQ(ctl.nameOfId(automation::DispId(0x6803002d)), QStringLiteral("OrvDisableDefaultExportToExcel"));
    EXPECT_EQ(container->changedProperties(),
              (QStringList{QStringLiteral("OrvAllowTableSelection"), QStringLiteral("OrvAllowJoinCreation")}));
}

TEST_F(TesseraProperties, FlagsReadFromTheBagAsTheRuntimeConvertsThem)
{
    // Nonzero numbers count as True, -1 as well as 1, and so does the text "True". What cannot be
    // converted, such as other text or an object, ends as False.
    struct Case {
        QVariant stored;
        bool reads;
    } cases[] = {
        {qint32(1), true},
        {qint32(-1), true},
        {true, true},
        {QStringLiteral("True"), true},
        {qint32(0), false},
        {false, false},
        {QStringLiteral("not a flag"), false},   // skipped: the property keeps its empty value
        {QVariant::fromValue(automation::Font::create()), false},
    };
    for (const Case& c : cases) {
        // Each case loads a control of its own, so no value can linger from the case before.
        auto other = another();
        PropertyBag bag;
        // The two flags have opposite defaults, True for OrvAllowFieldSelection and False for
        // OrvModalForm. Reading both shows that the result comes from the entry: "not a flag"
        // gives False for both, so the True default was not put in.
        bag.write(QStringLiteral("OrvAllowFieldSelection"), c.stored);
        bag.write(QStringLiteral("OrvModalForm"), c.stored);
        other->load(bag);
        EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvAllowFieldSelection")).toBool(), c.reads)
            << c.stored.toString().toStdString();
        EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvModalForm")).toBool(), c.reads)
            << c.stored.toString().toStdString();
    }
}

TEST_F(TesseraProperties, OtherEntriesConvertOrAreSkipped)
{
    // A text that holds a number converts, so "30" reads as 30, but "thirty" leaves 0 and not the
    // default of 60. The value 1 << 40 is 1099511627776, far above the 32-bit limit of 2147483647,
    // and is skipped too. A signed colour keeps its bits: -2147483643 + 4294967296 = 2147483653,
    // which is 0x80000005.
    struct Case {
        const char* key;
        QVariant stored;
        QVariant reads;
    } cases[] = {
        {"OrvCommandTimeout", QStringLiteral("30"), qint32(30)},
        {"OrvCommandTimeout", QStringLiteral("thirty"), qint32(0)},       // skipped: no initial value first
        {"ConnectionTimeout", qint64(1) << 40, qint32(0)},                 // does not fit 32 bits
        {"OrvLabelBackColor", qint32(-2147483643), quint32(0x80000005)},   // a colour given signed
        {"OrvLabelForeColor", QStringLiteral("red"), quint32(0)},
        {"OrvRunTimeControlCaption", qint32(7), QStringLiteral("7")},
        {"OrvDateFormat", true, QStringLiteral("True")},
        {"OrvCommandType", QVariant::fromValue(automation::Font::create()), QString()},
    };
    for (const Case& c : cases) {
        auto other = another();
        PropertyBag bag;
        bag.write(QLatin1String(c.key), c.stored);
        other->load(bag);
        EXPECT_EQ(other->dispatch().get(QLatin1String(c.key)), c.reads) << c.key;
    }
    // An icon entry that is no picture leaves no object.
    PropertyBag bag;
    // A text is not taken as a path to load a picture from; the property ends as null, just as
    // when the entry is absent.
    bag.write(QStringLiteral("OrvRunTimeControlIcon"), QStringLiteral("icon.png"));
    container->load(bag);
    EXPECT_FALSE(get("OrvRunTimeControlIcon").value<automation::PicturePtr>());
}

TEST_F(TesseraProperties, WritesEveryEntryWithItsTypeAndTheFlagsAsBooleans)
{
    container->initNew();
    const PropertyBag bag = container->save();
    const QStringList keys{
        "OrvConnectionString", "OrvCommandType", "OrvCommandTimeout", "OrvTableString", "ConnectionTimeout",
        "OrvLabelBackColor", "OrvLabelForeColor", "OrvAllowTableSelection", "OrvAllowJoinCreation",
        "OrvAllowFieldSelection", "OrvShowQueryResults", "OrvAllowValueSearch", "OrvCreateQueryRecordset",
        "OrvRunTimeControlIcon", "OrvRunTimeControlCaption", "OrvLabelFont", "OrvAllowGroupByOption",
        "OrvAllowOrderByOption", "OrvAllowCalcFieldOption", "OrvAllowAndOrOverride", "OrvAllowExcelExport",
        "OrvAllowSaveDeleteQuery", "OrvAllowSQLReset", "OrvAllowCreateView", "OrvModalForm", "OrvDateFormat",
        "OrvDisableDefaultExportToExcel"};
    // List comparison covers the order as well, so a new property has to be added to this list at
    // the place where the control writes it.
    EXPECT_EQ(bag.keys(), keys);
    EXPECT_EQ(bag.read(QStringLiteral("OrvAllowTableSelection")), QVariant(true));
    EXPECT_EQ(bag.read(QStringLiteral("OrvModalForm")), QVariant(false));
    EXPECT_EQ(bag.read(QStringLiteral("OrvCommandTimeout")), QVariant(qint32(60)));
    EXPECT_EQ(bag.read(QStringLiteral("OrvLabelForeColor")), QVariant(quint32(0x80000005)));
    EXPECT_EQ(bag.read(QStringLiteral("OrvDateFormat")), QVariant(QStringLiteral("mm/dd/yyyy h:mm:ss am/pm")));
    // Compares the pointers: a bag in memory holds the control's own font object, not a copy of
    // it.
    EXPECT_EQ(bag.read(QStringLiteral("OrvLabelFont")).value<automation::FontPtr>(),
              get("OrvLabelFont").value<automation::FontPtr>());
}

TEST_F(TesseraProperties, AStoredBagComesBackWholeFromTheContainersFile)
{
    container->initNew();
    ctl.put(QStringLiteral("OrvTableString"), QStringLiteral(";[T1];[T2]"));
    ctl.put(QStringLiteral("OrvCommandTimeout"), 12);
    // This put also turns OrvShowQueryResults off through the coupling. That is why the loaded
    // control below reads False for a property this test never sets, while the untouched
    // OrvAllowSQLReset stays True.
    ctl.put(QStringLiteral("OrvCreateQueryRecordset"), false);
    ctl.put(QStringLiteral("OrvLabelBackColor"), quint32(0xFF));
    ctl.put(QStringLiteral("OrvRunTimeControlCaption"), QStringLiteral("Query"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // An object property is set by reference with putRef; plain values go through put.
    ctl.putRef(QStringLiteral("OrvRunTimeControlIcon"), QVariant::fromValue(automation::Picture::create(image)));
    const QString path = dir.filePath(QStringLiteral("host-window.bag"));
    container->saveFile(path);

    auto other = another();
    other->loadFile(path);
    automation::Dispatch d = other->dispatch();
    EXPECT_EQ(d.get(QStringLiteral("OrvTableString")).toString(), QStringLiteral(";[T1];[T2]"));
    EXPECT_EQ(d.get(QStringLiteral("OrvCommandTimeout")).toInt(), 12);
    EXPECT_FALSE(d.get(QStringLiteral("OrvCreateQueryRecordset")).toBool());
    EXPECT_FALSE(d.get(QStringLiteral("OrvShowQueryResults")).toBool());
    EXPECT_TRUE(d.get(QStringLiteral("OrvAllowSQLReset")).toBool());
    EXPECT_EQ(d.get(QStringLiteral("OrvLabelBackColor")).toUInt(), 0xFFu);
    EXPECT_EQ(d.get(QStringLiteral("OrvRunTimeControlCaption")).toString(), QStringLiteral("Query"));
    EXPECT_EQ(d.get(QStringLiteral("OrvRunTimeControlIcon")).value<automation::PicturePtr>()->image().size(),
              QSize(4, 4));
}

TEST_F(TesseraProperties, ABagFileThatIsDamagedOrForAnotherClassIsRefusedAndChangesNothing)
{
    container->initNew();
    const QString path = dir.filePath(QStringLiteral("host-window.bag"));
    container->saveFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();

    auto other = another();
    other->initNew();
    // The file on disk holds 60 for this property. The 5 therefore shows up any load that applies
    // part of the file, or falls back to defaults, before it refuses.
    other->dispatch().put(QStringLiteral("OrvCommandTimeout"), 5);
    // The first case cuts 40 bytes off the end. The second swaps part of the class identifier; if
    // that identifier ever changes, the text searched for must change with it, or the file stays
    // valid and loads. The copy is needed because replace works in place and text is const.
    const std::pair<const char*, QByteArray> cases[] = {
        {"damaged", text.left(text.size() - 40)},
        {"another class", QByteArray(text).replace("8ca1f664", "00000000")},
    };
    for (const auto& [name, content] : cases) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        // Both kinds of refusal raise the same error number, so a host cannot tell them apart by
        // the number alone.
        EXPECT_EQ(errorOf([&] { other->loadFile(path); }), 321) << name;
        EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvCommandTimeout")).toInt(), 5) << name;
    }
}

TEST_F(TesseraProperties, TheAndOrOverrideIsKeptButNeverShown)
{
    container->initNew();
    ctl.put(QStringLiteral("OrvAllowAndOrOverride"), true);
    // The getter answers False after a put and after a load alike, and the put reports no change.
    // The stored value comes to light only in a saved bag, so a test of it has to go through save.
    EXPECT_FALSE(get("OrvAllowAndOrOverride").toBool());
    EXPECT_TRUE(container->changedProperties().isEmpty());

    PropertyBag bag;
    bag.write(QStringLiteral("OrvAllowAndOrOverride"), true);
    container->load(bag);
    EXPECT_FALSE(get("OrvAllowAndOrOverride").toBool());
    EXPECT_EQ(container->save().read(QStringLiteral("OrvAllowAndOrOverride")), QVariant(true));
}

TEST_F(TesseraProperties, CoupledSettersAndTheirNotifications)
{
    // Each leader switches its follower off with it, but never on again.
    struct Case {
        const char* leader;
        const char* follower;
    } pairs[] = {
        {"OrvAllowTableSelection", "OrvAllowJoinCreation"},
        {"OrvCreateQueryRecordset", "OrvShowQueryResults"},
    };
    for (const Case& c : pairs) {
        const QString leader = QLatin1String(c.leader);
        const QString follower = QLatin1String(c.follower);
        // Starting afresh puts both properties of the pair back to True, the state the steps below
        // depend on.
        container->initNew();
        container->clearChangedProperties();

        // One put gives two reports, the leader first: for the first pair, OrvAllowTableSelection
        // and then OrvAllowJoinCreation.
        ctl.put(leader, false);
        EXPECT_FALSE(ctl.get(follower).toBool()) << c.follower;
        EXPECT_EQ(container->changedProperties(), (QStringList{leader, follower}));

        container->clearChangedProperties();
        // The refused put raises no error and reports no change, so a host finds out only by
        // reading the value back.
        ctl.put(follower, true);   // ignored while the leader is False
        EXPECT_FALSE(ctl.get(follower).toBool());
        EXPECT_TRUE(container->changedProperties().isEmpty());

        // To switch both on, a host must therefore set the leader first and the follower after it;
        // the other order loses the follower.
        ctl.put(leader, true);     // does not bring the follower back
        EXPECT_FALSE(ctl.get(follower).toBool());
        EXPECT_EQ(container->changedProperties(), QStringList{leader});

        container->clearChangedProperties();
        ctl.put(follower, true);
        EXPECT_TRUE(ctl.get(follower).toBool());
        EXPECT_EQ(container->changedProperties(), QStringList{follower});

        container->clearChangedProperties();
        // Setting a value that is already there is still reported, so the list records puts that
        // were stored and not only real differences.
        ctl.put(leader, true);     // True again reports only itself
        EXPECT_EQ(container->changedProperties(), QStringList{leader});
        EXPECT_TRUE(ctl.get(follower).toBool());
    }
}

TEST_F(TesseraProperties, EveryStoringSetterReportsUnderItsOwnKey)
{
    container->initNew();
    // None of these setters is coupled to another, so each put adds exactly one key and the list
    // must match the order of the puts.
    const std::pair<const char*, QVariant> puts[] = {
        {"OrvConnectionString", QStringLiteral("Provider=x")},
        {"ConnectionTimeout", 5},
        {"OrvLabelForeColor", 1},
        {"OrvDateFormat", QStringLiteral("yyyy")},
        {"OrvDisableDefaultExportToExcel", true},
    };
    QStringList expected;
    for (const auto& [name, value] : puts) {
        ctl.put(QLatin1String(name), value);
        expected.append(QLatin1String(name));
    }
    const automation::FontPtr font = automation::Font::create();
    ctl.putRef(QStringLiteral("OrvLabelFont"), QVariant::fromValue(font));
    expected.append(QStringLiteral("OrvLabelFont"));
    EXPECT_EQ(container->changedProperties(), expected);
    EXPECT_EQ(get("OrvLabelFont").value<automation::FontPtr>(), font);   // the object itself
}

TEST_F(TesseraProperties, ReadingTheBagMakesTheSettingsCopy)
{
    const automation::FontPtr font = automation::Font::create();
    const automation::PicturePtr icon = automation::Picture::create();
    PropertyBag bag;
    bag.write(QStringLiteral("OrvDateFormat"), QStringLiteral("dd.mm.yyyy"));
    bag.write(QStringLiteral("OrvAllowTableSelection"), false);
    bag.write(QStringLiteral("OrvAllowValueSearch"), qint32(0));
    bag.write(QStringLiteral("OrvAllowCreateView"), qint32(-1));
    bag.write(QStringLiteral("OrvLabelBackColor"), qint32(0x123456));
    bag.write(QStringLiteral("OrvRunTimeControlCaption"), QStringLiteral("Caption"));
    bag.write(QStringLiteral("OrvLabelFont"), QVariant::fromValue(font));
    bag.write(QStringLiteral("OrvRunTimeControlIcon"), QVariant::fromValue(icon));
    bag.write(QStringLiteral("OrvDisableDefaultExportToExcel"), true);
    // Set to True beforehand, so that the False expected after the load can only come from the
    // load itself. The bag has no entry for it.
    kel().bAllowSQLEdit = true;
    container->load(bag);

    // A reference to the shared settings, not a snapshot, taken here after the load has filled
    // them.
    const KelGlobalDeclarations& k = kel();
    EXPECT_EQ(k.sDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_FALSE(k.bAllowTableSelection);
    // The bag has no entry for this flag, so it takes its default of True although its leader was
    // stored as False. Through the setter, the same pair would have ended with both False.
    EXPECT_TRUE(k.bAllowJoinCreation);   // read as stored: the coupling is the setter's
    EXPECT_FALSE(k.bAllowValueSearch);
    EXPECT_TRUE(k.bAllowCreateView);
    EXPECT_EQ(k.lLabelBackColor, 0x123456u);
    EXPECT_EQ(k.lLabelForeColor, 0x80000005u);
    EXPECT_EQ(k.sRunTimeControlCaption, QStringLiteral("Caption"));
    EXPECT_EQ(k.oLabelFont, font);   // shared, not duplicated
    EXPECT_EQ(k.oRunTimeControlIcon, icon);
    EXPECT_TRUE(k.bDisableDefaultExportToExcel);
    // None of these flags has an entry in the bag, so the copy must carry their defaults, all
    // True, and not the values kel() had after its reset.
    EXPECT_TRUE(k.bAllowSaveDeleteQuery && k.bAllowSQLReset && k.bShowQueryResults && k.bCreateQueryRecordset
                && k.bAllowFieldSelection && k.bAllowGroupByOption && k.bAllowOrderByOption
                && k.bAllowCalcFieldOption && k.bAllowExcelExport);
    EXPECT_FALSE(k.bAllowSQLEdit);

    // A later change does not reach the copy until the next one is made.
    ctl.put(QStringLiteral("OrvDateFormat"), QStringLiteral("yyyy"));
    // Neither a put nor initNew refreshes the copy; load does. Code that reads kel() sees the
    // values as they were at that load.
    EXPECT_EQ(kel().sDateFormat, QStringLiteral("dd.mm.yyyy"));
}

TEST_F(TesseraProperties, TheControlKeepsItsFixedSize)
{
    container->initNew();
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so the control measures 74 by 60 pixels
    // and {1110, 915} is one pixel too tall. Even that, and an empty size, must fall back to 1110
    // by 900.
    const QSize sizes[] = {{5000, 5000}, {15, 15}, {1110, 915}, {0, 0}};
    for (const QSize& s : sizes) {
        container->setExtentTwips(s);
        EXPECT_EQ(container->extentTwips(), QSize(1110, 900)) << s.width() << "x" << s.height();
    }
}

TEST_F(TesseraProperties, APasswordReachesTheBagOnlySealedAndReadsBackWhole)
{
    // The braces quote the password and a doubled brace inside them stands for one, so the
    // password is se;cr}et. Cutting the value at the first semicolon or the first closing brace
    // would leave part of it readable in the file.
    const QString connection = QStringLiteral(
        "Driver={SQL Server};Server=db;Database=Sales;UID=ann;PWD={se;cr}}et};Trusted_Connection=No");
    container->initNew();
    ctl.put(QStringLiteral("OrvConnectionString"), connection);
    const QString path = dir.filePath(QStringLiteral("host-window.bag"));
    container->saveFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("se;cr"));
    // Only the value of PWD is replaced. The key before it and the parts around it stay as plain
    // text, so the string can still be taken apart without the key.
    EXPECT_TRUE(text.contains("Driver={SQL Server};Server=db;Database=Sales;UID=ann;PWD=sealed:"));
    EXPECT_TRUE(text.contains(";Trusted_Connection=No"));

    auto other = another();
    other->loadFile(path);
    EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), connection);

    // Another user's key cannot open it: only the password is missing.
    useKey(QStringLiteral("someone-else.key"));
    // useKey changes the environment of the whole process, so it affects each later load and save,
    // including those of controls that already exist.
    auto stranger = another();
    stranger->loadFile(path);
    EXPECT_EQ(stranger->dispatch().get(QStringLiteral("OrvConnectionString")).toString(),
              QStringLiteral("Driver={SQL Server};Server=db;Database=Sales;UID=ann;PWD=;Trusted_Connection=No"));
    EXPECT_EQ(stranger->dispatch().get(QStringLiteral("OrvCommandTimeout")).toInt(), 60);
}

TEST_F(TesseraProperties, ABagReadUnderAnotherKeyKeepsTheSealedPasswordUntilTheStringChanges)
{
    const QString connection = QStringLiteral("Provider=SQLOLEDB;Data Source=db;User ID=ann;Password=s3cret;Initial Catalog=Sales");
    const QString withoutPassword = QStringLiteral("Provider=SQLOLEDB;Data Source=db;User ID=ann;Password=;Initial Catalog=Sales");
    container->initNew();
    ctl.put(QStringLiteral("OrvConnectionString"), connection);
    const QString mine = dir.filePath(QStringLiteral("mine.bag"));
    container->saveFile(mine);

    // Another key: the host sees the rest, and a save writes the sealed
    // password back unchanged.
    useKey(QStringLiteral("other.key"));
    auto stranger = another();
    stranger->loadFile(mine);
    EXPECT_EQ(stranger->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), withoutPassword);
    const QString passedOn = dir.filePath(QStringLiteral("passed-on.bag"));
    stranger->saveFile(passedOn);
    // This control could not open the password, so it must carry the sealed text it read and write
    // back exactly that. Saving the string it shows would lose the password for its owner.
    EXPECT_EQ(bagEntry(passedOn, "OrvConnectionString"), bagEntry(mine, "OrvConnectionString"));
    // Setting the string it was shown is no change either.
    stranger->dispatch().put(QStringLiteral("OrvConnectionString"), withoutPassword);
    // The put is compared with the string as shown, password left empty. Since they are equal, the
    // sealed text is kept; otherwise a host that writes back what it read would wipe out the
    // password.
    EXPECT_EQ(stranger->save().read(QStringLiteral("OrvConnectionString")), bagEntry(mine, "OrvConnectionString"));

    // Back under the first key, the password is whole again.
    useKey(QStringLiteral("key/secret.key"));
    // Reads the file that the other control wrote, so the password has survived a load and a save
    // under a key that cannot open it.
    auto owner = another();
    owner->loadFile(passedOn);
    EXPECT_EQ(owner->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), connection);

    // A string changed under the other key is sealed with that key: the
    // first key can no longer open its password.
    useKey(QStringLiteral("other.key"));
    const QString changed = QStringLiteral("Provider=SQLOLEDB;Data Source=db2;User ID=ann;Password=n3w");
    // A really different string drops the sealed text that was kept, and its new password is
    // sealed under the key in force at the save.
    stranger->dispatch().put(QStringLiteral("OrvConnectionString"), changed);
    stranger->saveFile(passedOn);
    auto again = another();
    // Loaded before the key is switched back, since only the other key can open n3w.
    again->loadFile(passedOn);
    EXPECT_EQ(again->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), changed);
    useKey(QStringLiteral("key/secret.key"));
    // The same control loads a second time, and the earlier password must not remain: the string
    // ends in an empty Password=.
    owner->loadFile(passedOn);
    EXPECT_EQ(owner->dispatch().get(QStringLiteral("OrvConnectionString")).toString(),
              QStringLiteral("Provider=SQLOLEDB;Data Source=db2;User ID=ann;Password="));
}

TEST_F(TesseraProperties, AKeyThatCannotBeUsedCostsThePasswordOnlyAndTheSaveReportsIt)
{
    const QString connection = QStringLiteral("Provider=SQLOLEDB;Data Source=db;User ID=ann;Password=s3cret;Initial Catalog=Sales");
    // One way to make a key unusable. The name also serves as the folder of the key and the name
    // of the bag file, so the cases share neither. With keyMadeFirst, a save creates the key
    // before spoil damages it. The lambdas return nothing because ASSERT_TRUE leaves by a plain
    // return.
    struct Case {
        const char* name;
        bool keyMadeFirst;
        std::function<void(const QString& keyPath)> spoil;
    };
    const Case cases[] = {
        {"the key's folder cannot be made", false,
         [](const QString& keyPath) {
             // A file stands where the folder would be: not writable, even for root.
             QFile blocker(QFileInfo(keyPath).absolutePath());
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         }},
        {"the key is readable by others", true,
         [](const QString& keyPath) {
             ASSERT_TRUE(QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
         }},
        {"the key is damaged", true,
         [](const QString& keyPath) {
             QFile key(keyPath);
             ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Five bytes replace the whole key, because opening with Truncate empties the file
             // first.
             key.write("short");
         }},
    };
    container->initNew();
    // The control keeps the whole password in memory through all the cases; a failed save drops it
    // from what is written, not from the property.
    ctl.put(QStringLiteral("OrvConnectionString"), connection);
    ctl.put(QStringLiteral("OrvCommandTimeout"), 12);
    for (const Case& c : cases) {
        const QString keyPath = dir.filePath(QStringLiteral("%1/secret.key").arg(QLatin1String(c.name)));
        useKey(QStringLiteral("%1/secret.key").arg(QLatin1String(c.name)));
        if (c.keyMadeFirst)
            container->save();
        // Runs after the key path is set and, where asked for, after the key was made, so the next
        // save is the first to meet the spoiled key.
        c.spoil(keyPath);

        const QString path = dir.filePath(QStringLiteral("%1.bag").arg(QLatin1String(c.name)));
        try {
            // The save writes the whole file and raises the error afterwards, so the checks after
            // the catch still have a complete bag to read. A host that gets this error has its
            // other settings stored.
            container->saveFile(path);
            ADD_FAILURE() << c.name << ": the save reported nothing";
        } catch (const core::RuntimeError& e) {
            EXPECT_EQ(e.number(), 75) << c.name;
            EXPECT_TRUE(e.description().startsWith("The password of OrvConnectionString was left out: The key file"))
                << c.name << ": " << e.description().toStdString();
            EXPECT_EQ(e.source(), "DataProtection") << c.name;
        }
        // The Password= key stays with an empty value, the same form a reader with the wrong key
        // is shown.
        EXPECT_EQ(bagEntry(path, "OrvConnectionString").toString(),
                  QStringLiteral("Provider=SQLOLEDB;Data Source=db;User ID=ann;Password=;Initial Catalog=Sales"))
            << c.name;
        EXPECT_EQ(bagEntry(path, "OrvCommandTimeout").toInt(), 12) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("s3cret")) << c.name;

        automation::PropertyBag bag;
        // The bag is passed in rather than returned, since a returned one would be lost with the
        // error. OrvDateFormat is written long after OrvConnectionString, so finding it shows that
        // the writing went on past the password.
        EXPECT_EQ(errorOf([&] { container->save(bag); }), 75) << c.name;
        EXPECT_EQ(bag.read(QStringLiteral("OrvDateFormat")).toString(), "mm/dd/yyyy h:mm:ss am/pm") << c.name;
    }
}

TEST_F(TesseraProperties, APasswordThatLooksSealedIsSealedLikeAnyOther)
{
    // A password may itself begin like sealed text. If it were written as it stands, the next load
    // would take it for sealed and try to open it. The last one is also quoted, for the semicolon
    // inside it.
    for (const char* password : {"sealed:1:abc", "sealed:1:", "{sealed:1:a;b}"}) {
        const QString connection = QStringLiteral("Driver={SQL Server};Server=db;PWD=%1;UID=ann").arg(QLatin1String(password));
        container->initNew();
        ctl.put(QStringLiteral("OrvConnectionString"), connection);
        const QString path = dir.filePath(QStringLiteral("looks-sealed.bag"));
        container->saveFile(path);
        const QString stored = bagEntry(path, "OrvConnectionString").toString();
        EXPECT_FALSE(stored.contains(QStringLiteral("PWD=%1;").arg(QLatin1String(password)))) << password;
        // The part after the password must still follow it, so the sealed value ends where the
        // original one did.
        EXPECT_TRUE(stored.endsWith(";UID=ann")) << password;

        auto other = another();
        other->loadFile(path);
        EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), connection) << password;
    }
}

TEST_F(TesseraProperties, AnUnclosedQuotedPasswordIsSealedWholeBlanksAndAll)
{
    // The quote runs to the end: its blanks are part of the password.
    const QString connection = QStringLiteral("Driver={SQL Server};UID=ann;PWD=\"top secret  \t");
    container->initNew();
    ctl.put(QStringLiteral("OrvConnectionString"), connection);
    const QString path = dir.filePath(QStringLiteral("unclosed.bag"));
    container->saveFile(path);
    const QString stored = bagEntry(path, "OrvConnectionString").toString();
    const QString prefix = QStringLiteral("Driver={SQL Server};UID=ann;PWD=");
    ASSERT_TRUE(stored.startsWith(prefix)) << stored.toStdString();
    // The password is the last part, so everything after the prefix must be one sealed value.
    // Plain blanks left behind it would be caught by the search for spaces.
    const QString sealed = stored.mid(prefix.size());
    EXPECT_TRUE(shell::DataProtection::isSealed(sealed)) << stored.toStdString();
    EXPECT_FALSE(std::any_of(sealed.cbegin(), sealed.cend(), [](QChar c) { return c.isSpace(); }))
        << stored.toStdString();

    auto other = another();
    other->loadFile(path);
    EXPECT_EQ(other->dispatch().get(QStringLiteral("OrvConnectionString")).toString(), connection);
}

TEST_F(TesseraProperties, AConnectionStringWithoutPasswordIsStoredAsItIs)
{
    // The key is there but its value is empty: nothing is sealed and the string comes back
    // unchanged, with no sealed mark added.
    const QString connection = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/x.db;Password=");
    container->initNew();
    ctl.put(QStringLiteral("OrvConnectionString"), connection);
    EXPECT_EQ(container->save().read(QStringLiteral("OrvConnectionString")).toString(), connection);
}

TEST_F(TesseraProperties, MethodsTakeOptionalArgumentsLateBound)
{
    container->initNew();
    EXPECT_EQ(errorOf([&] { ctl.call(QStringLiteral("OrvMakeConnection")); }), 0);
    // The second argument is required: one argument raises an error and two are enough.
    // OrvMakeConnection above accepts none at all.
    EXPECT_EQ(errorOf([&] { ctl.call(QStringLiteral("OrvExcel97ConnectionDetails"), {QStringLiteral("d")}); }), 449);
    EXPECT_EQ(errorOf([&] {
                  ctl.call(QStringLiteral("OrvExcel97ConnectionDetails"), {QStringLiteral("d"), QStringLiteral("db")});
              }),
              0);
    // This property can be read but not set. The refused put leaves it empty, as the next check
    // shows.
    EXPECT_EQ(errorOf([&] { ctl.put(QStringLiteral("OrvActiveConnectionString"), QStringLiteral("x")); }), 450);
    EXPECT_EQ(get("OrvActiveConnectionString").toString(), QString());
}

TEST_F(TesseraProperties, CreationFailsClearlyForWhatIsNotRegistered)
{
    automation::ControlContainer c(window.get());
    EXPECT_EQ(errorOf([&] { c.create(QStringLiteral("Orv.Unknown")); }), 429);
    EXPECT_EQ(automation::ComponentHost::unregisterLibrary(QStringLiteral(TESSERA_COMPONENT_LIBRARY)),
              automation::result::Ok);
    // The same call works while the library is registered. Once it is not, the error equals that
    // for an unknown name, although the fixture's control is still alive.
    EXPECT_EQ(errorOf([&] { c.create(QStringLiteral("Orv.Tessera")); }), 429);
}

TEST_F(TesseraProperties, TheLibraryCanUnloadOnlyWithoutLiveObjects)
{
    const QString library = QStringLiteral(TESSERA_COMPONENT_LIBRARY);
    EXPECT_EQ(automation::ComponentHost::canUnloadNow(library), automation::result::False);
    // Closing the container releases the last live object of the library, and only then does the
    // answer change.
    container->close();
    EXPECT_EQ(automation::ComponentHost::canUnloadNow(library), automation::result::Ok);
}

} // namespace

namespace {

// Adds nothing to the host fixture; it gives the identifier test a suite name of its own.
class TesseraIdentity : public TestHost {};

TEST_F(TesseraIdentity, TheClassAndItsInterfacesCarryTheirFixedIdentifiers)
{
    const auto entry = automation::ComponentRegistry().findByProgId(tessera::kProgId);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, tessera::kClassId);
    EXPECT_EQ(container->control()->classId(), tessera::kClassId);
    const QMetaObject* mo = container->control()->metaObject();
    auto info = [mo](const char* name) {
        const int i = mo->indexOfClassInfo(name);
        // indexOfClassInfo gives -1 for a name that is not there. The null identifier then fails
        // the comparison, and classInfo is not called with a bad index.
        return i < 0 ? QUuid() : QUuid(QString::fromLatin1(mo->classInfo(i).value()));
    };
    // Hosts bind to these identifiers, and a stored bag is refused when its class differs.
    // Changing the class identifier would shut out the files saved so far.
    EXPECT_EQ(info("ClassID"), tessera::kClassId);
    EXPECT_EQ(info("DefaultInterfaceID"), tessera::kInterfaceId);
    EXPECT_EQ(info("EventInterfaceID"), tessera::kEventInterfaceId);
    EXPECT_EQ(info("TypeLibraryID"), tessera::kTypeLibraryId);
}

} // namespace

namespace {

class TesseraLibrary : public TestHost {};

TEST_F(TesseraLibrary, TheClassObjectEntryPointAnswersOnlyForItsClassAndInterface)
{
    QLibrary lib(QStringLiteral(TESSERA_COMPONENT_LIBRARY));
    // resolve loads the library if needed and gives null when the symbol is not found. QLibrary
    // does not unload when it is destroyed, so the code stays in place after this scope.
    auto get = reinterpret_cast<automation::GetClassObjectFn>(lib.resolve(automation::kGetClassObject));
    ASSERT_TRUE(get);
    const QUuid otherClass{"{6c0c3b2e-3f5e-4c44-9f0f-0d3b1a2c9e01}"};
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(get(&tessera::kClassId, &automation::IID_ClassFactory, &object), automation::result::Ok);
    ASSERT_TRUE(object);
    // The entry point hands back an untyped pointer, so the cast is right only because the factory
    // interface was the one asked for.
    EXPECT_EQ(static_cast<automation::ClassFactory*>(object)->classId(), tessera::kClassId);
    EXPECT_EQ(get(&otherClass, &automation::IID_ClassFactory, &object), automation::result::ClassNotAvailable);
    // The pointer still held the factory from the successful call, so null here proves that a
    // refused call clears it and leaves no stale object behind.
    EXPECT_EQ(object, nullptr);
    // The class is known this time but the interface is not, which gives a result of its own. Null
    // arguments below are answered with InvalidArgument instead of being read through.
    EXPECT_EQ(get(&tessera::kClassId, &otherClass, &object), automation::result::NoInterface);
    EXPECT_EQ(get(nullptr, &automation::IID_ClassFactory, &object), automation::result::InvalidArgument);
    EXPECT_EQ(get(&tessera::kClassId, &automation::IID_ClassFactory, nullptr), automation::result::InvalidArgument);

    // A registry entry that sends another class to this library fails clearly.
    automation::ComponentRegistry registry;
    // The library exists and loads, so this failure comes one step later than for an unknown name:
    // its entry point declines the class. The host sees the same error number in both cases.
    registry.add({otherClass, QStringLiteral("Orv.Other"), QStringLiteral(TESSERA_COMPONENT_LIBRARY), {}});
    automation::ControlContainer c(window.get());
    EXPECT_EQ(errorOf([&] { c.create(QStringLiteral("Orv.Other")); }), 429);
}

} // namespace
