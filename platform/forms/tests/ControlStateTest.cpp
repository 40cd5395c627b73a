/*
 * Checks the control states on their own first, then the same states bound to real Qt widgets, and
 * last the busy pointer and the colour conversion. The state tests log or count handler calls and
 * compare the result, so an extra or missing call fails as surely as a wrong value. The binding
 * tests drive both sides, the widget by mouse or tab bar and the state by code, and expect the
 * other side to have followed. Tests that use widgets need a running QApplication.
 */
#include "platform/forms/BusyPointer.h"
#include "platform/forms/ControlBinding.h"
#include "platform/forms/ControlState.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/TabControlState.h"
#include "platform/forms/tests/DoubleClick.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using forms::ListBoxState;
using forms::TabControlState;

QStringList fiveTabs()
{
    return {"A", "B", "C", "D", "E"};
}

// A list whose handlers write what ran, with the selection they saw.
struct RecordedList {
    // The handlers capture this, so the object must stay where it was built. They read listIndex()
    // when they run, so the record also shows that the selection was updated before the call.
    RecordedList()
    {
        list.onClick = [this] { ran << QStringLiteral("Click %1").arg(list.listIndex()); };
        list.onDblClick = [this] { ran << QStringLiteral("DblClick %1").arg(list.listIndex()); };
    }
    ListBoxState list{QStringLiteral("lst")};
    QStringList ran;
};

TEST(ListBoxState, CodeSelectsRunTheClickOnlyOnARealChangeAndEmptyingRunsNothing)
{
    RecordedList r;
    for (const char* item : {"a", "b", "c"})
        r.list.addItem(QString::fromLatin1(item));
    EXPECT_TRUE(r.ran.isEmpty());
    // Selecting row 1 writes "Click 1" and repeating it writes nothing. The text "c" then selects
    // row 2 and writes "Click 2". The removals that follow run with nothing selected and must stay
    // silent.
    r.list.setListIndex(1);
    r.list.setListIndex(1);
    r.list.setText(QStringLiteral("c"));
    r.list.setListIndex(-1);   // a cleared selection runs nothing
    r.list.removeItem(0);
    r.list.clear();
    EXPECT_EQ(r.ran, (QStringList{"Click 1", "Click 2"}));
    EXPECT_EQ(r.list.listIndex(), -1);
}

TEST(ListBoxState, TheUserClicksTheSelectedItemAgainAndADoubleClickClicksFirst)
{
    RecordedList r;
    r.list.addItem(QStringLiteral("a"));
    r.list.addItem(QStringLiteral("b"));
    // A user click on the row already selected runs the handling again, unlike setListIndex with
    // the same row.
    r.list.userClick(1);
    r.list.userClick(1);
    // Row 1 is selected, so this moves the selection and writes "Click 0" before "DblClick 0". The
    // next call, with its second argument true, adds just another "DblClick 0".
    r.list.userDoubleClick(0);
    r.list.userDoubleClick(0, true);
    EXPECT_EQ(r.ran, (QStringList{"Click 1", "Click 1", "Click 0", "DblClick 0", "DblClick 0"}));
}

TEST(ListBoxState, ASortedListIgnoresLetterCaseAndTheSelectionStaysWithItsItem)
{
    ListBoxState list;
    list.setSorted(true);
    for (const char* item : {"[orders]", "[Customers]", "[Products]", "[ORDERS]", "[a b]"})
        list.addItem(QString::fromLatin1(item));
    // Letter case is ignored, so "[a b]" comes before "[Customers]" although a lower-case a has
    // the higher character code. "[orders]" and "[ORDERS]" compare equal and keep the order in
    // which they were added.
    EXPECT_EQ(list.items(), (QStringList{"[a b]", "[Customers]", "[orders]", "[ORDERS]", "[Products]"}));
    list.setText(QStringLiteral("[Products]"));
    // "[Beta]" goes in above the selected item and pushes it from row 4 to row 5; removing row 0
    // brings it back to 4. The text must stay the same through both moves.
    list.addItem(QStringLiteral("[Beta]"));
    EXPECT_EQ(list.text(), "[Products]");
    list.removeItem(0);
    EXPECT_EQ(list.text(), "[Products]");
    // Removing the selected item itself clears the selection instead of passing it to a neighbour.
    list.removeItem(list.listIndex());
    EXPECT_EQ(list.listIndex(), -1);
}

TEST(ComboAndTextStates, CodeChangesRunTheHandlingOnlyWhenTheValueChanges)
{
    forms::ComboBoxState combo;
    QStringList ran;
    combo.onChange = [&] { ran << "Change " + combo.text(); };
    combo.onClick = [&] { ran << "Click " + combo.text(); };
    combo.addItem(QStringLiteral("="));
    combo.addItem(QStringLiteral(">="));
    // Setting the text reports a change and no click, even though "=" is also an item. Picking by
    // index reports a click and no change, and a user pick of the current item clicks again.
    combo.setText(QStringLiteral("="));
    combo.setText(QStringLiteral("="));
    combo.setListIndex(1);
    combo.userPick(1);
    combo.clear();
    EXPECT_EQ(ran, (QStringList{"Change =", "Click >=", "Click >="}));
    EXPECT_EQ(combo.text(), QString());

    forms::TextBoxState box;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setText(QStringLiteral("10"));
    box.setText(QStringLiteral("10"));
    box.userSetText(QStringLiteral("1"));
    EXPECT_EQ(changes, 2);

    forms::CheckBoxState check;
    int clicks = 0;
    check.onClick = [&] { ++clicks; };
    check.setValue(1);
    check.setValue(1);
    check.setValue(0);
    EXPECT_EQ(clicks, 2);

    forms::OptionArrayState options(QStringLiteral("opt"), 3);
    QList<int> picked;
    options.onClick = [&](int index) { picked << index; };
    options.setValue(0, true);
    options.setValue(0, true);
    options.userSelect(2);
    // Switching the selected option off leaves none selected and is not reported as a click.
    options.setValue(2, false);
    EXPECT_EQ(picked, (QList<int>{0, 2}));
    EXPECT_EQ(options.selected(), -1);
}

TEST(TabControlState, TheHandlingIsGivenTheTabLeftAndNestedChangesSeeTheirOwn)
{
    TabControlState tabs(QStringLiteral("TabKel"), fiveTabs(), 4);
    QList<QPair<int, int>> ran;   // (tab left, current while handling)
    // Going from 4 to 0 records (4, 0), and the jump to 2 made inside that call records (0, 2).
    // The outer change must not put tab 0 back when the inner one returns.
    tabs.onClick = [&](int previous) {
        ran << qMakePair(previous, tabs.currentTab());
        if (previous == 4)
            tabs.setCurrentTab(2);   // a jump from inside the handling
    };
    tabs.setCurrentTab(0);
    EXPECT_EQ(tabs.currentTab(), 2);
    EXPECT_EQ(ran, (QList<QPair<int, int>>{{4, 0}, {0, 2}}));
    tabs.setCurrentTab(2);
    EXPECT_EQ(ran.size(), 2);
}

TEST(TabControlState, DisablingTheCurrentTabKeepsItAndHidingItMovesOnWithAChange)
{
    // The tab in hide is hidden once the starting state is set up; expectedLeft lists the
    // handler's arguments in order and is empty when the current tab stays.
    struct Case {
        const char* name;
        QList<int> hidden;     // hidden before
        QList<int> disabled;   // disabled before
        int current;
        int hide;
        int expectedCurrent;
        QList<int> expectedLeft;
    };
    // With tabs 1 and 2 disabled, hiding tab 0 has to go on to tab 3. Hiding tab 4 finds nothing
    // to its right and turns back to 3.
    const Case cases[] = {
        {"the next visible tab", {}, {}, 0, 0, 1, {0}},
        {"a hidden neighbour is passed over", {1}, {}, 0, 0, 2, {0}},
        {"a disabled neighbour is passed over", {}, {1, 2}, 0, 0, 3, {0}},
        {"the last tab goes left", {}, {}, 4, 4, 3, {4}},
        {"another tab: no change", {}, {}, 0, 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabControlState tabs(QStringLiteral("TabKel"), fiveTabs(), c.current);
        QList<int> left;
        tabs.onClick = [&](int previous) { left << previous; };
        for (int i : c.hidden)
            tabs.setTabVisible(i, false);
        for (int i : c.disabled)
            tabs.setTabEnabled(i, false);
        // Switching the current tab off and on again must neither move it nor run the handling; a
        // stray call would show up in left at the end.
        tabs.setTabEnabled(c.current, false);
        tabs.setTabEnabled(c.current, true);
        EXPECT_EQ(tabs.currentTab(), c.current);
        tabs.setTabVisible(c.hide, false);
        EXPECT_EQ(tabs.currentTab(), c.expectedCurrent);
        EXPECT_EQ(left, c.expectedLeft);
    }
}

TEST(TabControlBinding, TheQtTabsFollowTheStateAndReportTheUsersPick)
{
    QTabWidget widget;
    for (const QString& caption : fiveTabs())
        widget.addTab(new QWidget, caption);
    TabControlState tabs(QStringLiteral("TabKel"), fiveTabs(), 4);
    forms::bindTabs(&widget, tabs);
    widget.show();
    QList<int> left;
    tabs.onClick = [&](int previous) {
        left << previous;
        EXPECT_EQ(widget.currentIndex(), tabs.currentTab());   // applied before the handling
    };
    // QTabWidget makes the first tab added current, so 4 here means that binding carried the
    // state's tab over to the widget.
    EXPECT_EQ(widget.currentIndex(), 4);

    tabs.setCurrentTab(1);
    tabs.setTabEnabled(1, false);
    EXPECT_EQ(widget.currentIndex(), 1);   // Qt would have left it
    EXPECT_FALSE(widget.isTabEnabled(1));
    tabs.setTabEnabled(1, true);

    widget.tabBar()->setCurrentIndex(3);   // as a click on the tab does
    EXPECT_EQ(tabs.currentTab(), 3);
    tabs.setTabVisible(3, false);
    EXPECT_EQ(tabs.currentTab(), 4);
    EXPECT_EQ(widget.currentIndex(), 4);
    // The tabs left are 4 by code, 1 by the pick on the tab bar and 3 by hiding it.
    EXPECT_EQ(left, (QList<int>{4, 1, 3}));
}


TEST(ListBinding, ClicksAndDoubleClicksOnTheWidgetReachTheStateOnce)
{
    QListWidget widget;
    RecordedList r;
    for (const char* item : {"a", "b", "c"})
        r.list.addItem(QString::fromLatin1(item));
    forms::bindList(&widget, r.list);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // visualItemRect answers in viewport coordinates, so the mouse events are sent to the viewport
    // and not to the list itself.
    const auto centre = [&](int row) { return widget.visualItemRect(widget.item(row)).center(); };

    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, centre(1));
    doubleClick(widget.viewport(), centre(2));
    EXPECT_EQ(r.list.listIndex(), 2);
    ASSERT_FALSE(r.ran.isEmpty());
    EXPECT_EQ(r.ran.first(), "Click 1");
    // Both clicks on the same row are reported, and neither of them twice.
    EXPECT_EQ(r.ran.count("Click 1"), 2);
    EXPECT_EQ(r.ran.last(), "DblClick 2");
    EXPECT_GE(r.ran.indexOf("DblClick 2"), r.ran.indexOf("Click 2"));

    // Code changes show on the widget and run the handling once.
    r.ran.clear();
    // Row 2 is the selected one. Qt would move the current row to a neighbour on removal, but the
    // state has no selection left, so the widget must show none.
    r.list.removeItem(2);
    EXPECT_EQ(widget.count(), 2);
    EXPECT_EQ(widget.currentRow(), -1);
    r.list.setListIndex(0);
    EXPECT_EQ(widget.currentRow(), 0);
    EXPECT_EQ(r.ran, QStringList{"Click 0"});
}

TEST(ListBinding, ARowPickedByCodeIsShownSelectedAlsoWhenQtMadeItCurrentAlready)
{
    struct Case {
        const char* name;
        int pick;
    };
    const Case cases[] = {{"the first row", 0}, {"a later row", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* widget = new QListWidget(&window);
        auto* other = new QLineEdit(&window);
        RecordedList r;
        forms::bindList(widget, r.list);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The focus is held elsewhere while the rows are added, so that the list really gains it
        // below.
        other->setFocus();
        for (const char* item : {"a", "b", "c"})
            r.list.addItem(QString::fromLatin1(item));
        // Taking the focus, the list makes its first row current, selecting nothing.
        widget->setFocus();
        ASSERT_EQ(widget->currentRow(), 0);
        ASSERT_TRUE(widget->selectedItems().isEmpty());
        // For row 0 the current row does not change, so the selection must not depend on such a
        // change. Row 2 is the ordinary case.
        r.list.setListIndex(c.pick);
        EXPECT_EQ(widget->currentRow(), c.pick);
        ASSERT_EQ(widget->selectedItems().size(), 1);
        EXPECT_EQ(widget->row(widget->selectedItems().first()), c.pick);
        EXPECT_EQ(r.ran, QStringList{QStringLiteral("Click %1").arg(c.pick)});
    }
}

TEST(BusyPointer, GuardsNestAndTheDefaultPointerComesBackAtTheOutermostEnd)
{
    EXPECT_EQ(forms::BusyPointer::depth(), 0);
    {
        forms::BusyPointer outer;
        {
            forms::BusyPointer inner;
            EXPECT_EQ(forms::BusyPointer::depth(), 2);
        }
        // The inner guard has ended, yet the wait pointer must still be there for the outer one.
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(forms::BusyPointer::depth(), 0);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(OleColor, PlainColoursAreBlueGreenRedAndSystemColoursComeFromThePalette)
{
    // The lowest byte is red: 0x0000FF gives red 255 and no green or blue.
    EXPECT_EQ(forms::oleColour(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(forms::oleColour(0xE0E0E0), QColor(224, 224, 224));
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 2, 3));
    // With the high bit set the value names a system colour. Read as a plain colour, its low byte
    // would give red 5 instead of the palette's Base.
    EXPECT_EQ(forms::oleColour(0x80000005u, palette), QColor(1, 2, 3));
}

} // namespace
