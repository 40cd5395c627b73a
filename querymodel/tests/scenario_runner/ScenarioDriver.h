#pragma once

#include "../FakeBuilderWindow.h"
#include "Scenario.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/ErrorInfo.h"

#include <QString>
#include <QStringList>

// Plays a scenario the way the builder window would: every step sets the
// window's controls and calls the model's procedures in the order the
// window's handlers call them. No SQL is written here; the statement is
// whatever the model puts into the SQL window.
class ScenarioDriver {
public:
    // Opens the shared connection on the database file and loads the model.
    explicit ScenarioDriver(const QString& databasePath);
    ~ScenarioDriver();

    // Plays every step; throws std::runtime_error naming the step that could
    // not be played.
    void play(const Scenario& scenario);

    // The SQL window's text after the last step, lines split at CR LF.
    QStringList statement() const;
    // The statement after the window's return to the SQL view (the full rebuild).
    QStringList statementAfterRebuild();

    // Runs the SQL window's text on the shared connection; cells as text.
    QList<QStringList> run(qint64 maxRows = -1) const;
    QStringList columnNames() const;

    FakeBuilderWindow& window() { return m_w; }

private:
    void leaveTableTab();
    void leaveJoinTab();
    void leaveFieldTab();
    void tables(const ScenarioStep& s);
    void join(const ScenarioStep& s);
    void fields(const ScenarioStep& s);
    void option(const ScenarioStep& s);
    void calc(const ScenarioStep& s);
    void where(const ScenarioStep& s);
    void group(const ScenarioStep& s);
    void order(const ScenarioStep& s);
    void sqlView();
    void assemble();
    void topChanged();
    void pick(const QString& field, int mode, const ScenarioStep& s);
    QStringList queryFieldList() const;

    void refused(const ScenarioStep& s);

    FakeBuilderWindow m_w;
    core::ErrorInfo m_refusal;        // of the last criterion commit, until a refused: step reads it
    int m_refusalLine = 0;
    QStringList m_tables;
    bool m_joinPairOpen = false;
    mutable QStringList m_columns;
};
