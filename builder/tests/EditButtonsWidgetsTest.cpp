// The editing buttons and the criteria grid's cell button on the real
// builder window, offscreen, with the real dialogs they open.
#include "builder/tests/WindowDriver.h"

#include "control/KelGlobalDeclarations.h"
#include "dialogs/frmCriteriaBuilder.h"
#include "dialogs/frmFieldOrder.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RichTextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a scenario in memory from key and text pairs. Steps are numbered from 1 in list order,
// and a key may repeat, as "order" does below, because the pairs are kept as a list.
Scenario steps(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    Scenario s;
    int n = 0;
    for (const auto& [key, text] : lines)
        s.steps.append(ScenarioStep{QString::fromUtf8(key), QString::fromUtf8(text), ++n});
    return s;
}

// Runs step on the modal dialog of type D once it has opened; false left in
// opened when another or none opened.
template <typename D>
void whenModal(bool& opened, std::function<void(D&)> step)
{
    // Call this before the click that opens the dialog: a modal dialog holds that click in its own
    // event loop, and the zero timer fires there. It looks once and doesn't retry. A modal window
    // of another type is closed so that the click can return and the test can fail on opened.
    // Since opened is held by reference, it must outlive the timer.
    QTimer::singleShot(0, [&opened, step] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        opened = d != nullptr;
        if (d)
            step(*d);
        else if (QWidget* other = QApplication::activeModalWidget())
            other->close();
    });
}

class EditButtonsWidgets : public ::testing::Test {
protected:
    WindowDriver driver{QStringLiteral(TESSERA_SAMPLE_DB)};
    frmKel& w() { return driver.window(); }
};

TEST_F(EditButtonsWidgets, TheKeypadFromARealCellButtonWritesTheCellAndTheGridKeepsItsButtons)
{
    driver.play(steps({{"tables", "Orders"}, {"fields", "[Orders].[OrderID], [Orders].[ShipVia]"}}));
    QTest::mouseClick(w().cmdEditWhere, Qt::LeftButton);
    ASSERT_TRUE(w().dgrSQL->isVisible());
    // The field's position in rsWhere serves as the grid column too. A field that isn't there
    // gives -1, which the next line stops.
    const int column = kel().rsWhere->fields().indexOf(QStringLiteral("[Orders].[ShipVia]"));
    ASSERT_GE(column, 0);
    w().dgrSQL->setCurrentCell(0, column);   // the new-row line
    // The cell button is a child of the split's viewport, so it is found by type once the cell is
    // current.
    QToolButton* button = w().dgrSQL->split(0)->viewport()->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());

    bool opened = false;
    whenModal<frmCriteriaBuilder>(opened, [](frmCriteriaBuilder& d) {
        // The dialog's cmd3 button is found by object name. Pressing it and then OK is what leaves
        // "= 3" in the cell.
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmd3")), Qt::LeftButton);
        QTest::mouseClick(d.cmdCriteriaOK, Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(opened);
    // No criteria existed before, so the one record comes from writing to the new-row line.
    // moveFirst then makes it the current record, which value() reads.
    ASSERT_EQ(kel().rsWhere->recordCount(), 1);
    kel().rsWhere->moveFirst();
    EXPECT_EQ(kel().rsWhere->value(QStringLiteral("[Orders].[ShipVia]")).toString(), "= 3");
    EXPECT_EQ(w().dgrSQL->recordset(), kel().rsWhere);
    EXPECT_TRUE(w().dgrSQL->hasCellButton(column));

    // Back in the SQL view the cell text "= 3" must have been joined to its column name, giving
    // ([Orders].[ShipVia] = 3).
    QTest::mouseClick(w().cmdSQLView, Qt::LeftButton);
    EXPECT_TRUE(driver.statement().contains("WHERE ([Orders].[ShipVia] = 3)")) << driver.statement().join('\n').toStdString();
}

TEST_F(EditButtonsWidgets, EditOrderFromTheGridDeletesThroughTheRealDialogAndReturnsToTheSqlView)
{
    driver.play(steps({{"tables", "Orders"},
                       {"fields", "[Orders].[OrderID], [Orders].[ShipVia]"},
                       {"order", "[Orders].[ShipVia] DESC"},
                       {"order", "[Orders].[OrderID] ASC"}}));
    // Makes sure the sort clause is the last line of the statement, since the final check also
    // reads last().
    ASSERT_TRUE(driver.statement().last().startsWith("ORDER BY"));
    QTest::mouseClick(w().cmdEditWhere, Qt::LeftButton);
    ASSERT_TRUE(w().dgrSQL->isVisible());

    bool opened = false;
    whenModal<frmFieldOrder>(opened, [](frmFieldOrder& d) {
        ASSERT_EQ(d.lstFields->count(), 2);
        // Item 0 is the ShipVia sort, because that order step was played first. Deleting it must
        // leave just OrderID ASC. The click goes to the viewport, whose coordinates visualItemRect
        // uses.
        QTest::mouseClick(d.lstFields->viewport(), Qt::LeftButton, {},
                          d.lstFields->visualItemRect(d.lstFields->item(0)).center());
        QTest::mouseClick(d.cmdDelete, Qt::LeftButton);   // the question answered Yes
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(w().cmdEditOrder, Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(kel().sEditMode, "Order");
    // The edit began in the grid, so these two checks show that the views have swapped.
    EXPECT_TRUE(w().txtSQL->isVisible());
    EXPECT_FALSE(w().dgrSQL->isVisible());
    EXPECT_EQ(driver.statement().last(), "ORDER BY [Orders].[OrderID] ASC") << driver.statement().join('\n').toStdString();
}

TEST_F(EditButtonsWidgets, ResetInTheGridViewLeavesTheEmptiedGridWithItsButtons)
{
    driver.play(steps({{"tables", "Orders"},
                       {"fields", "[Orders].[OrderID], [Orders].[ShipVia]"},
                       {"where", "[Orders].[ShipVia] = 1"},
                       {"distinct", "on"}}));
    QTest::mouseClick(w().cmdEditWhere, Qt::LeftButton);
    ASSERT_TRUE(w().cmdResetSQL->isEnabled());
    // The answer has to be in place before the click, because the reset asks its question during
    // it. Setting it back to 0 keeps the Yes from answering later boxes.
    driver.boxes().answer = core::vbYes;
    QTest::mouseClick(w().cmdResetSQL, Qt::LeftButton);
    driver.boxes().answer = 0;
    EXPECT_TRUE(w().dgrSQL->isVisible());
    // Compares pointers: the grid must show the very recordset that kel() holds after the reset,
    // not one left from before it.
    EXPECT_EQ(w().dgrSQL->recordset(), kel().rsWhere);
    EXPECT_EQ(kel().rsWhere->recordCount(), 0);
    // Buttons belong to columns, so each must still have one although the recordset has no rows.
    for (int c = 0; c < kel().rsWhere->fields().count(); ++c)
        EXPECT_TRUE(w().dgrSQL->hasCellButton(c)) << c;
    EXPECT_FALSE(w().chkDistinct->isChecked());
    // A widget can hold the focus only in an active window, and an offscreen window may not be
    // active, so the focus is checked just when it is.
    EXPECT_TRUE(w().optQuery[0]->hasFocus() || !w().isActiveWindow());
    QTest::mouseClick(w().cmdSQLView, Qt::LeftButton);
    // The reset drops the WHERE and DISTINCT set up above but keeps both fields, which leaves
    // exactly two lines.
    EXPECT_EQ(driver.statement(), (QStringList{"SELECT [Orders].[OrderID], [Orders].[ShipVia]", "FROM [Orders]"}));
}

} // namespace
