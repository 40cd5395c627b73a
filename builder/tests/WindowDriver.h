#pragma once

#include "builder/frmKel.h"
#include "control/tests/MsgBoxRecorder.h"
#include "querymodel/tests/scenario_runner/Scenario.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <stdexcept>

class QComboBox;
class QListWidget;

// The end user's hands on the real widgets of the builder window: clicks,
// typing and picks through QTest, as a person at the window makes them.
namespace hands {

void clickTab(frmKel& w, int tab);
// Clicks the item at a position of a list, scrolled into sight first.
void clickItem(QListWidget* list, int index);
// Clicks the first item of that text; false when there is none.
bool clickItem(QListWidget* list, const QString& text);
// Types into a value box as the user does: the old text selected and
// replaced key by key.
void typeInto(QComboBox* box, const QString& text);
// Types into a line edit in the same way.
void typeInto(QWidget* edit, const QString& text);
// Chooses an entry of a value box's drop-down list.
void chooseEntry(QComboBox* box, int index);
// Clicks a check box or option button where the user would.
void click(QWidget* button);

} // namespace hands

// A step the real widgets refuse by their own rules (a scenario written for
// the query model alone); the scenario cannot be played through the window.
struct StepNotPlayable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Plays the scenario files of the query model through the real widgets of
// frmKel, offscreen, on the sample database: each step a person's clicks and
// keystrokes. A kind of step the window cannot play yet raises an error
// naming it; the later kinds add an entry to the step table.
class WindowDriver {
public:
    explicit WindowDriver(const QString& databasePath);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Plays every step; throws std::runtime_error naming the step that could
    // not be played.
    void play(const Scenario& scenario);
    // Whether every step of the scenario has a kind this driver plays.
    bool canPlay(const Scenario& scenario) const;

    // The SQL window's statement, one clause a line.
    QStringList statement() const;
    // The statement after the return to the SQL window (the full rebuild).
    QStringList statementAfterRebuild();
    // The statement run through the data layer, cells as the scenarios write them.
    QList<QStringList> run(qint64 maxRows = -1) const;

    frmKel& window() { return *m_window; }
    MsgBoxRecorder& boxes() { return m_boxes; }

    using StepPlayer = std::function<void(WindowDriver&, const ScenarioStep&)>;
    // The step kinds, by key; a later kind registers its player here.
    static std::map<QString, StepPlayer>& steps();

    // The Build Query tab's entry, for the step players.
    void selectMode(int mode);
    void pickField(const QString& field, const ScenarioStep& s);
    void pickOperator(const QString& op, const ScenarioStep& s);
    void commit();

private:
    MsgBoxRecorder m_boxes;
    QPointer<frmKel> m_window;
    QString m_refusal;          // the message of the last criterion refused, until a refused: step reads it
    int m_refusalLine = 0;

    friend struct WindowSteps;
};
