/*
 * Tests what a host of components relies on: the registry that finds them, the errors when one
 * cannot be created, the conversion of values, and the property bag with its file. Files are made
 * in temporary directories, and errors are compared by number through errorOf(). The bag tests
 * save a bag and load it again, or change the saved text first to see it refused.
 */
#include "platform/automation/Coerce.h"
#include "platform/automation/ComponentHost.h"
#include "platform/automation/ComponentRegistry.h"
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"
#include "platform/automation/PropertyBag.h"
#include "platform/core/ErrorInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the number of the RuntimeError that f throws, or 0 when it throws nothing, so a missing
// error shows up as a wrong number. Other exceptions pass through. The description is filled in
// only on an error.
qint64 errorOf(const std::function<void()>& f, QString* description = nullptr)
{
    try {
        f();
    } catch (const core::RuntimeError& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

const QUuid kClass{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c001}"};

TEST(ComponentRegistry, FindsByProgIdAndClassAndForgetsRemovedEntries)
{
    QTemporaryDir dir;
    // The directory "sub" does not exist yet: a lookup must find nothing without failing, and
    // add() must still be able to store the entry.
    automation::ComponentRegistry r(dir.filePath(QStringLiteral("sub/components.ini")));
    EXPECT_FALSE(r.findByProgId(QStringLiteral("Any.Thing")));
    r.add({kClass, QStringLiteral("Sample.Thing"), QStringLiteral("/lib/a.so"), QStringLiteral("A thing")});
    // The name was added as "Sample.Thing", so this lookup also covers letter case.
    const auto byName = r.findByProgId(QStringLiteral("sample.thing"));
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->clsid, kClass);
    EXPECT_EQ(byName->library, QStringLiteral("/lib/a.so"));
    ASSERT_TRUE(r.findByClsid(kClass));

    // A new class under the same ProgID replaces the old one.
    const QUuid other{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c002}"};
    r.add({other, QStringLiteral("Sample.Thing"), QStringLiteral("/lib/b.so"), {}});
    EXPECT_EQ(r.findByProgId(QStringLiteral("Sample.Thing"))->clsid, other);
    // The replaced class must be gone under its identifier too, not just under the shared name.
    EXPECT_FALSE(r.findByClsid(kClass));

    r.remove(other);
    EXPECT_FALSE(r.findByProgId(QStringLiteral("Sample.Thing")));
}

TEST(ComponentRegistry, DefaultPathFollowsTheEnvironment)
{
    // This variable names the registry file itself, while XDG_CONFIG_HOME names a directory to
    // which tessera/components.ini is added.
    qputenv("TESSERA_COMPONENT_REGISTRY", "/tmp/elsewhere/components.ini");
    EXPECT_EQ(automation::ComponentRegistry::defaultPath(), QStringLiteral("/tmp/elsewhere/components.ini"));
    qunsetenv("TESSERA_COMPONENT_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-config");
    EXPECT_EQ(automation::ComponentRegistry::defaultPath(), QStringLiteral("/tmp/xdg-config/tessera/components.ini"));
}

// Walks through the stages at which creating an object can fail: no entry, an entry whose file is
// missing, a file that is no library, and a library that holds no component. The number is 429 for
// each of them, so the description has to tell them apart.
TEST(ComponentHost, RefusesWhatDoesNotLeadToAComponent)
{
    QTemporaryDir dir;
    automation::ComponentRegistry r(dir.filePath(QStringLiteral("components.ini")));
    r.add({kClass, QStringLiteral("Missing.Library"), dir.filePath(QStringLiteral("nowhere.so")), {}});
    const QUuid plain{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c003}"};
    // The build supplies this path to a library that is not a component library.
    r.add({plain, QStringLiteral("Plain.Library"), QStringLiteral(NOT_A_COMPONENT_LIBRARY), {}});
    const QUuid junk{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c004}"};
    QFile f(dir.filePath(QStringLiteral("junk.so")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no library");
    // Closing flushes the text to disk before the host tries to load the file.
    f.close();
    r.add({junk, QStringLiteral("Junk.Library"), f.fileName(), {}});

    automation::ComponentHost host(r);
    struct Case {
        const char* progId;
        const char* says;
    } cases[] = {
        {"Not.Registered", "is not a registered component"},
        {"Missing.Library", "does not exist"},
        {"Plain.Library", "is not a component library"},
        {"Junk.Library", "cannot be loaded"},
    };
    for (const Case& c : cases) {
        QString description;
        EXPECT_EQ(errorOf([&] { host.createObject(QString::fromLatin1(c.progId), nullptr); }, &description), 429)
            << c.progId;
        EXPECT_TRUE(description.contains(QLatin1String(c.says))) << c.progId << ": " << description.toStdString();
    }
    // Registration reports the failure as a result code, not as an exception.
    EXPECT_EQ(automation::ComponentHost::registerLibrary(QStringLiteral(NOT_A_COMPONENT_LIBRARY)),
              automation::result::Failed);
}

// Each row gives an input, a target type, whether the conversion succeeds and the value expected.
// True becomes -1 as a number, 2.5 becomes 2, and "&H10" is read as hexadecimal 16. The signed
// -2147483643 has the same 32 bits as the unsigned 0x80000005 and converts to it, while 2^40 does
// not fit into 32 bits and fails.
TEST(Coerce, ConvertsAsTheRuntimeDoes)
{
    struct Case {
        QVariant in;
        QMetaType to;
        bool ok;
        QVariant out;
    } cases[] = {
        {1, QMetaType::fromType<bool>(), true, true},
        {-1, QMetaType::fromType<bool>(), true, true},
        {0, QMetaType::fromType<bool>(), true, false},
        {QStringLiteral("true"), QMetaType::fromType<bool>(), true, true},
        {QStringLiteral(" False "), QMetaType::fromType<bool>(), true, false},
        {QStringLiteral("-1"), QMetaType::fromType<bool>(), true, true},
        {QStringLiteral("yes"), QMetaType::fromType<bool>(), false, {}},
        {QVariant(), QMetaType::fromType<bool>(), true, false},
        {true, QMetaType::fromType<qint32>(), true, qint32(-1)},
        {2.5, QMetaType::fromType<qint32>(), true, qint32(2)},
        {QStringLiteral("60"), QMetaType::fromType<qint32>(), true, qint32(60)},
        {QStringLiteral("&H10"), QMetaType::fromType<qint32>(), true, qint32(16)},
        {qint64(1) << 40, QMetaType::fromType<qint32>(), false, {}},
        {QStringLiteral("sixty"), QMetaType::fromType<qint32>(), false, {}},
        {qint32(-2147483643), QMetaType::fromType<quint32>(), true, quint32(0x80000005)},
        {qint64(0x80000005), QMetaType::fromType<quint32>(), true, quint32(0x80000005)},
        {true, QMetaType::fromType<QString>(), true, QStringLiteral("True")},
        {42, QMetaType::fromType<QString>(), true, QStringLiteral("42")},
        {QVariant::fromValue(automation::Font::create()), QMetaType::fromType<QString>(), false, {}},
        {QVariant::fromValue(automation::Font::create()), QMetaType::fromType<automation::PicturePtr>(), false, {}},
    };
    int row = 0;
    for (const Case& c : cases) {
        // Works on a copy, because coerce() changes its argument in place.
        QVariant v = c.in;
        EXPECT_EQ(automation::coerce(v, c.to), c.ok) << "row " << row;
        // For a failed conversion only the result is checked; the value left behind is not
        // compared.
        if (c.ok) {
            EXPECT_EQ(v, c.out) << "row " << row;
        }
        ++row;
    }
}

TEST(PropertyBag, ReadGivesTheDefaultForAMissingEntry)
{
    automation::PropertyBag bag;
    EXPECT_EQ(bag.read(QStringLiteral("A"), 60).toInt(), 60);
    // The third argument is the default. The value is found again under a key in the other letter
    // case.
    bag.write(QStringLiteral("A"), 5, 60);
    EXPECT_EQ(bag.read(QStringLiteral("a"), 60).toInt(), 5);
}

// Saves one entry of several kinds and checks that each comes back as its own type: the Boolean
// true does not turn into the text "True", and the whole number 1 stays a 32-bit integer.
TEST(PropertyBag, AFileKeepsEveryTypeApart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bag.json"));
    const QUuid cls{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c005}"};
    // Unequal sides make a mix-up of width and height visible.
    QImage image(2, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    font.setBold(true);

    automation::PropertyBag bag;
    bag.write(QStringLiteral("Flag"), true);
    bag.write(QStringLiteral("One"), qint32(1));
    bag.write(QStringLiteral("Text"), QStringLiteral("True"));
    // 0x80000005 is 2147483653, too large for a signed 32-bit integer, so it needs its own
    // unsigned tag.
    bag.write(QStringLiteral("Colour"), quint32(0x80000005));
    bag.write(QStringLiteral("Empty"), QVariant());
    bag.write(QStringLiteral("Font"), QVariant::fromValue(automation::Font::create(font)));
    bag.write(QStringLiteral("Picture"), QVariant::fromValue(automation::Picture::create(image)));
    bag.write(QStringLiteral("NoPicture"), QVariant::fromValue(automation::PicturePtr()));
    bag.saveToFile(path, cls);

    const automation::PropertyBag back = automation::PropertyBag::loadFromFile(path, cls);
    // Compares the order of the keys as well as their names.
    EXPECT_EQ(back.keys(), bag.keys());
    EXPECT_EQ(back.read(QStringLiteral("Flag")).metaType(), QMetaType::fromType<bool>());
    EXPECT_EQ(back.read(QStringLiteral("One")).metaType(), QMetaType::fromType<qint32>());
    EXPECT_EQ(back.read(QStringLiteral("Text")), QVariant(QStringLiteral("True")));
    EXPECT_EQ(back.read(QStringLiteral("Colour")), QVariant(quint32(0x80000005)));
    // The entry exists and holds no value, so the default 9 must not be given. The null picture
    // pointer below behaves the same, since it is saved as "empty".
    EXPECT_FALSE(back.read(QStringLiteral("Empty"), 9).isValid());
    EXPECT_FALSE(back.read(QStringLiteral("NoPicture"), 9).isValid());
    // Loading makes a new Font object, so its properties are compared and not the pointer.
    const auto f = back.read(QStringLiteral("Font")).value<automation::FontPtr>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(f->bold());
    const auto p = back.read(QStringLiteral("Picture")).value<automation::PicturePtr>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->image().size(), QSize(2, 3));
}

TEST(PropertyBag, RefusesFilesThatAreDamagedOrFromElsewhere)
{
    QTemporaryDir dir;
    const QUuid cls{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c005}"};
    const QUuid other{"{0f8f5a52-4a3f-4f37-9d35-3a51d1a7c006}"};
    automation::PropertyBag bag;
    bag.write(QStringLiteral("A"), 1);
    const QString good = dir.filePath(QStringLiteral("good.json"));
    // A file known to load is the starting point; the cases below each spoil one thing in its
    // text.
    bag.saveToFile(good, cls);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();

    // The replacements must match the saved JSON to the letter, spaces included. If one found
    // nothing, the file would still load and the case would fail with 0 in place of 321. replace()
    // changes its object, so each case works on a copy of the text.
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"truncated", text.left(text.size() / 2)},
        {"not json", "OrvAllowTableSelection=1\n"},
        {"other format", QByteArray(text).replace("tessera-property-bag", "something-else")},
        {"newer version", QByteArray(text).replace("\"version\": 1", "\"version\": 9")},
        {"unknown type", QByteArray(text).replace("\"int32\"", "\"widget\"")},
        {"wrong value", QByteArray(text).replace("\"value\": 1", "\"value\": \"one\"")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        // Closed before loading, so that the whole content is on disk.
        out.close();
        EXPECT_EQ(errorOf([&] { automation::PropertyBag::loadFromFile(path, cls); }), 321) << c.name;
    }
    // The file itself is sound here; only the class asked for differs from the one that wrote it.
    EXPECT_EQ(errorOf([&] { automation::PropertyBag::loadFromFile(good, other); }), 321);
    EXPECT_EQ(errorOf([&] { automation::PropertyBag::loadFromFile(dir.filePath(QStringLiteral("none")), cls); }), 53);
    // Saving does not create missing directories, so the file cannot be opened and the error is
    // 75.
    EXPECT_EQ(errorOf([&] { bag.saveToFile(dir.filePath(QStringLiteral("no/such/dir/bag.json")), cls); }), 75);
}

} // namespace
