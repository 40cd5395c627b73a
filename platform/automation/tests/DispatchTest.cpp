/*
 * Tests late-bound access to an object and the delivery of its events. Sample is the object under
 * test: its class information gives some members dispatch identifiers, marks optional parameters
 * and lists which signals are events. The Dispatch tests get, put and call its members by name and
 * by identifier and compare error numbers. The EventConnection tests raise its signals and look at
 * what a RecordingSink received and what came back to the emitter.
 */
#include "cmake/TestErrors.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/Font.h"
#include "platform/core/ErrorInfo.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

// A small automation object: properties, a method with by-reference and
// optional parameters, and two events.
class Sample : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DispId:Name", "0x68030001")
    Q_CLASSINFO("DispId:Scale", "7")
    Q_CLASSINFO("DispId:About", "-552")
    Q_CLASSINFO("Optional:Scale", "1")
    Q_CLASSINFO("EventDispId:Changed", "3")
    Q_CLASSINFO("EventDispId:Ping", "4")
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(qint32 Count READ count WRITE setCount)
    Q_PROPERTY(bool Flag READ flag WRITE setFlag)
    Q_PROPERTY(automation::FontPtr Face READ face WRITE setFace)
    Q_PROPERTY(QString ReadOnly READ name)

public:
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    qint32 count() const { return m_count; }
    void setCount(qint32 v) { m_count = v; }
    bool flag() const { return m_flag; }
    void setFlag(bool v) { m_flag = v; }
    automation::FontPtr face() const { return m_face; }
    void setFace(const automation::FontPtr& f) { m_face = f; }

    // Doubles value, appends to text; reports what arrived for the optional ones.
    Q_INVOKABLE qint32 Scale(qint32& value, QString& text, bool& flag, qint32& extra)
    {
        // Recorded before anything is changed, so the test sees the arguments as they arrived.
        seen = QStringLiteral("%1|%2|%3|%4").arg(value).arg(text).arg(flag).arg(extra);
        value *= 2;
        text += QStringLiteral("!");
        return value + extra;
    }
    Q_INVOKABLE void About() { ++abouts; }
    // Throws an error of its own, to show that a member's error number reaches the caller
    // unchanged.
    Q_INVOKABLE void Fail() { throw core::RuntimeError(5, QStringLiteral("Invalid procedure call")); }

    // Passes the caller's own variables into the signal, so the test can look at them after the
    // handler has run.
    void raise(QString& text, qint32& n) { emit Changed(text, n); }

    QString seen;
    int abouts = 0;

signals:
    void Changed(QString& text, qint32& n);
    void Ping();
    // Has no EventDispId entry, so a connection must pass it over.
    void NotAnEvent();

private:
    QString m_name;
    qint32 m_count = 0;
    bool m_flag = false;
    automation::FontPtr m_face;
};

// Puts values of other types under names in other letter case, then checks the error numbers: 13
// for text that does not convert, 6 for overflow, 450 for a read-only property and 438 for an
// unknown name.
TEST(Dispatch, PropertiesByNameIgnoreLetterCaseAndConvertAsTheRuntime)
{
    Sample s;
    automation::Dispatch d(&s);
    d.put(QStringLiteral("name"), QStringLiteral("abc"));
    d.put(QStringLiteral("COUNT"), QStringLiteral("42"));
    d.put(QStringLiteral("Flag"), 1);
    EXPECT_EQ(d.get(QStringLiteral("Name")).toString(), QStringLiteral("abc"));
    EXPECT_EQ(d.get(QStringLiteral("Count")).toInt(), 42);
    EXPECT_TRUE(d.get(QStringLiteral("Flag")).toBool());
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("Count"), QStringLiteral("many")); }), 13);
    // A number a Long cannot hold overflows, as text or as a number.
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("Count"), QStringLiteral("99999999999")); }), 6);
    // 2147483648 is one more than the largest 32-bit signed value.
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("Count"), qint64(2147483648)); }), 6);
    // The failed puts above must have left the earlier value in place.
    EXPECT_EQ(d.get(QStringLiteral("Count")).toInt(), 42);
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("Flag"), QStringLiteral("maybe")); }), 13);
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("ReadOnly"), QStringLiteral("x")); }), 450);
    EXPECT_EQ(errorNumberOf([&] { d.get(QStringLiteral("Missing")); }), 438);
}

// An object property refuses a plain put with 450 and takes putRef, while a text property refuses
// putRef.
TEST(Dispatch, ObjectPropertiesAreSetByReferenceAndKeepTheObject)
{
    Sample s;
    automation::Dispatch d(&s);
    const automation::FontPtr f = automation::Font::create();
    EXPECT_EQ(errorNumberOf([&] { d.put(QStringLiteral("Face"), QVariant::fromValue(f)); }), 450);
    d.putRef(QStringLiteral("Face"), QVariant::fromValue(f));
    // Comparing the shared pointers checks for the same object, not for an equal font.
    EXPECT_EQ(d.get(QStringLiteral("Face")).value<automation::FontPtr>(), f);
    EXPECT_EQ(errorNumberOf([&] { d.putRef(QStringLiteral("Name"), QVariant::fromValue(f)); }), 450);
}

TEST(Dispatch, ByReferenceArgumentsComeBackChangedAndOptionalOnesArriveEmpty)
{
    Sample s;
    automation::Dispatch d(&s);
    // One argument is enough, since the class information makes the later ones optional. Scale
    // doubles 21 to 42 and adds an extra of 0, so both the result and the changed argument are 42.
    QVariantList args{21};
    EXPECT_EQ(d.call(QStringLiteral("Scale"), args).toInt(), 42);
    // The three omitted arguments arrive as empty text, false and 0.
    EXPECT_EQ(s.seen, QStringLiteral("21||0|0"));
    EXPECT_EQ(args.at(0).toInt(), 42);

    // Text converts on the way in: "5" becomes 5, is doubled to 10, and the extra 1 makes the
    // result 11. The by-reference changes then show in the caller's list.
    QVariantList all{QStringLiteral("5"), QStringLiteral("x"), true, 1};
    EXPECT_EQ(d.call(QStringLiteral("scale"), all).toInt(), 11);
    EXPECT_EQ(all.at(0).toInt(), 10);
    EXPECT_EQ(all.at(1).toString(), QStringLiteral("x!"));

    // Too few arguments give 449, too many 450, and one that does not convert 13.
    EXPECT_EQ(errorNumberOf([&] { d.call(QStringLiteral("Scale")); }), 449);
    EXPECT_EQ(errorNumberOf([&] { d.call(QStringLiteral("Scale"), {1, 2, 3, 4, 5}); }), 450);
    EXPECT_EQ(errorNumberOf([&] { d.call(QStringLiteral("Scale"), {QStringLiteral("five")}); }), 13);
    EXPECT_EQ(errorNumberOf([&] { d.call(QStringLiteral("Changed")); }), 438);   // events are not methods
    EXPECT_EQ(errorNumberOf([&] { d.call(QStringLiteral("Fail")); }), 5);        // the member's own error
}

// Identifiers may be written in hexadecimal or decimal and may be negative. Looking one up by name
// ignores letter case, as access by name does.
TEST(Dispatch, DispatchIdentifiersReachTheSameMembers)
{
    Sample s;
    automation::Dispatch d(&s);
    EXPECT_EQ(d.idOfName(QStringLiteral("Name")), automation::DispId(0x68030001));
    EXPECT_EQ(d.idOfName(QStringLiteral("about")), -552);
    EXPECT_EQ(d.nameOfId(7), QStringLiteral("Scale"));
    // For a property put, the new value travels as the argument list.
    QVariantList put{QStringLiteral("by id")};
    d.invoke(automation::DispId(0x68030001), automation::InvokeKind::PropertyPut, put);
    QVariantList none;
    EXPECT_EQ(d.invoke(automation::DispId(0x68030001), automation::InvokeKind::PropertyGet, none).toString(),
              QStringLiteral("by id"));
    d.invoke(-552, automation::InvokeKind::Method, none);
    EXPECT_EQ(s.abouts, 1);
    EXPECT_EQ(errorNumberOf([&] { d.nameOfId(99); }), 438);
    // Count is a property but has no DispId entry, so it has a name and no identifier.
    EXPECT_EQ(errorNumberOf([&] { d.idOfName(QStringLiteral("Count")); }), 438);
}

// The inner block ends the object while the Dispatch lives on; using it must then give error 91
// and not reach for the dead object.
TEST(Dispatch, ADestroyedObjectFailsCleanly)
{
    automation::Dispatch d;
    {
        Sample s;
        d = automation::Dispatch(&s);
    }
    EXPECT_EQ(errorNumberOf([&] { d.get(QStringLiteral("Name")); }), 91);
}

// Logs each event as identifier:name:argument count, then lets the test's handler change the
// arguments or throw.
class RecordingSink : public automation::EventSink {
public:
    void invoke(automation::DispId id, const QString& name, QVariantList& args) override
    {
        log.append(QStringLiteral("%1:%2:%3").arg(id).arg(name).arg(args.size()));
        if (onEvent)
            onEvent(args);
    }
    QStringList log;
    std::function<void(QVariantList&)> onEvent;
};

TEST(EventConnection, DeliversEventsByNameAndIdAndWritesBackByReferenceArguments)
{
    Sample s;
    RecordingSink sink;
    sink.onEvent = [](QVariantList& args) {
        // Changed has two arguments and Ping none, so the size tells them apart.
        if (args.size() == 2) {
            args[0] = QStringLiteral("changed by host");
            args[1] = 7;
        }
    };
    automation::EventConnection c(&s, &sink);
    QString text = QStringLiteral("original");
    qint32 n = 1;
    s.raise(text, n);
    emit s.Ping();
    emit s.NotAnEvent();
    // NotAnEvent was emitted too and must leave no trace in the log.
    EXPECT_EQ(sink.log, (QStringList{QStringLiteral("3:Changed:2"), QStringLiteral("4:Ping:0")}));
    // Delivery is direct, so the emitter's variables are already changed when raise() returns.
    EXPECT_EQ(text, QStringLiteral("changed by host"));
    EXPECT_EQ(n, 7);

    c.disconnect();
    s.raise(text, n);
    // The log still has its two entries: nothing arrives after disconnect().
    EXPECT_EQ(sink.log.size(), 2);
}

TEST(EventConnection, AHandlerThatThrowsLeavesTheEmitterUnharmed)
{
    Sample s;
    RecordingSink sink;
    // The error is thrown inside the signal's delivery and has to be stopped there, before it can
    // pass through the emit.
    sink.onEvent = [](QVariantList&) { throw core::RuntimeError(5, QStringLiteral("host failed")); };
    automation::EventConnection c(&s, &sink);
    QString text = QStringLiteral("kept");
    qint32 n = 1;
    EXPECT_NO_THROW(s.raise(text, n));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

} // namespace

#include "DispatchTest.moc"
