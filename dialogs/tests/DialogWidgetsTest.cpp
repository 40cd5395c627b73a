// The real dialogs, driven offscreen with QTest: the keypad's buttons and
// caret, double-clicks, the alias selected on a refusal, moves, the delete
// question, an edit through the real calculated-field dialog, and the keys
// and the close box that must close nothing or cancel.
#include "DialogFixture.h"

#include "dialogs/EditingDialogs.h"
#include "dialogs/frmCalcFields.h"
#include "dialogs/frmCriteriaBuilder.h"
#include "dialogs/frmFieldOrder.h"
#include "dialogs/frmTableJoinTypes.h"
#include "platform/forms/RichTextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The opener has a known size and place so that a dialog's centring on it can be measured. Tests
// build their dialogs as locals with it as parent; those are destroyed before the fixture, so the
// opener never deletes a dialog that lives on the stack.
class DialogWidgets : public DialogFixture {
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        opener.setFixedSize(600, 400);
        opener.move(100, 100);
        opener.show();
    }

    // Shows the dialog without blocking, so the test can go on driving it. The explicit activation
    // matters for the focus checks: QApplication::focusWidget() only reports a widget in an active
    // window.
    template <typename D>
    void showAndActivate(D& d)
    {
        d.show();
        QApplication::setActiveWindow(&d);
        d.activateWindow();
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // An option button takes clicks on its circle and caption only.
    static void click(QRadioButton* o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2)); }
    // An item view takes mouse events on its viewport, and visualItemRect() is in the viewport's
    // coordinates, so both the target and the point have to come from there.
    static void clickItem(QListWidget* l, int row)
    {
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
    static void doubleClickItem(QListWidget* l, int row)
    {
        const QPoint at = l->visualItemRect(l->item(row)).center();
        // The plain click makes the row current before the double-click arrives, as it would be
        // under a real mouse.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    }
    // Enter and Escape, wherever the focus stands, press nothing.
    static void pressEnterAndEscape(QDialog& d, QWidget* focus)
    {
        focus->setFocus();
        // QDialog by itself lets Enter press the default button and Escape reject. A key may be
        // handled by the focused widget or by the dialog, so both get it. Nothing is checked here;
        // callers look afterwards whether the dialog is still visible.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(focus, key);
            QTest::keyClick(&d, key);
        }
    }
    static void expectFixedWithoutMinMax(const QDialog& d)
    {
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
        // A QPushButton inside a QDialog is autoDefault unless told otherwise, and either property
        // would let Enter press it.
        for (const QPushButton* b : d.findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
            EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
        }
    }
    // Runs step once the modal dialog of type D has opened.
    template <typename D>
    static void whenModal(std::function<void(D&)> step)
    {
        // Has to be called before the modal call, which blocks: the zero timer fires in that
        // call's own event loop, when the dialog is up. The step must close the dialog, or the
        // modal call never returns. If another widget is modal, or none, the assertion leaves the
        // lambda and the step doesn't run.
        QTimer::singleShot(0, [step] {
            auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            step(*d);
        });
    }

    QWidget opener;
};

TEST_F(DialogWidgets, TheKeypadInsertsAtTheCaretAndMovesItToTheEnd)
{
    kel().sCriteriaText = QStringLiteral("= 5");
    frmCriteriaBuilder d(&opener);
    showAndActivate(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Build Field Value Criteria"));
    expectFixedWithoutMinMax(d);
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral("= 5"));
    EXPECT_EQ(d.txtCriteria->selStart(), 3);
    EXPECT_TRUE(d.insertButton[10]->font().bold());
    EXPECT_EQ(d.cmdDelete->text(), QStringLiteral("C&lear"));

    QTest::keyClick(d.txtCriteria, Qt::Key_Home);
    // Home has put the caret at 0, so " AND" lands before the old text, and the caret then goes to
    // the end: " AND= 5" has seven characters.
    click(d.findChild<QPushButton*>(QStringLiteral("cmdAnd")));
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" AND= 5"));
    EXPECT_EQ(d.txtCriteria->selStart(), 7);
    click(d.findChild<QPushButton*>(QStringLiteral("cmd7")));
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" AND= 57"));
    // A selection stays, behind the piece.
    d.txtCriteria->setSelStart(6);
    // Position 6 with length 2 selects "57". The "<>" goes in front of it, the text grows from 8
    // to 10 characters and the selection is dropped, so the x typed below is appended instead of
    // replacing anything.
    d.txtCriteria->setSelLength(2);
    click(d.findChild<QPushButton*>(QStringLiteral("cmdNotEqual")));
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" AND= <>57"));
    EXPECT_EQ(d.txtCriteria->selStart(), 10);
    EXPECT_EQ(d.txtCriteria->selLength(), 0);
    QTest::keyClicks(d.txtCriteria, QStringLiteral("x"));
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" AND= <>57x"));

    pressEnterAndEscape(d, d.cmdCriteriaOK);
    pressEnterAndEscape(d, d.cmdCriteriaCancel);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(kel().sCriteriaText, QStringLiteral("= 5"));

    click(d.cmdCriteriaOK);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(kel().bCriteriaChanged);
    EXPECT_EQ(kel().sCriteriaText, QStringLiteral(" AND= <>57x"));
}

TEST_F(DialogWidgets, TheKeypadsCloseBoxIsCancel)
{
    kel().sCriteriaText = QStringLiteral("= 5");
    // Starts as true, so that the false below can only come from this showing.
    kel().bCriteriaChanged = true;
    frmCriteriaBuilder d(&opener);
    showAndActivate(d);
    click(d.cmdDelete);
    EXPECT_EQ(d.txtCriteria->text(), QString());
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(kel().bCriteriaChanged);
    EXPECT_EQ(kel().sCriteriaText, QStringLiteral("= 5"));
}

TEST_F(DialogWidgets, TheKeypadOpensModalCentredOnItsOpenerAndReturnsWhenClosed)
{
    kel().sCriteriaText = QString();
    QPoint centre;
    // The step is queued first because showCriteriaBuilder() returns only after the keypad closes.
    // The centre is taken inside it, while the dialog is up, and compared afterwards.
    whenModal<frmCriteriaBuilder>([&centre](frmCriteriaBuilder& d) {
        centre = d.frameGeometry().center();
        click(d.findChild<QPushButton*>(QStringLiteral("cmd4")));
        click(d.findChild<QPushButton*>(QStringLiteral("cmd2")));
        click(d.cmdCriteriaOK);
    });
    dialogs::showCriteriaBuilder(&opener);
    EXPECT_TRUE(kel().bCriteriaChanged);
    EXPECT_EQ(kel().sCriteriaText, QStringLiteral("42"));
    // A few pixels are allowed, since halving odd sizes rounds.
    EXPECT_LE((centre - opener.frameGeometry().center()).manhattanLength(), 4);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogWidgets, CalcFieldsDoubleClicksBuildTheExpressionAndOkStoresIt)
{
    setQueryFields({"[Orders].[Amount]", "[Orders].[Id]"});
    frmCalcFields d(&opener);
    showAndActivate(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Calculated Fields"));
    expectFixedWithoutMinMax(d);
    EXPECT_TRUE(d.optFunctionType[1]->isChecked());
    // OK needs an expression and an alias: it stays off below while only the expression is filled,
    // and comes on once an alias is typed.
    EXPECT_FALSE(d.cmdOK->isEnabled());
    EXPECT_EQ(d.fraFunctionType->title(), QStringLiteral("Function Types"));
    EXPECT_FALSE(d.Image1->pixmap().isNull());

    click(d.optFunctionType[2]);
    EXPECT_EQ(d.lstFunctions->item(0)->text(), QStringLiteral("ABS(<<number>>)"));
    EXPECT_TRUE(d.optFunctionType[2]->isChecked());
    EXPECT_FALSE(d.optFunctionType[1]->isChecked());
    doubleClickItem(d.lstFunctions, 0);
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" ABS(<<number>>)"));
    EXPECT_EQ(d.lstFunctions->toolTip(), QStringLiteral("ABS(<<number>>)"));
    // Over the placeholder: the field takes its place.
    d.txtCriteria->setSelStart(5);
    // " ABS(" is five characters and "<<number>>" ten, so this selects exactly the placeholder.
    // Here, unlike on the keypad, an insert replaces the selection.
    d.txtCriteria->setSelLength(10);
    doubleClickItem(d.lstCalcFields, 0);
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" ABS([Orders].[Amount])"));
    EXPECT_EQ(d.txtCriteria->selStart(), d.txtCriteria->text().size());
    EXPECT_EQ(d.lstCalcFields->toolTip(), QStringLiteral("[Orders].[Amount]"));
    doubleClickItem(d.lstOperators, 3);
    EXPECT_EQ(d.txtCriteria->text(), QStringLiteral(" ABS([Orders].[Amount])*"));
    EXPECT_FALSE(d.cmdOK->isEnabled());

    QTest::keyClicks(d.txtAlias, QStringLiteral("Size"));
    EXPECT_TRUE(d.cmdOK->isEnabled());
    pressEnterAndEscape(d, d.cmdOK);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(kel().rsCalcFields->recordCount(), 0);
    QTest::keyClicks(d.txtCriteria, QStringLiteral("2"));
    click(d.cmdOK);
    EXPECT_FALSE(d.isVisible());
    // The blank that came in front of ABS is gone from the stored expression, and the third cell,
    // the output mark, is YES without being set here.
    EXPECT_EQ(rows(kel().rsCalcFields), QStringList({"ABS([Orders].[Amount])*2|Size|YES"}));
}

TEST_F(DialogWidgets, CalcFieldsSelectsTheRefusedAliasForCorrection)
{
    addCalcRow("[Orders].[Id]*2", "Twice");
    frmCalcFields d(&opener);
    showAndActivate(d);
    QTest::keyClicks(d.txtCriteria, QStringLiteral("[Orders].[Id]*3"));
    // "twice" against the stored "Twice": aliases are compared without regard to letter case. The
    // refusal leaves the dialog open and selects the alias, so that the next keys replace it.
    QTest::keyClicks(d.txtAlias, QStringLiteral("twice"));
    click(d.cmdOK);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Alias already exists.\r\nAll Alias must be unique."));
    EXPECT_EQ(d.txtAlias->selectedText(), QStringLiteral("twice"));
    EXPECT_EQ(QApplication::focusWidget(), d.txtAlias);
    // Typing over the selection corrects it.
    QTest::keyClicks(d.txtAlias, QStringLiteral("Thrice"));
    click(d.cmdOK);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(column(kel().rsCalcFields, QStringLiteral("Alias")), QStringList({"Twice", "Thrice"}));
}

TEST_F(DialogWidgets, CalcFieldsCloseBoxIsCancel)
{
    kel().bCalcFieldOK = true;
    frmCalcFields d(&opener);
    showAndActivate(d);
    QTest::keyClicks(d.txtCriteria, QStringLiteral("1+1"));
    QTest::keyClicks(d.txtAlias, QStringLiteral("Two"));
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(kel().bCalcFieldOK);
    EXPECT_EQ(kel().rsCalcFields->recordCount(), 0);
}

TEST_F(DialogWidgets, FieldOrderMovesDeletesAndConfirmsThroughItsButtons)
{
    addOrderRow("[T].[A]", "[T].[A] ASC");
    addOrderRow("[T].[B]", "[T].[B] DESC");
    addOrderRow("[T].[C]", "[T].[C] ASC");
    // The mode is chosen before the form is built; in Order mode the output box, the Edit button
    // and the alias list are hidden.
    kel().sEditMode = QStringLiteral("Order");
    frmFieldOrder d(&opener);
    showAndActivate(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Order Fields"));
    expectFixedWithoutMinMax(d);
    EXPECT_FALSE(d.chkOutput->isVisibleTo(&d));
    EXPECT_FALSE(d.cmdEdit->isVisibleTo(&d));
    EXPECT_FALSE(d.lstAlias->isVisibleTo(&d));
    EXPECT_EQ(d.fraMove->title(), QStringLiteral("Order"));
    EXPECT_FALSE(d.cmdUpDown[0]->isEnabled());
    EXPECT_FALSE(d.cmdDelete->isEnabled());

    // Button 0 moves up and button 1 down, and each is off where the row can't go further: down on
    // the last row, up on the first.
    clickItem(d.lstFields, 2);
    EXPECT_TRUE(d.cmdUpDown[0]->isEnabled());
    EXPECT_FALSE(d.cmdUpDown[1]->isEnabled());
    EXPECT_TRUE(d.cmdDelete->isEnabled());
    click(d.cmdUpDown[0]);
    click(d.cmdUpDown[0]);
    EXPECT_EQ(d.lstFields->currentRow(), 0);
    EXPECT_EQ(d.lstFields->item(0)->text(), QStringLiteral("[T].[C] ASC"));
    EXPECT_FALSE(d.cmdUpDown[0]->isEnabled());
    EXPECT_TRUE(d.cmdUpDown[1]->isEnabled());

    // Two moves up have made the list C, A, B, so row 2 is B. Moves change only the list until OK,
    // so deleting B reads A, C back from the recordset.
    clickItem(d.lstFields, 2);
    // The recorder answers during the click, so the answer has to be set before it.
    boxes.answer = core::vbYes;
    click(d.cmdDelete);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, QStringLiteral("Are you sure you want to Delete selected Field ?"));
    // The deletion refilled the list from the recordset: the moves are gone.
    ASSERT_EQ(d.lstFields->count(), 2);
    EXPECT_EQ(d.lstFields->item(0)->text(), QStringLiteral("[T].[A] ASC"));
    EXPECT_EQ(d.lstFields->item(1)->text(), QStringLiteral("[T].[C] ASC"));
    EXPECT_FALSE(d.cmdDelete->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.cmdOK);

    pressEnterAndEscape(d, d.cmdOK);
    EXPECT_TRUE(d.isVisible());
    clickItem(d.lstFields, 1);
    click(d.cmdUpDown[0]);
    click(d.cmdOK);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(column(kel().rsOrderBy, QStringLiteral("OrderBy")), QStringList({"[T].[C] ASC", "[T].[A] ASC"}));
}

TEST_F(DialogWidgets, FieldOrderEditsThroughTheRealCalculatedFieldDialog)
{
    addCalcRow("[T].[A]*2", "Twice", "No");
    // The order row sorts by the calculated expression itself, so an edit of the field has to
    // change this row too.
    addOrderRow("[T].[A]*2", "[T].[A]*2 DESC");
    kel().sEditMode = QStringLiteral("Calc");
    frmFieldOrder d(&opener);
    showAndActivate(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit Calculated Fields"));
    clickItem(d.lstFields, 0);
    EXPECT_TRUE(d.cmdEdit->isEnabled());
    EXPECT_FALSE(d.chkOutput->isChecked());
    EXPECT_EQ(d.txtAlias->text(), QStringLiteral("Twice"));
    QWidget* calcOpener = nullptr;
    QString shownExpression;
    bool aliasEnabled = true;
    // The click on Edit blocks until the inner dialog closes, so what it showed is copied out here
    // and checked after the click has returned.
    whenModal<frmCalcFields>([&](frmCalcFields& c) {
        calcOpener = c.parentWidget();
        shownExpression = c.txtCriteria->text();
        aliasEnabled = c.txtAlias->isEnabled();
        c.txtCriteria->setText(QStringLiteral("[T].[A]*3"));
        click(c.cmdOK);
    });
    click(d.cmdEdit);
    EXPECT_EQ(calcOpener, &d);
    EXPECT_EQ(shownExpression, QStringLiteral("[T].[A]*2"));
    EXPECT_FALSE(aliasEnabled);
    EXPECT_EQ(d.lstFields->item(0)->text(), QStringLiteral("[T].[A]*3"));
    EXPECT_EQ(d.lstFields->currentRow(), 0);
    EXPECT_EQ(rows(kel().rsCalcFields), QStringList({"[T].[A]*3|Twice|No"}));
    // The sort direction survives: only the expression in front of it is replaced, "[T].[A]*2
    // DESC" becoming "[T].[A]*3 DESC".
    EXPECT_EQ(rows(kel().rsOrderBy), QStringList({"[T].[A]*3|[T].[A]*3 DESC|"}));
    // The output box writes through to rsCalcFields on the click; no OK is needed.
    click(d.chkOutput);
    EXPECT_EQ(column(kel().rsCalcFields, QStringLiteral("OutputYes/No")), QStringList({"YES"}));
    d.close();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogWidgets, TheJoinTypeDialogPressesNothingOnEnterOrEscape)
{
    frmTableJoinTypes d(&opener);
    showAndActivate(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Join Properties"));
    expectFixedWithoutMinMax(d);
    EXPECT_EQ(d.Label4->text(), QStringLiteral("1: All records from right and left Tables that match."));
    EXPECT_EQ(d.cmdOK->text(), QStringLiteral("&OK"));
    // No option starts out chosen; the two clicks below then show that a later choice releases the
    // earlier one.
    for (QRadioButton* o : d.optJoinType)
        EXPECT_FALSE(o->isChecked());
    click(d.optJoinType[1]);
    click(d.optJoinType[2]);
    EXPECT_EQ(d.presenter().joinType(), QStringLiteral("<="));
    EXPECT_FALSE(d.optJoinType[1]->isChecked());
    pressEnterAndEscape(d, d.cmdOK);
    pressEnterAndEscape(d, d.cmdCancel);
    EXPECT_TRUE(d.isVisible());
    click(d.cmdOK);
    EXPECT_FALSE(d.isVisible());

    frmTableJoinTypes closed(&opener);
    showAndActivate(closed);
    closed.close();
    EXPECT_FALSE(closed.isVisible());
}

TEST_F(DialogWidgets, TheJoinTypeDialogOpensCentredOnItsOpenerOutsideTheTaskbar)
{
    // Moved away from the place set in SetUp(), so the centring must follow the opener's current
    // position.
    opener.setGeometry(200, 150, 700, 500);
    opener.show();
    QPoint centre;
    bool transient = false;
    QString choice;
    whenModal<frmTableJoinTypes>([&](frmTableJoinTypes& d) {
        centre = d.frameGeometry().center();
        // A dialog owned by its opener has no taskbar entry of its own.
        transient = d.windowType() == Qt::Dialog && d.parentWidget() == &opener;
        click(d.optJoinType[0]);
        click(d.optJoinType[2]);
        // Read inside the step, because the reference to the dialog is not to be relied on once
        // the modal call has ended.
        choice = d.presenter().joinType();
        click(d.cmdOK);
    });
    dialogs::showTableJoinTypes(&opener);
    EXPECT_LE((centre - opener.frameGeometry().center()).manhattanLength(), 4);
    EXPECT_TRUE(transient);
    EXPECT_EQ(choice, QStringLiteral("<="));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
