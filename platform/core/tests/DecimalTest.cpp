/*
 * Checks which texts become a Decimal and how they are written back, then how a Variant treats
 * one. The first test runs a table of texts with their expected output; the second parses values
 * and passes them through Variant's conversions and equality, where exact digits and double
 * precision give different answers.
 */
#include "platform/core/Decimal.h"
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Variant;

namespace {

TEST(Decimal, ReadsPlainDecimalTextsExactlyUpTo28Digits)
{
    const struct {
        const char* text;
        const char* written;   // nullptr: not a Decimal
    } cases[] = {
        {"0", "0"},
        {"-0.00", "0.00"},
        {"+12.3400", "12.3400"},
        {"7.", "7"},
        {".5", "0.5"},
        {"-0.0000000001", "-0.0000000001"},
        {"1234567890123456789012345678", "1234567890123456789012345678"},
        {"123456789012345678.0123456789", "123456789012345678.0123456789"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
        // Zeros after the point go where the digits would not fit with them.
        {"1234567890123456789012345678.000", "1234567890123456789012345678"},
        {"12345678901234567890123456789", nullptr},
        {"12345678901234567890.0123456789", nullptr},
        {"0.00000000000000000000000000001", nullptr},
        {"1e5", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1.2.3", nullptr},
        {" 1", nullptr},
        {"NaN", nullptr},
    };
    // "-0.00" loses its sign but keeps both places, as trailing zeros belong to the written form.
    for (const auto& c : cases) {
        Decimal d;
        const bool ok = Decimal::fromString(QString::fromLatin1(c.text), &d);
        EXPECT_EQ(ok, c.written != nullptr) << c.text;
        // The second condition keeps a null pointer out of QLatin1String when a text is accepted
        // against expectation.
        if (ok && c.written)
            EXPECT_EQ(d.toString(), QLatin1String(c.written)) << c.text;
    }
}

TEST(Decimal, InAVariantIsANumberThatKeepsItsDigits)
{
    Decimal d;
    ASSERT_TRUE(Decimal::fromString(u"123456789012345678.0123456789", &d));
    const Variant v(d);
    EXPECT_TRUE(v.isDecimal());
    EXPECT_EQ(v.toString(), "123456789012345678.0123456789");
    // Reads the QVariant directly and so depends on the converter that Variant's constructor
    // registers.
    EXPECT_EQ(v.qvariant().toString(), "123456789012345678.0123456789");
    EXPECT_DOUBLE_EQ(v.toDouble(), 123456789012345678.0123456789);
    EXPECT_EQ(v.toDecimal(), d);

    Decimal half, halfAgain, other;
    ASSERT_TRUE(Decimal::fromString(u"2.5", &half));
    ASSERT_TRUE(Decimal::fromString(u"2.500", &halfAgain));
    ASSERT_TRUE(Decimal::fromString(u"2.5000000000000000000000001", &other));
    EXPECT_EQ(Variant(half), Variant(halfAgain));
    // As doubles these two would be equal, so the comparison has to be made on the Decimals
    // themselves.
    EXPECT_FALSE(Variant(half) == Variant(other));
    // Against a double the comparison is made in doubles, and 2.5 is exact there.
    EXPECT_EQ(Variant(half), Variant(2.5));
    EXPECT_FALSE(Variant(half) == Variant(QStringLiteral("2.5")));
    EXPECT_EQ(Variant(half).toLongLong(), 2);   // halves to even
    EXPECT_TRUE(Variant(half).toBool());
    EXPECT_FALSE(Variant(Decimal()).toBool());
}

} // namespace
