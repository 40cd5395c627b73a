// The runtime's Collection: 1-based items, optional keys without regard to
// letter case, and the errors 5, 9 and 457.
#include "platform/core/Collection.h"
#include "platform/core/ErrorInfo.h"

#include <gtest/gtest.h>

using core::Collection;
using core::Variant;

namespace {

// Runs f and returns the number of the RuntimeError it raises, or 0 when it returns normally, so a
// missing error shows up as a wrong number. Other exceptions pass through and fail the test.
template <class F>
qint64 errorNumber(F&& f)
{
    try {
        f();
    } catch (const core::RuntimeError& e) {
        EXPECT_FALSE(e.description().isEmpty());
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Collection, ItemsCountFromOneAndKeysIgnoreCase)
{
    Collection c;
    EXPECT_TRUE(c.isEmpty());
    c.add("[Orders]", "[Orders]");
    c.add("[Customers]", "[Customers]");
    c.add(Variant::null());   // no key; Null kept as it is
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(c.item(1).toString(), "[Orders]");
    EXPECT_EQ(c.item(2).toString(), "[Customers]");
    EXPECT_TRUE(c.item(3).isNull());
    // The lookup ignores case, yet the item comes back in the letters it was added with.
    EXPECT_EQ(c.item("[orders]").toString(), "[Orders]");
    EXPECT_TRUE(c.containsKey("[CUSTOMERS]"));
    EXPECT_FALSE(c.containsKey("[Other]"));
    EXPECT_EQ(c.key(1), "[Orders]");
    EXPECT_EQ(c.key(3), "");
    EXPECT_EQ(c.toStringList(), QStringList({"[Orders]", "[Customers]", ""}));
}

TEST(Collection, BeforeAndAfterPositions)
{
    Collection c;
    c.add("b");
    // The third argument is the position to insert before and the fourth the one to insert after,
    // with 0 for unused. The list grows from b to a b, a b c and a b c d.
    c.add("a", {}, 1);       // before the first
    c.add("c", {}, 0, 2);    // after the second
    c.add("d", {}, 0, 3);    // after the last
    EXPECT_EQ(c.toStringList(), QStringList({"a", "b", "c", "d"}));
    // With four items, 5 is the first position outside; giving both positions at once is a
    // different error.
    EXPECT_EQ(errorNumber([&] { c.add("x", {}, 5); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { c.add("x", {}, 0, 5); }), core::err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { c.add("x", {}, 1, 1); }), core::err::InvalidProcedureCall);
    EXPECT_EQ(c.count(), 4);   // a refused Add adds nothing
    Collection empty;
    EXPECT_EQ(errorNumber([&] { empty.add("x", {}, 1); }), core::err::SubscriptOutOfRange);
}

TEST(Collection, ErrorsOfTheRuntime)
{
    Collection c;
    c.add(1, "One");
    c.add(2, "Two");
    // "ONE" collides with "One", and the count below shows that nothing was added.
    EXPECT_EQ(errorNumber([&] { c.add(3, "ONE"); }), core::err::DuplicateKey);
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(errorNumber([&] { c.item("Three"); }), core::err::InvalidProcedureCall);
    EXPECT_EQ(errorNumber([&] { c.remove("Three"); }), core::err::InvalidProcedureCall);
    // With two items, 0 and 3 lie just outside the valid positions on either side.
    for (int bad : {0, 3, -1}) {
        EXPECT_EQ(errorNumber([&] { c.item(bad); }), core::err::SubscriptOutOfRange) << bad;
        EXPECT_EQ(errorNumber([&] { c.remove(bad); }), core::err::SubscriptOutOfRange) << bad;
        EXPECT_EQ(errorNumber([&] { c.key(bad); }), core::err::SubscriptOutOfRange) << bad;
    }
}

TEST(Collection, RemoveAndReuseAKey)
{
    Collection c;
    c.add("a", "K1");
    c.add("b", "K2");
    c.add("c", "K3");
    c.remove("k2");
    EXPECT_EQ(c.toStringList(), QStringList({"a", "c"}));
    // Removing "a" moves "c" from position 2 to 1.
    c.remove(1);
    EXPECT_EQ(c.item(1).toString(), "c");
    c.add("b again", "K2");   // a removed key is free again
    EXPECT_EQ(c.item("K2").toString(), "b again");
    c.clear();
    EXPECT_EQ(c.count(), 0);
    // "c" still held K3 when the collection was cleared, so this add succeeds only if clear also
    // forgets the keys.
    c.add("x", "K3");
    EXPECT_EQ(c.count(), 1);
}
