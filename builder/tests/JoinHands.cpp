/*
 * Makes a join on the builder window through mouse and key events, so that the window's own
 * handlers do the work. A new pair goes through unlocking, both table choices, locking and the
 * join type, while a further condition goes straight to the field lists of the pair already
 * locked. Both paths then meet at Add Join and, for an operator other than "=", at the compare
 * list of the row just added. The small helpers return false when a control is disabled or lacks
 * the item, and join turns that into a sentence and stops, leaving the steps already made in
 * place.
 */
#include "builder/tests/JoinHands.h"

#include "builder/frmKel.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/RecordsetModel.h"
#include "querymodel/QueryFieldName.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace joinhands {

namespace {

// Takes the first exact match. Scrolling comes before measuring, because visualItemRect gives the
// item's place in the viewport as it stands and a click outside the visible part would miss.
bool clickItem(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    return true;
}

bool press(QPushButton* button)
{
    if (!button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

QString tableOf(const QString& field)
{
    return querymodel::splitQueryField(field).table;
}

} // namespace

bool chooseByKeys(QComboBox* combo, const QString& text)
{
    const int target = combo->findText(text);
    if (target < 0 || !combo->isEnabled())
        return false;
    combo->setFocus();
    if (combo->currentIndex() < 0)
        QTest::keyClick(combo, Qt::Key_Down);
    // Each key moves one item, so going from index 1 to 4 chooses 2 and 3 on the way and runs
    // their handlers too. If the target is already current, no key is sent.
    while (combo->currentIndex() < target)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target)
        QTest::keyClick(combo, Qt::Key_Up);
    // Compares the text and not the index, as the handlers run by the keys could have changed the
    // list.
    return combo->currentText() == text;
}

QString join(frmKel& w, const QString& kind, const QString& from, const QString& compare, const QString& to)
{
    if (w.TabKel->currentIndex() != 1) {
        QTest::mouseClick(w.TabKel->tabBar(), Qt::LeftButton, {}, w.TabKel->tabBar()->tabRect(1).center());
        if (w.TabKel->currentIndex() != 1)
            return QStringLiteral("the Build Joins tab could not be reached");
    }
    // The tag "1" on the lock button marks a locked pair. A new pair needs it unlocked, a further
    // condition needs it locked.
    const bool locked = w.state().cmdlockTables.tag() == QLatin1String("1");
    if (kind == QLatin1String("and join")) {
        if (!locked)
            return QStringLiteral("no locked pair to add a condition to");
    } else {
        if (locked && !press(w.cmdlockTables))
            return QStringLiteral("the pair could not be unlocked");
        if (!chooseByKeys(w.cmbJoinTables[0], tableOf(from)))
            return tableOf(from) + QStringLiteral(" is not offered as the from-table");
        if (!chooseByKeys(w.cmbJoinTables[1], tableOf(to)))
            return tableOf(to) + QStringLiteral(" is not offered as the to-table");
        if (!press(w.cmdlockTables))
            return QStringLiteral("the pair could not be locked");
        // A kind other than "left join" and "full join" falls through to "=", the plain join.
        const QString type = kind == QLatin1String("left join") ? QStringLiteral(">=")
            : kind == QLatin1String("full join")                ? QStringLiteral("<>")
                                                                : QStringLiteral("=");
        if (w.cmbJoinType->currentText() != type && !chooseByKeys(w.cmbJoinType, type))
            return QStringLiteral("the join type ") + type + QStringLiteral(" is not offered");
    }
    if (!clickItem(w.lstJoinFields[0], from))
        return from + QStringLiteral(" is not in the from-field list");
    if (!clickItem(w.lstJoinFields[1], to))
        return to + QStringLiteral(" is not in the to-field list");
    if (!press(w.cmdAddJoin))
        return QStringLiteral("Add Join is not enabled");
    // The new row is taken to compare with "=" already, so there is nothing more to choose.
    if (compare == QLatin1String("="))
        return QString();

    // The new row is the last: its Compare cell, its button, the operator.
    forms::DataGrid* grid = w.dgrJoinsGrid;
    QTableView* view = grid->split(0);
    // Compare is column 4, counted from 0. With three rows the new one is row 2.
    const QModelIndex cell = grid->model()->index(grid->model()->rowCount() - 1, 4);
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    // The button is looked for after the click, since it is the click that makes the Compare cell
    // current.
    QToolButton* button = view->viewport()->findChild<QToolButton*>();
    if (!button || !button->isVisible())
        return QStringLiteral("the Compare cell shows no button");
    QTest::mouseClick(button, Qt::LeftButton);
    if (!w.lstJoinCompare->isVisible() || !clickItem(w.lstJoinCompare, compare))
        return compare + QStringLiteral(" is not in the compare list");
    return QString();
}

} // namespace joinhands
