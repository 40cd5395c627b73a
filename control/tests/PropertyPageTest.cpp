/*
 * Drives the OrvConnection property page against a fake control and a temporary SQLite database.
 * SelectionChanged loads the control's properties into the widgets and, when a connection string
 * and a command type are given, connects and fills the pick list. Edits and picks then change the
 * page's own state, and ApplyChanges writes five properties back. Message boxes are recorded
 * instead of shown, so a test can count failures by them. Connection results go into the shared
 * kel() globals, which are reset around every test.
 */
#include "MsgBoxRecorder.h"
#include "SqliteFixture.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OrvConnection.h"
#include "platform/datalink/DataLink.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// A control as the page sees it: properties by name, and every write kept.
class FakeControl : public PropertyPageTarget {
public:
    // A name that is not in the map gives an invalid QVariant.
    QVariant pageProperty(const QString& name) const override { return values.value(name); }
    void setPageProperty(const QString& name, const QVariant& value) override
    {
        // Names are kept in order and with repeats, so a test can check the sequence of writes as
        // well as the values.
        writes.append(name);
        values[name] = value;
    }
    // Starts as a control that has not been set up: no connection, type or tables, and both
    // timeouts at 60.
    QVariantMap values{{"OrvCommandTimeout", 60}, {"ConnectionTimeout", 60}, {"OrvConnectionString", ""},
                       {"OrvCommandType", ""}, {"OrvTableString", ""}};
    QStringList writes;
};

QStringList texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QStringList selectedTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out.append(list->item(i)->text());
    return out;
}

class PropertyPage : public ::testing::Test {
protected:
    void SetUp() override { resetKel(); }
    void TearDown() override { resetKel(); }

    // The mixed case of beta and Alpha matters: a plain comparison by character code puts capitals
    // first, so these names and Gamma show whether sorting ignores case.
    SqliteFile db{"CREATE TABLE beta (A INTEGER); CREATE TABLE Alpha (B INTEGER);"
                  "CREATE VIEW Gamma AS SELECT * FROM Alpha;"};
    FakeControl control;
    // As a fixture member, the recorder is in place before any page exists and until TearDown has
    // run, so no real box can block the test.
    MsgBoxRecorder boxes;
};

TEST_F(PropertyPage, OpeningOnAConnectedControlFillsThePickList)
{
    control.values["OrvConnectionString"] = db.connectionString();
    control.values["OrvCommandType"] = "Tables";
    control.values["OrvTableString"] = ";[Alpha];[beta]";
    OrvConnection page;
    page.SelectionChanged({&control});

    EXPECT_EQ(texts(page.lstKelSelTables), (QStringList{"*", "[Alpha]", "[beta]"}));   // sorted, case ignored
    EXPECT_TRUE(page.lstKelSelTables->isEnabled());
    // The tables from the property appear in the second list only; they are not marked as selected
    // in the pick list.
    EXPECT_TRUE(selectedTexts(page.lstKelSelTables).isEmpty());
    EXPECT_EQ(texts(page.lstKelSelectedTables), (QStringList{"[Alpha]", "[beta]"}));
    EXPECT_EQ(kel().colTables->toStringList(), (QStringList{"[Alpha]", "[beta]"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(PropertyPage, TableStringWithoutLeadingSemicolonGivesTheSameEntries)
{
    control.values["OrvTableString"] = "[Alpha];[beta]";
    OrvConnection page;
    page.SelectionChanged({&control});
    EXPECT_EQ(texts(page.lstKelSelectedTables), (QStringList{"[Alpha]", "[beta]"}));
    // The entries come from the table string alone, so they show even though the page has not
    // connected.
    EXPECT_FALSE(page.cmbKelCommandType->isEnabled());   // no connection string
}

TEST_F(PropertyPage, StarPicksEveryTableAndApplyWritesTheFiveProperties)
{
    control.values["OrvConnectionString"] = db.connectionString();
    control.values["OrvCommandType"] = "Both";
    // A table that the database does not have, to show that a pick replaces the old table string
    // instead of adding to it.
    control.values["OrvTableString"] = ";[Old]";
    OrvConnection page;
    page.SelectionChanged({&control});
    EXPECT_EQ(texts(page.lstKelSelTables), (QStringList{"*", "[Alpha]", "[beta]", "[Gamma]"}));

    // The page reacts within this call: it takes the selection off the star again and selects all
    // the other rows, so the star itself does not get into the table string.
    page.lstKelSelTables->item(0)->setSelected(true);
    EXPECT_FALSE(page.lstKelSelTables->item(0)->isSelected());
    EXPECT_EQ(selectedTexts(page.lstKelSelTables), (QStringList{"[Alpha]", "[beta]", "[Gamma]"}));
    // Every entry has a semicolon in front, including the first.
    EXPECT_EQ(page.sPageTableString, ";[Alpha];[beta];[Gamma]");
    EXPECT_TRUE(page.changed());

    page.ApplyChanges();
    // Fixes the order of the writes and that all five happen, although only the table string was
    // changed here.
    EXPECT_EQ(control.writes, (QStringList{"OrvConnectionString", "OrvCommandTimeout", "ConnectionTimeout",
                                           "OrvCommandType", "OrvTableString"}));
    EXPECT_EQ(control.values["OrvTableString"].toString(), ";[Alpha];[beta];[Gamma]");
    EXPECT_EQ(control.values["OrvCommandTimeout"].toString(), "60");
}

TEST_F(PropertyPage, ViewsListsOnlyViews)
{
    control.values["OrvConnectionString"] = db.connectionString();
    control.values["OrvCommandType"] = "Views";
    OrvConnection page;
    page.SelectionChanged({&control});
    EXPECT_EQ(texts(page.lstKelSelTables), (QStringList{"*", "[Gamma]"}));
}

// A pick from the combo's list, as the developer makes it.
void pick(QComboBox* combo, const QString& item)
{
    // The popup has to be open for its rows to have a place to click. A real click is used because
    // setCurrentIndex with the index already shown changes nothing, while a click also reports
    // picking the same item again.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect place = view->visualRect(view->model()->index(combo->findText(item), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
}

TEST_F(PropertyPage, EveryPickOfACommandTypeConnectsOnceAlsoForTheTypeShown)
{
    // Each connection attempt fails with a box of its own, so the boxes count them.
    control.values["OrvConnectionString"] = "Provider=Nothing;Data Source=x";
    control.values["OrvCommandType"] = "Tables";
    OrvConnection page;
    // The popup and the mouse clicks need a visible page.
    page.show();
    page.SelectionChanged({&control});
    // Loading the control already makes one attempt, so the boxes are cleared before each step.
    EXPECT_EQ(boxes.boxes.size(), 1);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"the type shown", [&] { pick(page.cmbKelCommandType, "Tables"); }},
        {"another type", [&] { pick(page.cmbKelCommandType, "Views"); }},
        {"typing", [&] { QTest::keyClick(page.cmbKelCommandType->lineEdit(), Qt::Key_S); }},
    };
    // The steps build on each other: the second leaves Views in the field, and the typed s then
    // makes it Viewss.
    for (const Step& step : steps) {
        boxes.boxes.clear();
        step.act();
        EXPECT_EQ(boxes.boxes.size(), 1) << step.what;
    }
    EXPECT_EQ(page.cmbKelCommandType->currentText(), "Viewss");
}

TEST_F(PropertyPage, BothListsTheSystemTablesToo)
{
    SqliteFile counted{"CREATE TABLE Counted (Id INTEGER PRIMARY KEY AUTOINCREMENT); CREATE VIEW V AS SELECT * FROM Counted;"};
    control.values["OrvConnectionString"] = counted.connectionString();
    control.values["OrvCommandType"] = "Both";
    OrvConnection page;
    page.SelectionChanged({&control});
    EXPECT_EQ(texts(page.lstKelSelTables), (QStringList{"*", "[Counted]", "[sqlite_sequence]", "[V]"}));

    control.values["OrvCommandType"] = "Tables";
    // A second page on the same database, now with Tables: the view and sqlite_sequence are both
    // left out.
    OrvConnection tablesOnly;
    tablesOnly.SelectionChanged({&control});
    EXPECT_EQ(texts(tablesOnly.lstKelSelTables), (QStringList{"*", "[Counted]"}));
}

TEST_F(PropertyPage, ABadTimeoutIsRefusedAndBecomes60)
{
    OrvConnection page;
    page.SelectionChanged({&control});
    for (const char* bad : {"x", "", "-1"}) {
        boxes.boxes.clear();
        // Setting a good value first makes the bad one a change from 5, so ending at 60 shows a
        // fixed fallback and not a return to the last good value. One box in total also means that
        // neither 5 nor the 60 put in by the page raises one.
        page.txtConnectionTimeout->setText("5");
        page.txtConnectionTimeout->setText(bad);
        ASSERT_EQ(boxes.boxes.size(), 1) << bad;
        EXPECT_EQ(boxes.boxes[0].prompt, "Must be a number greater or equal to 0");
        EXPECT_EQ(boxes.boxes[0].title, "OrvConnection Control");
        EXPECT_EQ(page.txtConnectionTimeout->text(), "60");
    }
}

TEST_F(PropertyPage, EmptyingTheConnectionStringClearsEverything)
{
    control.values["OrvConnectionString"] = db.connectionString();
    control.values["OrvCommandType"] = "Tables";
    control.values["OrvTableString"] = ";[Alpha]";
    OrvConnection page;
    page.SelectionChanged({&control});
    // Clearing the field acts through its change signal, just as a user's deletion would.
    page.txtKelDataConnection->clear();
    EXPECT_EQ(page.lstKelSelTables->count(), 0);
    EXPECT_EQ(page.lstKelSelectedTables->count(), 0);
    EXPECT_EQ(page.sPageTableString, "");
    EXPECT_EQ(page.cmbKelCommandType->currentText(), "");
    EXPECT_FALSE(page.cmbKelCommandType->isEnabled());
}

TEST_F(PropertyPage, AFailedConnectionShowsTheThreeItems)
{
    control.values["OrvConnectionString"] = "Provider=Nothing;Data Source=x";
    control.values["OrvCommandType"] = "Tables";
    OrvConnection page;
    page.SelectionChanged({&control});
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The three items of the error collection, joined by line breaks in their order: text, number,
    // source.
    EXPECT_EQ(boxes.boxes[0].prompt, "Database Provider not supported\r\n-2147221491\r\nProvider Property");
}

TEST_F(PropertyPage, BuildTakesTheDialogsStringAndCancelKeepsTheText)
{
    // The handler captures this variable by reference, so assigning to it later changes what the
    // next click gets. An empty optional stands for a cancelled dialog.
    std::optional<QString> answer = db.connectionString();
    auto previous = datalink::setPromptHandler([&](QWidget*) { return answer; });
    OrvConnection page;
    page.SelectionChanged({&control});
    QTest::mouseClick(page.cmdBuildConnection, Qt::LeftButton);
    EXPECT_EQ(page.txtKelDataConnection->text(), db.connectionString());
    answer = std::nullopt;
    QTest::mouseClick(page.cmdBuildConnection, Qt::LeftButton);
    EXPECT_EQ(page.txtKelDataConnection->text(), db.connectionString());
    // The previous handler must be back before the test ends, because the lambda refers to a local
    // variable.
    datalink::setPromptHandler(std::move(previous));
}

} // namespace
