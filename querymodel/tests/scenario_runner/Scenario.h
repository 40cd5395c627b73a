#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A whole-query case: what the user does in the builder window, step by step,
// and what the statement and its rows must be afterwards.
struct ScenarioStep {
    QString key;      // tables, join, fields, distinct, top, percent, calc, where, and, or, group, order,
                      // refused (the criterion just committed must be refused with this text)
    QString text;     // the rest of the line, trimmed
    int line = 0;     // 1-based, for messages
};

struct Scenario {
    QString path;
    QString title;
    QList<ScenarioStep> steps;
    QStringList expectedStatement;   // one clause a line
    bool hasRows = false;            // a rows section was given
    bool ordered = false;            // rows compared in order (else as a set)
    qint64 expectedCount = -1;       // count: N, -1 when not given
    QList<QStringList> expectedRows; // cells as the runner prints them
};

// Reads a scenario file; throws std::runtime_error naming the file and line.
Scenario readScenario(const QString& path);

// Throws std::runtime_error naming the step's line and text.
[[noreturn]] void stepFails(const ScenarioStep& s, const QString& what);

// Runs a statement on the shared connection: at most maxRows rows (-1: all),
// cells as the scenarios write them (NULL for Null); columns gets the names.
QList<QStringList> runStatement(const QString& sql, qint64 maxRows = -1, QStringList* columns = nullptr);

// The leading field of a step: a query field [Table].[Column] (blanks allowed
// inside the brackets) or an alias (one word). rest gets what follows.
QString leadingField(const QString& text, QString* rest);

// A where, and, or or group step read into its parts: value1 of a group
// step is "no" when the output question is answered No.
struct CriterionStep {
    QString field;
    QString op;
    QString value1;
    QString value2;
};
// Both throw std::runtime_error naming the line when the step is malformed.
CriterionStep readCriterionStep(const ScenarioStep& s);
CriterionStep readGroupStep(const ScenarioStep& s);
