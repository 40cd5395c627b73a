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
