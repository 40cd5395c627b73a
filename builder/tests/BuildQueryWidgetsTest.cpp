// The Build Query tab through its real widgets, offscreen: the value boxes,
// the mode options, the preview, and the criteria grid's cells, buttons,
// header and splits.
#include "builder/tests/RecordingUiServices.h"
#include "builder/tests/WindowDriver.h"
#include "builder/tests/WindowFixture.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "platform/forms/RichTextBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Every test here starts from a reset kel(), the sample database and a shown, active window
// already turned to the Build Query tab. boxes and ui are members, so they are constructed before
// SetUp runs and are still there while TearDown unloads the window. w is a QPointer and turns null
// by itself once the window is deleted.
class BuildQueryWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the reset comes first so that it cannot wipe the settings below, and
        // the settings come before Show so that the window finds them when it loads. A failed
        // ASSERT here makes the test body be skipped, while TearDown still runs.
        resetKel();
        KelGlobalDeclarations& k = kel();
        ASSERT_TRUE(OpenDatabaseConnection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                                               + QStringLiteral(TESSERA_SAMPLE_DB),
                                           0, 0, QString(), QString())
                        .isEmpty());
        k.sRunTimeControlCaption = QStringLiteral("Sales queries");
        k.bAllowValueSearch = true;
        k.bAllowGroupByOption = true;
        k.bAllowOrderByOption = true;
        k.sDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
        k.colTables = std::make_unique<core::Collection>();
        k.colTables->add(QStringLiteral("[Orders]"));
        w = frmKel::instance();
        w->Show(false);
        ASSERT_TRUE(w->isLoaded());
        QApplication::setActiveWindow(w);
        // Qt reports a focus widget only while one of the application's windows is active, and
        // typeIntoCell and the hasFocus checks depend on that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        hands::clickTab(*w, 3);
    }
    void TearDown() override { windowfixture::unloadWindow(); }

    frmKelState& s() { return w->state(); }
    // Gives the position in colQueryFields, or -1 for a name that is not in it. The callers use
    // the position as a row of the field list, so the two must be in the same order.
    int fieldIndex(const QString& field) { return int(kel().colQueryFields->toStringList().indexOf(field)); }
    // The ASSERT leaves only this helper, not the calling test, so a missing operator is reported
    // and the test runs on.
    void pick(const QString& field, const QString& op)
    {
        hands::clickItem(w->lstSelectedFields, fieldIndex(field));
        ASSERT_TRUE(hands::clickItem(w->lstOperands, op));
    }

    QTableView* pane(int i = 0) const { return w->dgrSQL->split(i); }
    void clickCell(int row, int column)
    {
        // Works on the first split. The scroll has to come before visualRect, because that
        // rectangle is in viewport coordinates and a cell out of view would be clicked outside the
        // viewport.
        QTableView* p = pane();
        p->scrollTo(w->dgrSQL->model()->index(row, column));
        QTest::mouseClick(p->viewport(), Qt::LeftButton, {},
                          p->visualRect(w->dgrSQL->model()->index(row, column)).center());
    }
    // Opens the editor the way a user does, by typing over the cell: for "France" the F goes to
    // the grid, "rance" to the editor that now has the focus, and Return commits. The text must
    // have at least one character, and the first one must exist in Latin-1.
    void typeIntoCell(int row, int column, const QString& text)
    {
        clickCell(row, column);
        QTest::keyClick(pane(), text.at(0).toLatin1());
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != pane()) << "no editor opened";
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    QPointer<frmKel> w;
};

TEST_F(BuildQueryWidgets, TypingAndChoosingInTheValueBoxes)
{
    pick(QStringLiteral("[Orders].[ShipCountry]"), QStringLiteral("="));
    int changes = 0, clicks = 0;
    // The handlers in place are copied first and called from the counting ones, so the window
    // behaves as before while the calls are counted.
    const auto change = s().cmbAvailableValues1.onChange;
    const auto click = s().cmbAvailableValues1.onClick;
    s().cmbAvailableValues1.onChange = [&] { ++changes; change(); };
    s().cmbAvailableValues1.onClick = [&] { ++clicks; click(); };

    hands::typeInto(w->cmbAvailableValues1, QStringLiteral("Fra"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(s().cmbAvailableValues1.text(), "Fra");
    EXPECT_TRUE(w->cmdCommit->isEnabled());
    EXPECT_EQ(w->cmbAvailableValues1->toolTip(), "Fra");

    QTest::mouseClick(w->cmdFieldValues, Qt::LeftButton);
    ASSERT_GT(w->cmbAvailableValues1->count(), 5);
    // The search leaves its first value in the box in place of the typed "Fra". The counter is
    // cleared next so that only the choice below is counted.
    EXPECT_EQ(w->cmbAvailableValues1->currentText(), w->cmbAvailableValues1->itemText(0));
    EXPECT_EQ(s().stbOrv.text(), "Ready ...");
    changes = 0;
    hands::chooseEntry(w->cmbAvailableValues1, 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 0);   // a choice runs the handling once, as a click
    EXPECT_EQ(s().cmbAvailableValues1.text(), w->cmbAvailableValues1->itemText(3));
    EXPECT_EQ(w->cmbAvailableValues1->toolTip(), w->cmbAvailableValues1->itemText(3));

    // A new field pick empties the box: its list runs nothing, its text once.
    changes = 0;
    hands::clickItem(w->lstSelectedFields, fieldIndex(QStringLiteral("[Orders].[Freight]")));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(w->cmbAvailableValues1->count(), 0);
    EXPECT_EQ(w->cmbAvailableValues1->currentText(), "");
    EXPECT_FALSE(w->cmdCommit->isEnabled());
}

TEST_F(BuildQueryWidgets, TheOperatorListShowsEveryEntryWholeInEveryModeAndAtTheSmallestWindow)
{
    QListWidget* list = w->lstOperands;
    // Measures an entry in two ways: its text against the width of its own row, and its size hint
    // against the viewport. The scroll bar's maximum of 0 adds that there is nothing to scroll to
    // sideways. Pending events run first so that a mode or size change has reached the layout.
    const auto everyEntryWhole = [&](const char* mode) {
        SCOPED_TRACE(mode);
        QApplication::processEvents();
        ASSERT_GT(list->count(), 0);
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            EXPECT_LE(list->fontMetrics().horizontalAdvance(text), list->visualItemRect(list->item(i)).width())
                << text.toStdString();
            EXPECT_LE(list->sizeHintForIndex(list->model()->index(i, 0)).width(), list->viewport()->width())
                << text.toStdString();
        }
    };
    ASSERT_TRUE(list->findItems(QStringLiteral("does not contain"), Qt::MatchExactly).size() == 1);
    everyEntryWhole("where");
    w->resize(w->minimumSizeHint());
    everyEntryWhole("where, smallest window");
    hands::click(w->optQuery[1]);
    everyEntryWhole("group");
    hands::click(w->optQuery[2]);
    everyEntryWhole("order");
    hands::click(w->optQuery[0]);
    everyEntryWhole("where again");
    // A host's font reaches the window after the list has its entries.
    QFont larger = w->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    w->setFont(larger);
    everyEntryWhole("a larger font");
}

TEST_F(BuildQueryWidgets, TheValueSearchRefusesEveryAliasAlsoOneWithAPointAndSearchesEveryColumn)
{
    KelGlobalDeclarations& k = kel();
    const auto addRow = [](const ado::RecordsetPtr& rs, const QList<QPair<QString, core::Variant>>& cells) {
        rs->addNew();
        for (const auto& [name, value] : cells)
            rs->setValue(name, value);
        rs->update();
    };
    addRow(k.rsGroupBy, {{"FieldName", "[Orders].[Freight]"}, {"GroupBy", "SUM([Orders].[Freight])"},
                         {"FieldAlias", "Net.Total"}, {"OutputYes/No", "YES"}});
    addRow(k.rsGroupBy, {{"FieldName", "[Orders].[Freight]"}, {"GroupBy", "MAX([Orders].[Freight])"},
                         {"FieldAlias", "MAXOFFreight"}, {"OutputYes/No", "YES"}});
    addRow(k.rsCalcFields, {{"CalcField", "[Orders].[Freight] * 0.1"}, {"Alias", "Tax.Rate"}, {"OutputYes/No", "YES"}});
    // Puts the new aliases into the field list. The rows above went straight into the recordsets,
    // so without this clickItem would not find them by text.
    w->presenter().FillQueryFieldList();

    struct Case {
        const char* entry;
        bool alias;
    };
    // The first three are aliases, two of them with a point that could be taken for the one
    // between table and column. The plain column stands last, so the value list is still empty
    // when the aliases are checked.
    const Case cases[] = {
        {"Net.Total", true}, {"MAXOFFreight", true}, {"Tax.Rate", true}, {"[ShipCountry]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The recorder keeps its boxes between rounds, so without this the count of 1 would hold
        // for the first alias only.
        boxes.boxes.clear();
        ASSERT_TRUE(hands::clickItem(w->lstSelectedFields, QString::fromLatin1(c.entry)));
        ASSERT_TRUE(hands::clickItem(w->lstOperands, QStringLiteral("=")));
        ASSERT_TRUE(w->cmdFieldValues->isEnabled());
        QTest::mouseClick(w->cmdFieldValues, Qt::LeftButton);
        if (c.alias) {
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].prompt, "Value search not possible.\r\nSelected Field is a Calculated or Group Field");
            EXPECT_EQ(boxes.boxes[0].title, "Sales queries");
            EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
            EXPECT_EQ(w->cmbAvailableValues1->count(), 0);
        } else {
            EXPECT_TRUE(boxes.boxes.isEmpty());
            EXPECT_GT(w->cmbAvailableValues1->count(), 5);
        }
        EXPECT_EQ(s().stbOrv.text(), "Ready ...");
    }
}

TEST_F(BuildQueryWidgets, TheModeOptionsAndThePreviewWithAnAmpersand)
{
    hands::click(w->optQuery[1]);
    // Each mode has its own operators: 10 for Group, 2 for Order and 17 for Where. In Group the
    // list is filled but still disabled, with no field picked yet.
    EXPECT_EQ(w->lstOperands->count(), 10);
    EXPECT_EQ(w->fraBuildQuery->title(), "&Group");
    EXPECT_FALSE(w->lstOperands->isEnabled());
    hands::click(w->optQuery[2]);
    EXPECT_EQ(w->lstOperands->count(), 2);
    hands::click(w->optQuery[0]);
    EXPECT_EQ(w->lstOperands->count(), 17);

    pick(QStringLiteral("[Orders].[ShipName]"), QStringLiteral("contains"));
    hands::typeInto(w->cmbAvailableValues1, QStringLiteral("A&B"));
    EXPECT_EQ(s().fraBuildQuery.caption(), "&Where [ShipName] contains A&B");
    // On screen the mode keeps its access key and the typed "&" shows as typed.
    EXPECT_EQ(w->fraBuildQuery->title(), "&Where [ShipName] contains A&&B");

    QTest::mouseClick(w->cmdCommit, Qt::LeftButton);
    EXPECT_TRUE(s().txtSQL.text().contains("LIKE '%A&B%'")) << s().txtSQL.text().toStdString();
    // The state breaks lines with CR LF and the widget returns LF alone, so the line ends are made
    // equal before comparing.
    EXPECT_EQ(w->txtSQL->toPlainText(), QString(s().txtSQL.text()).replace("\r\n", "\n"));
    EXPECT_TRUE(w->cmbAvailableValues1->hasFocus());   // ready for the next value

    hands::click(w->optQuery[2]);
    pick(QStringLiteral("[Orders].[Freight]"), QStringLiteral("DESC"));
    QTest::mouseClick(w->cmdCommit, Qt::LeftButton);
    EXPECT_TRUE(w->lstSelectedFields->hasFocus());
}

TEST_F(BuildQueryWidgets, TheCriteriaGridCellsButtonsHeaderAndSplits)
{
    QTest::mouseClick(w->cmdEditWhere, Qt::LeftButton);
    ASSERT_TRUE(w->dgrSQL->isVisible());
    EXPECT_FALSE(w->txtSQL->isVisible());
    EXPECT_EQ(w->dgrSQL->recordset(), kel().rsWhere);
    const int country = kel().rsWhere->fields().indexOf(QStringLiteral("[Orders].[ShipCountry]"));
    const int freight = kel().rsWhere->fields().indexOf(QStringLiteral("[Orders].[Freight]"));
    ASSERT_GE(country, 0);
    EXPECT_TRUE(w->dgrSQL->hasCellButton(country));

    // A typed cell on the new-row line becomes a row, normalised.
    typeIntoCell(0, country, QStringLiteral("France"));
    // Row 0 is the new-row line while the recordset is empty and a real row from here on, so the
    // freight cell typed next goes into the same row.
    ASSERT_EQ(kel().rsWhere->recordCount(), 1);
    EXPECT_EQ(w->dgrSQL->cellText(0, country), "= 'France'");
    typeIntoCell(0, freight, QStringLiteral("42"));
    EXPECT_EQ(w->dgrSQL->cellText(0, freight), "= 42");

    // The cell button opens the keypad with the cell's text.
    QString handed;
    // Plays the user at the keypad. It first notes what the cell handed over, then leaves a bare
    // Germany in sCriteriaText and sets bCriteriaChanged. The operator and quotes seen in the cell
    // afterwards are therefore added after the dialog's answer.
    ui.answerOk([&] {
        handed = kel().sCriteriaText;
        kel().sCriteriaText = QStringLiteral("Germany");
        kel().bCriteriaChanged = true;
    });
    clickCell(0, country);
    QToolButton* button = pane()->viewport()->findChild<QToolButton*>();
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(handed, "= 'France'");
    EXPECT_EQ(w->dgrSQL->cellText(0, country), "= 'Germany'");
    EXPECT_TRUE(w->dgrSQL->hasCellButton(country));

    // A header click widens the column to the current cell's text.
    QHeaderView* header = pane()->horizontalHeader();
    pane()->scrollTo(w->dgrSQL->model()->index(0, country));
    // The middle of the section is clicked because a press near its edge would start a resize. The
    // scroll above matters, since the section's position is counted from the visible part.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(country) + header->sectionSize(country) / 2,
                             header->height() / 2));
    // The text has 11 characters, so 1100 twips comes to 100 for each.
    EXPECT_NEAR(w->dgrSQL->columnWidthTwips(country), 1100, 1);   // = 'Germany'

    // Splits.
    EXPECT_FALSE(w->cmdDeleteSplit->isEnabled());
    QTest::mouseClick(w->cmdSplit, Qt::LeftButton);
    EXPECT_EQ(w->dgrSQL->splitCount(), 2);
    EXPECT_TRUE(w->cmdDeleteSplit->isEnabled());
    QTest::mouseClick(w->cmdDeleteSplit, Qt::LeftButton);
    EXPECT_EQ(w->dgrSQL->splitCount(), 1);
    EXPECT_FALSE(w->cmdDeleteSplit->isEnabled());

    // Back to the statement: the grid's conditions are in it.
    QTest::mouseClick(w->cmdSQLView, Qt::LeftButton);
    EXPECT_TRUE(w->txtSQL->isVisible());
    EXPECT_TRUE(s().txtSQL.text().contains("[Orders].[ShipCountry] = 'Germany'")) << s().txtSQL.text().toStdString();
}

TEST_F(BuildQueryWidgets, AnOverlongCellIsRefusedWithAMessage)
{
    QTest::mouseClick(w->cmdEditWhere, Qt::LeftButton);
    const int country = kel().rsWhere->fields().indexOf(QStringLiteral("[Orders].[ShipCountry]"));
    typeIntoCell(0, country, QString(600, u'x'));
    EXPECT_EQ(kel().rsWhere->recordCount(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].buttons, core::vbCritical | core::vbOKOnly);
}

TEST_F(BuildQueryWidgets, ACellWhoseConditionWouldNotFitKeepsWhatItHeldTypedOrFromTheKeypad)
{
    QTest::mouseClick(w->cmdEditWhere, Qt::LeftButton);
    const int country = kel().rsWhere->fields().indexOf(QStringLiteral("[Orders].[ShipCountry]"));
    typeIntoCell(0, country, QStringLiteral("France"));
    ASSERT_EQ(w->dgrSQL->cellText(0, country), "= 'France'");
    // With "= '" in front and "'" behind, 547 characters become 551, one more than the 550
    // allowed; 546 would just fit.
    const QString over(547, u'x');   // fits the cell, "= '...'" would not

    struct Case {
        const char* name;
        bool keypad;
        int row;   // 1: the new-row line
        // The tail of the message: typed text has already been in the cell and is put back, while
        // the keypad's text never got there.
        const char* outcome;
    };
    const Case cases[] = {
        {"typed on the row", false, 0, "the cell is put back to what it held before the edit"},
        {"typed on the new-row line", false, 1, "the cell is put back to what it held before the edit"},
        {"keypad on the row", true, 0, "nothing was written"},
        {"keypad on the new-row line", true, 1, "nothing was written"},
    };
    // The rounds share one grid, so each must leave the row, the new-row line and the cell as it
    // found them, or the next would start from the wrong state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        if (c.keypad) {
            ui.answerOk([&] {
                kel().sCriteriaText = over;
                kel().bCriteriaChanged = true;
            });
            clickCell(c.row, country);
            QToolButton* button = pane()->viewport()->findChild<QToolButton*>();
            ASSERT_TRUE(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            typeIntoCell(c.row, country, over);
        }
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].prompt,
                  "The condition would be longer than the 550 characters a criteria cell holds; " + QString(c.outcome) + ".");
        EXPECT_EQ(kel().rsWhere->recordCount(), 1);
        EXPECT_EQ(w->dgrSQL->model()->rowCount(), 2);   // the row and the new-row line
        EXPECT_EQ(w->dgrSQL->cellText(0, country), "= 'France'");
    }
    QTest::mouseClick(w->cmdSQLView, Qt::LeftButton);
    EXPECT_TRUE(s().txtSQL.text().contains("[Orders].[ShipCountry] = 'France'")) << s().txtSQL.text().toStdString();
    EXPECT_FALSE(s().txtSQL.text().contains("xxx"));
}

} // namespace
