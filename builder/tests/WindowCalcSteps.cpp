// The calc: step of the scenario files, played through the real widgets: the
// builder window's "new calculated field" button and the calculated-field
// dialog it opens, typed into and confirmed as a person does.
#include "builder/tests/WindowDriver.h"

#include "dialogs/frmCalcFields.h"
#include "platform/forms/RichTextBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// Ends the step with the scenario line, key and text in the message. Being noreturn, it lets
// callers carry on below without an else.
[[noreturn]] void fail(const ScenarioStep& s, const QString& what)
{
    throw std::runtime_error(QString("line %1 (%2: %3): %4").arg(s.line).arg(s.key, s.text, what).toStdString());
}

// Reads the step, opens the tab, then sets a timer that works the dialog while the click on the
// button is still blocked. What happened is left in local variables and judged after the click
// returns.
void calc(WindowDriver& d, const ScenarioStep& s)
{
    // "Alias = expression", "(hidden)" at the end for a field not shown.
    QString text = s.text.trimmed();
    const bool shown = !text.endsWith(QLatin1String("(hidden)"));
    // "(hidden)" is eight characters long.
    if (!shown)
        text.chop(8);
    // The first "=" divides the text, so the expression may contain more: "Big = [A] = 1" gives
    // alias "Big" and expression "[A] = 1". Position 0 would mean an empty alias and -1 no "=" at
    // all, and both are refused.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        fail(s, "expected Alias = expression");
    const QString alias = text.left(eq).trimmed();
    const QString expression = text.mid(eq + 1).trimmed();

    frmKel& w = d.window();
    if (w.state().TabKel.currentTab() != 3)
        hands::clickTab(w, 3);
    if (!w.cmdCalcField->isVisible() || !w.cmdCalcField->isEnabled())
        fail(s, "the calculated-field button cannot be pressed");
    // The timer handler notes failures here instead of throwing, because an exception must not
    // pass through Qt's event loop.
    QString problem;
    bool refusedByRule = false;
    bool opened = false;
    // The dialog opens inside the click, after the window's own work; the
    // person acts once it is there.
    QTimer poll;
    // At 5 ms a tick, giving up after more than 400 ticks means waiting about two seconds.
    poll.setInterval(5);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<frmCalcFields*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++ticks > 400) {
                poll.stop();
                problem = QStringLiteral("the calculated-field dialog did not open");
            }
            return;
        }
        // Stopped before any typing, so that events handled meanwhile cannot start this handler a
        // second time.
        poll.stop();
        opened = true;
        dialog->txtCriteria->setFocus();
        QTest::keyClicks(dialog->txtCriteria, expression);
        hands::typeInto(dialog->txtAlias, alias);
        if (dialog->chkShowField->isChecked() != shown)
            hands::click(dialog->chkShowField);
        if (!dialog->cmdOK->isEnabled()) {
            problem = QStringLiteral("OK of the calculated-field dialog is disabled");
            // The dialog has to be closed on failure as well, or the click that opened it would
            // never return.
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
            return;
        }
        // Boxes from earlier steps are still in the list. With 2 before the press and 3 after,
        // only the one at index 2 is reported.
        const qsizetype before = d.boxes().boxes.size();
        QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
        // A dialog still open after OK has refused the field.
        if (dialog->isVisible()) {
            problem = QStringLiteral("the calculated field was refused");
            for (qsizetype i = before; i < d.boxes().boxes.size(); ++i) {
                problem += QStringLiteral(": ") + d.boxes().boxes[i].prompt;
                refusedByRule = refusedByRule
                    || d.boxes().boxes[i].prompt.startsWith(QLatin1String("Unable to create Calculated Field"));
            }
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        }
    });
    poll.start();
    QTest::mouseClick(w.cmdCalcField, Qt::LeftButton);
    poll.stop();
    // Comes before the general failure because a refusal by rule fills problem too, and it must be
    // thrown as its own type, StepNotPlayable.
    if (refusedByRule)
        throw StepNotPlayable(QString("line %1: the calculated-field dialog does not take this field: %2")
                                  .arg(s.line)
                                  .arg(problem)
                                  .toStdString());
    if (!problem.isEmpty())
        fail(s, problem);
    // Reached when the click returned without a dialog before the waiting time ran out, so problem
    // is still empty.
    if (!opened)
        fail(s, QStringLiteral("the calculated-field dialog did not open"));
}

// Adds the step while static objects are initialised, before main runs. The constant exists for
// that effect, and its value isn't read here.
const bool registered = [] {
    WindowDriver::steps().emplace(QStringLiteral("calc"), &calc);
    return true;
}();

} // namespace
