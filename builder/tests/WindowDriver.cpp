/*
 * Plays a scenario as mouse clicks and key strokes on the builder window's widgets. play() looks
 * up each step's key in the table from steps() and calls a player in WindowSteps, which works the
 * tabs, lists and buttons through the hands functions and the driver's own selectMode(),
 * pickField(), pickOperator() and commit(). Mode comes first, then field, operator and values, and
 * the commit last. A criterion answered with a critical message box leaves its text in m_refusal,
 * and the step after it must be a "refused" step or the play stops. The constructor sets up the
 * shared module before the window is shown, and the destructor unloads the window again.
 */
#include "builder/tests/WindowDriver.h"

#include "builder/tests/JoinHands.h"
#include "builder/tests/WindowFixture.h"

#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "platform/core/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <stdexcept>

namespace {

// The three texts go in through a single arg() call, so a percent sign and digit inside the step's
// own text are not taken for a place marker.
[[noreturn]] void fail(const ScenarioStep& s, const QString& what)
{
    throw std::runtime_error(QString("line %1 (%2: %3): %4").arg(s.line).arg(s.key, s.text, what).toStdString());
}

QStringList lines(const QString& sql)
{
    // Without an ORDER BY clause the text ends in a line break.
    QStringList out = sql.split(QStringLiteral("\r\n"));
    // Drops one trailing empty piece: "A\r\nB\r\n" splits into A, B and an empty string and gives
    // two lines. The size test keeps an empty text as a list of one empty line.
    if (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

void pressButton(QPushButton* button, const ScenarioStep& s)
{
    // A click on a disabled button has no effect, so without this test the step would pass
    // silently and a later one would fail for no visible reason.
    if (!button->isEnabled())
        fail(s, button->objectName() + " is disabled");
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// ---------------------------------------------------------------- hands

namespace hands {

void clickTab(frmKel& w, int tab)
{
    // A click on a disabled tab leaves the page as it was, so a caller that depends on the move
    // must look at currentTab() afterwards, as tables() does.
    QTabBar* bar = w.TabKel->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

void clickItem(QListWidget* list, int index)
{
    // item() gives null for an index out of range; the call then does nothing and the caller is
    // not told.
    QListWidgetItem* item = list->item(index);
    if (!item)
        return;
    // visualItemRect() is in viewport coordinates, so the centre of a row out of sight would lie
    // outside the viewport and the click would miss it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

bool clickItem(QListWidget* list, const QString& text)
{
    // The comparison is exact and case-sensitive, and with duplicate texts the topmost row is
    // taken.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text() == text) {
            clickItem(list, i);
            return true;
        }
    }
    return false;
}

void typeInto(QWidget* edit, const QString& text)
{
    edit->setFocus();
    // Ctrl+A selects the old text, so the first key typed replaces it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty text sends no keys and would leave the old value standing, so the selection
    // is deleted instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void typeInto(QComboBox* box, const QString& text)
{
    // The box must be editable: lineEdit() is null otherwise, and the call below uses it
    // unchecked.
    typeInto(box->lineEdit(), text);
}

void chooseEntry(QComboBox* box, int index)
{
    // The drop-down list's pick, as a click in the open list delivers it.
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's pick, so handlers
    // connected to that signal need it raised here.
    emit box->activated(index);
}

void click(QWidget* button)
{
    // Aims at the indicator near the left edge, for instance (8, 10) on a button 20 pixels high.
    // The centre of a wide check box can lie beyond its text, where a click does not count.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

} // namespace hands

// ---------------------------------------------------------------- the steps

struct WindowSteps {
    static void tables(WindowDriver& d, const ScenarioStep& s)
    {
        frmKel& w = d.window();
        for (const QString& t : s.text.split(QLatin1Char(','))) {
            const QString name = t.trimmed();
            // A name is tried as written and then in brackets, so "Order Details" also finds
            // "[Order Details]".
            if (!hands::clickItem(w.lstPymTableSelection, name)
                && !hands::clickItem(w.lstPymTableSelection, QStringLiteral("[%1]").arg(name)))
                fail(s, name + " is not an available table");
            pressButton(w.cmdPymTableRight, s);
        }
        // Tables still to be joined open only the joins tab.
        const forms::TabControlState& tabs = w.state().TabKel;
        // Goes to tab 1 when tab 2 is disabled and tab 1 enabled, otherwise to tab 2 if it is
        // visible, and to tab 3 if it is not.
        hands::clickTab(w, !tabs.tabEnabled(2) && tabs.tabEnabled(1) ? 1 : tabs.tabVisible(2) ? 2 : 3);
        // If the click was not accepted, page 0 is still in front; failing here names the tables
        // step rather than a later one.
        if (w.state().TabKel.currentTab() == 0)
            fail(s, "the Select Tables tab could not be left");
    }

    static void fields(WindowDriver& d, const ScenarioStep& s)
    {
        frmKel& w = d.window();
        if (w.state().TabKel.currentTab() != 2)
            hands::clickTab(w, 2);
        if (s.text.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
            pressButton(w.cmdPymFieldRightAll, s);
        } else {
            QString rest = s.text;
            // Takes one field off the front per pass. A comma at the start of the remainder is
            // dropped with the blanks around it, and the loop ends when nothing remains.
            while (!rest.isEmpty()) {
                QString after;
                const QString f = leadingField(rest, &after);
                if (!hands::clickItem(w.lstPymFieldFrom, f))
                    fail(s, f + " is not an available field");
                pressButton(w.cmdPymFieldRight, s);
                rest = after.startsWith(QLatin1Char(',')) ? after.mid(1).trimmed() : after;
            }
        }
        hands::clickTab(w, 3);
    }

    static void option(WindowDriver& d, const ScenarioStep& s)
    {
        frmKel& w = d.window();
        // Mode -1 brings tab 3 forward and leaves the option buttons alone.
        d.selectMode(-1);
        const bool on = s.text.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
            || s.text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        if (s.key == QLatin1String("top")) {
            hands::typeInto(w.txtTopX, s.text);
            return;
        }
        QCheckBox* box = s.key == QLatin1String("distinct") ? w.chkDistinct : w.chkPercent;
        // A click toggles the box, so it is made only when the state differs; "on" for a checked
        // box would otherwise clear it. Any text but "on" or "yes" counts as off.
        if (box->isChecked() != on)
            hands::click(box);
    }

    static void where(WindowDriver& d, const ScenarioStep& s)
    {
        frmKel& w = d.window();
        const CriterionStep c = readCriterionStep(s);
        d.selectMode(0);
        d.pickField(c.field, s);
        d.pickOperator(c.op, s);
        // Both "where" and "and" take button 0. While the pair is disabled the choice is left as
        // it stands.
        QRadioButton* andOr = w.optAndOr[s.key == QLatin1String("or") ? 1 : 0];
        if (andOr->isEnabled() && !andOr->isChecked())
            hands::click(andOr);
        // The boxes are read after the field and operator are picked. A disabled box is passed
        // over without an error and its value goes unused.
        for (const auto& [box, value] : {std::pair{w.cmbAvailableValues1, c.value1}, {w.cmbAvailableValues2, c.value2}}) {
            if (box->isEnabled())
                hands::typeInto(box, value);
        }
        // The recorder keeps the boxes of earlier steps, so the count before the commit marks
        // where this criterion's own boxes begin.
        const qsizetype before = d.boxes().boxes.size();
        if (!w.cmdCommit->isEnabled())
            fail(s, "Add Criteria is disabled");
        d.commit();
        for (qsizetype i = before; i < d.boxes().boxes.size(); ++i) {
            if (d.boxes().boxes[i].buttons & core::vbCritical) {
                // The refusal is kept rather than thrown, because the next step may be a "refused"
                // step that expects it. With several such boxes the last one counts.
                d.m_refusal = d.boxes().boxes[i].prompt;
                d.m_refusalLine = s.line;
            }
        }
    }

    static void refused(WindowDriver& d, const ScenarioStep& s)
    {
        if (d.m_refusal.isEmpty())
            fail(s, "the criterion before was not refused");
        // A part of the message is enough. Clearing it afterwards lets play() go on to the next
        // step.
        if (!d.m_refusal.contains(s.text))
            fail(s, QString("the criterion was refused with \"%1\"").arg(d.m_refusal));
        d.m_refusal.clear();
    }

    static void group(WindowDriver& d, const ScenarioStep& s)
    {
        const CriterionStep c = readGroupStep(s);
        d.selectMode(1);
        d.pickField(c.field, s);
        d.pickOperator(c.op, s);
        // Set before the commit, since a box raised by the click is answered during it. Any value
        // but "no" answers Yes, and the 0 afterwards keeps the answer from reaching later steps.
        d.boxes().answer = c.value1 == QLatin1String("no") ? core::vbNo : core::vbYes;
        d.commit();
        d.boxes().answer = 0;
    }

    // "[A].[x] = [B].[y]": the pair chosen and locked (kept for "and join"),
    // the fields clicked, Add Join, another comparison in the compare list.
    static void join(WindowDriver& d, const ScenarioStep& s)
    {
        // "[A].[x] >= [B].[y]" is captured as "[A].[x]", ">=" and "[B].[y]". The anchors make the
        // whole text one condition, so a second one joined on with AND is rejected.
        static const QRegularExpression condition(
            QStringLiteral(R"(^(\[[^\]]*\]\.\[[^\]]*\])\s*(=|<>|>=|<=|>|<)\s*(\[[^\]]*\]\.\[[^\]]*\])$)"));
        const QRegularExpressionMatch m = condition.match(s.text);
        if (!m.hasMatch())
            fail(s, "expected [T].[a] = [U].[b]");
        // joinhands::join() reports trouble as a text, empty on success; fail() adds the scenario
        // line to it.
        const QString failure = joinhands::join(d.window(), s.key, m.captured(1), m.captured(2), m.captured(3));
        if (!failure.isEmpty())
            fail(s, failure);
    }

    static void order(WindowDriver& d, const ScenarioStep& s)
    {
        QString rest;
        const QString field = leadingField(s.text, &rest);
        const QString direction = rest.toUpper();
        // Checked before any widget is touched. In mode 2 the direction is picked from the same
        // list as the comparison operators.
        if (direction != QLatin1String("ASC") && direction != QLatin1String("DESC"))
            fail(s, "direction must be ASC or DESC");
        d.selectMode(2);
        d.pickField(field, s);
        d.pickOperator(direction, s);
        d.commit();
    }
};

std::map<QString, WindowDriver::StepPlayer>& WindowDriver::steps()
{
    // Built on the first call and handed out by reference, so an entry added later is seen by both
    // play() and canPlay(). Keys that share a player are told apart there by s.key.
    static std::map<QString, StepPlayer> table = {
        {QStringLiteral("tables"), &WindowSteps::tables},   {QStringLiteral("fields"), &WindowSteps::fields},
        {QStringLiteral("distinct"), &WindowSteps::option}, {QStringLiteral("top"), &WindowSteps::option},
        {QStringLiteral("percent"), &WindowSteps::option},  {QStringLiteral("where"), &WindowSteps::where},
        {QStringLiteral("and"), &WindowSteps::where},       {QStringLiteral("or"), &WindowSteps::where},
        {QStringLiteral("refused"), &WindowSteps::refused}, {QStringLiteral("group"), &WindowSteps::group},
        {QStringLiteral("order"), &WindowSteps::order},
        {QStringLiteral("join"), &WindowSteps::join},       {QStringLiteral("left join"), &WindowSteps::join},
        {QStringLiteral("full join"), &WindowSteps::join},  {QStringLiteral("and join"), &WindowSteps::join},
    };
    return table;
}

// ---------------------------------------------------------------- the driver

WindowDriver::WindowDriver(const QString& databasePath)
{
    // The reset comes before the settings, since it would wipe them if it came later.
    resetKel();
    KelGlobalDeclarations& k = kel();
    k.sRunTimeControlCaption = QStringLiteral("Query Builder");
    k.bAllowTableSelection = true;
    k.bAllowJoinCreation = true;
    k.bAllowFieldSelection = true;
    k.bAllowGroupByOption = true;
    k.bAllowOrderByOption = true;
    k.bAllowCalcFieldOption = true;
    k.bAllowSQLReset = true;
    k.bShowQueryResults = false;
    k.sDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
    const core::Collection errors = OpenDatabaseConnection(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(databasePath), 0, 0, QString(), QString());
    if (!errors.isEmpty())
        throw std::runtime_error("the sample database could not be opened");
    // The host offers every table of the database.
    FillTablesFromSchema(true);
    m_window = frmKel::instance();
    m_window->Show(false);
    // m_window is a QPointer and turns null if the window is deleted, so it is tested again after
    // Show().
    if (!m_window || !m_window->isLoaded())
        throw std::runtime_error("the builder window did not load");
}

WindowDriver::~WindowDriver()
{
    // The destructor's body runs before the members are destroyed, so m_boxes still exists while
    // the window unloads.
    windowfixture::unloadWindow();
}

bool WindowDriver::canPlay(const Scenario& scenario) const
{
    // Looks at the keys alone; a step of a known kind can still fail when it is played.
    for (const ScenarioStep& s : scenario.steps)
        if (!steps().count(s.key))
            return false;
    return true;
}

void WindowDriver::play(const Scenario& scenario)
{
    for (const ScenarioStep& s : scenario.steps) {
        // An unread refusal stops the play here, reported with the line of the criterion and not
        // of the current step.
        if (!m_refusal.isEmpty() && s.key != QLatin1String("refused"))
            throw std::runtime_error(
                QString("line %1: the criterion was refused: %2").arg(m_refusalLine).arg(m_refusal).toStdString());
        const auto player = steps().find(s.key);
        if (player == steps().end())
            fail(s, "the window driver does not play this kind of step");
        player->second(*this, s);
    }
    // The test in the loop runs before a step, so a refusal by the last step is caught here.
    if (!m_refusal.isEmpty())
        throw std::runtime_error(
            QString("line %1: the criterion was refused: %2").arg(m_refusalLine).arg(m_refusal).toStdString());
}

QStringList WindowDriver::statement() const
{
    return lines(m_window->state().txtSQL.text());
}

QStringList WindowDriver::statementAfterRebuild()
{
    ScenarioStep step{QStringLiteral("rebuild"), QString(), 0};
    selectMode(-1);
    pressButton(m_window->cmdEditWhere, step);
    pressButton(m_window->cmdSQLView, step);
    return statement();
}

QList<QStringList> WindowDriver::run(qint64 maxRows) const
{
    return runStatement(m_window->state().txtSQL.text(), maxRows);
}

void WindowDriver::selectMode(int mode)
{
    frmKel& w = *m_window;
    if (w.state().TabKel.currentTab() != 3)
        hands::clickTab(w, 3);
    // Modes 0, 1 and 2 are the optQuery buttons used by the where, group and order players.
    if (mode >= 0 && !w.optQuery[mode]->isChecked())
        hands::click(w.optQuery[mode]);
}

void WindowDriver::pickField(const QString& field, const ScenarioStep& s)
{
    const KelGlobalDeclarations& k = kel();
    // The first rows of the list are matched to colQueryFields by position, so their displayed
    // text need not equal the field name.
    const int position = k.colQueryFields ? int(k.colQueryFields->toStringList().indexOf(field)) : -1;
    QListWidget* list = m_window->lstSelectedFields;
    if (position >= 0 && position < list->count()) {
        hands::clickItem(list, position);
        return;
    }
    // Rows beyond the query fields are searched by text: with 5 query fields and 7 rows, rows 5
    // and 6 are compared.
    for (int i = k.colQueryFields ? k.colQueryFields->count() : 0; i < list->count(); ++i) {
        if (list->item(i)->text() == field) {
            hands::clickItem(list, i);
            return;
        }
    }
    fail(s, field + " is not in the field list");
}

void WindowDriver::pickOperator(const QString& op, const ScenarioStep& s)
{
    if (!m_window->lstOperands->isEnabled())
        fail(s, "the operator list is disabled");
    if (!hands::clickItem(m_window->lstOperands, op))
        fail(s, op + " is not in the operator list");
}

void WindowDriver::commit()
{
    // The click is handled before this returns, so where() can read the recorded boxes straight
    // afterwards.
    QTest::mouseClick(m_window->cmdCommit, Qt::LeftButton);
}
