// The runtime's Variant: Empty, Null and values, and its conversions.
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

using core::Variant;

// Empty, Null and an empty text read alike through the conversions yet stay distinct under
// isEmpty(), isNull(), hasValue() and ==.
TEST(Variant, EmptyNullAndTheEmptyTextAreThreeThings)
{
    const Variant empty;
    const Variant null = Variant::null();
    // A default QString counts as a text value, so this is neither Empty nor Null.
    const Variant text = QString();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isEmpty());
    EXPECT_TRUE(text.hasValue());
    EXPECT_FALSE(empty == null);
    EXPECT_FALSE(null == text);
    EXPECT_FALSE(empty == text);
    EXPECT_TRUE(null == Variant::null());   // unlike SQL
    EXPECT_TRUE(empty == Variant());
    // All three read as "" and 0 and False.
    for (const Variant& v : {empty, null, text}) {
        EXPECT_EQ(v.toString(), QString());
        EXPECT_EQ(v.toLongLong(), 0);
        EXPECT_EQ(v.toDouble(), 0.0);
        EXPECT_FALSE(v.toBool());
    }
    EXPECT_FALSE(empty.toDateTime().isValid());
    EXPECT_FALSE(null.toDateTime().isValid());
    // Null leaves as an invalid QVariant, and an invalid one comes back as Empty, so Null does not
    // survive a round trip.
    EXPECT_FALSE(null.qvariant().isValid());
}

TEST(Variant, FromQVariant)
{
    EXPECT_TRUE(Variant(QVariant()).isEmpty());
    // A QVariant holding nullptr is the way in for Null; an invalid QVariant means Empty.
    EXPECT_TRUE(Variant(QVariant::fromValue(nullptr)).isNull());
    EXPECT_FALSE(Variant(QVariant::fromValue(nullptr)).qvariant().isValid());
    const Variant n(QVariant(qint64(7)));
    EXPECT_TRUE(n.hasValue());
    EXPECT_EQ(n.toLongLong(), 7);
}

TEST(Variant, ConversionsAsTheRuntimeMakesThem)
{
    // True is -1 and prints as "True".
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(false).toString(), "False");
    EXPECT_EQ(Variant(true).toLongLong(), -1);
    EXPECT_EQ(Variant(true).toDouble(), -1.0);
    EXPECT_EQ(Variant(false).toInt(), 0);

    // Whole numbers round halves to even, as the runtime's CLng does.
    struct Case {
        Variant in;
        qint64 out;
    };
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.6 gives 3.
    // Number texts follow the same rule after their outer blanks are dropped, and a text that is
    // no number gives 0 without an error.
    const Case rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.6, 3}, {-0.5, 0},
                             {1.5, 2}, {"15", 15}, {" 42 ", 42}, {"2.5", 2}, {"3.5", 4}, {"-7", -7}, {"abc", 0}};
    for (const Case& c : rounding)
        EXPECT_EQ(c.in.toLongLong(), c.out) << c.in.toString().toStdString();

    // This value needs more than 32 bits, so a narrowing step on the way would show here.
    EXPECT_EQ(Variant(qint64(1) << 40).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(Variant(12).toString(), "12");
    EXPECT_EQ(Variant(0.5).toString(), "0.5");
    EXPECT_DOUBLE_EQ(Variant("1.25").toDouble(), 1.25);

    // Texts to Booleans: "True"/"False" in any case, or a number (not 0 is True).
    const struct {
        const char* text;
        bool value;
    } texts[] = {{"True", true}, {"true", true}, {"FALSE", false}, {"0", false}, {"-1", true},
                 {"2.5", true},  {" true ", true}, {"yes", false}, {"", false}};
    for (const auto& t : texts)
        EXPECT_EQ(Variant(t.text).toBool(), t.value) << t.text;
    // As a whole number 0.1 would round to 0, so the Boolean has to come from the unrounded value.
    EXPECT_TRUE(Variant(0.1).toBool());
    EXPECT_FALSE(Variant(0.0).toBool());
    EXPECT_TRUE(Variant(qint64(-1)).toBool());

    const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30));
    EXPECT_EQ(Variant(when).toDateTime(), when);
}

TEST(Variant, EqualityComparesKindsAndValues)
{
    EXPECT_TRUE(Variant("a") == Variant(QString("a")));
    EXPECT_FALSE(Variant("a") == Variant("A"));
    // The width of the integer does not matter, only its value.
    EXPECT_TRUE(Variant(1) == Variant(qint64(1)));
    EXPECT_FALSE(Variant("1") == Variant(1));   // no conversion between text and number
    // Equality does not go through toString(), which gives "True" for both sides.
    EXPECT_FALSE(Variant(true) == Variant(QString("True")));
}
