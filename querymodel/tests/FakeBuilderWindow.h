/*
 * Replaces the real builder window so that model code can run without widgets. Most setters write
 * the same public fields that the getters read, so a test can prepare a control, call the model
 * and inspect the result on one object. Some fields keep more than the last state: colourings are
 * counted, and visibility settings and questions are listed in order. Nothing is emptied between
 * calls on its own, so a test that reuses a window clears whatever it wants to count afresh.
 */
#pragma once

#include "querymodel/BuilderWindow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A plain builder window for tests: every control is a public field that a
// test sets before a call and reads afterwards. Message boxes are recorded and
// answered from `answers` (first in, first out; vbYes once it runs dry).
class FakeBuilderWindow : public querymodel::BuilderWindow {
public:
    struct Question {
        QString prompt;
        int buttons = 0;
        QString title;
    };

    // members() returns a reference to this object, so whatever the model writes through it can be
    // read here straight away.
    querymodel::BuilderWindowMembers m;

    int tablesSelected = 0;       // lstPymTableTo items
    int outputFields = 0;         // lstPymFieldTo items
    int availableFields = 0;      // lstPymFieldFrom items

    QStringList selectedFieldsItems;   // lstSelectedFields
    // -1 means that no row is selected.
    int selectedFieldsIndex = -1;

    QString operandsText;
    bool operandsEnabled = true;
    QString value1Text;
    QString value2Text;
    bool value1Enabled = true;
    bool value2Enabled = true;

    int queryOption = 0;          // optQuery
    int andOr = 0;                // optAndOr
    bool distinct = false;
    bool percent = false;
    QString topX;

    bool queryOptionsEnabled = true;   // fraQueryOptions
    bool runQueryEnabled = true;       // cmdRunQuery
    bool fieldValuesEnabled = true;    // cmdFieldValues

    QString sqlText;
    bool sqlVisible = true;
    querymodel::KeywordColouring sqlColouring;
    int sqlColourings = 0;             // how often colorTxtSQL ran
    QList<bool> sqlVisibility;         // every change of Visible, in order

    // Check contains() before reading a tab with []: on a non-const QMap, [] inserts false for an
    // unset tab, which would then look as if it had been written.
    QMap<int, bool> tabEnabled;        // unset: never written
    QMap<int, bool> tabVisible;

    QList<Question> questions;
    QList<int> answers;
    bool busy = false;

    // BuilderWindow
    querymodel::BuilderWindowMembers& members() override { return m; }
    int lstPymTableToCount() const override { return tablesSelected; }
    int lstPymFieldToCount() const override { return outputFields; }
    int lstPymFieldFromCount() const override { return availableFields; }
    // Returned as it was set, even past the end of the list, so a test can present an index that
    // has no item behind it.
    int lstSelectedFieldsIndex() const override { return selectedFieldsIndex; }
    QString lstSelectedFieldsText() const override
    {
        // Both ends are checked because at() must not be given an index outside the list. With
        // seven items, -1 and 9 both read as empty text.
        return selectedFieldsIndex >= 0 && selectedFieldsIndex < selectedFieldsItems.size()
            ? selectedFieldsItems.at(selectedFieldsIndex) : QString();
    }
    void lstSelectedFieldsClear() override
    {
        selectedFieldsItems.clear();
        // Dropped together with the items, or the old index would point into whatever list is
        // filled in next.
        selectedFieldsIndex = -1;
    }
    // Leaves the selection alone, so a cleared and refilled list has nothing selected until the
    // index is set.
    void lstSelectedFieldsAddItem(const QString& item) override { selectedFieldsItems << item; }
    QString lstOperandsText() const override { return operandsText; }
    void setLstOperandsEnabled(bool e) override { operandsEnabled = e; }
    QString cmbAvailableValues1Text() const override { return value1Text; }
    QString cmbAvailableValues2Text() const override { return value2Text; }
    void setCmbAvailableValues1Enabled(bool e) override { value1Enabled = e; }
    void setCmbAvailableValues2Enabled(bool e) override { value2Enabled = e; }
    int optQueryIndex() const override { return queryOption; }
    void setOptQueryIndex(int i) override { queryOption = i; }
    int optAndOrIndex() const override { return andOr; }
    bool chkDistinctTicked() const override { return distinct; }
    bool chkPercentTicked() const override { return percent; }
    QString txtTopXText() const override { return topX; }
    void setFraQueryOptionsEnabled(bool e) override { queryOptionsEnabled = e; }
    void setCmdRunQueryEnabled(bool e) override { runQueryEnabled = e; }
    void setCmdFieldValuesEnabled(bool e) override { fieldValuesEnabled = e; }
    QString txtSQLText() const override { return sqlText; }
    void setTxtSQLText(const QString& t) override { sqlText = t; }
    void setTxtSQLVisible(bool v) override
    {
        sqlVisible = v;
        // A call that repeats the current value is appended as well, so the size of the list is
        // the number of calls.
        sqlVisibility << v;
    }
    void colorTxtSQL(const querymodel::KeywordColouring& c) override
    {
        sqlColouring = c;
        ++sqlColourings;
    }
    void setTabEnabled(int t, bool e) override { tabEnabled[t] = e; }
    void setTabVisible(int t, bool v) override { tabVisible[t] = v; }
    int msgBox(const QString& prompt, int buttons, const QString& title) override
    {
        // Recorded before the answer is taken, so a question answered by the default is listed
        // too.
        questions << Question{prompt, buttons, title};
        return answers.isEmpty() ? core::vbYes : answers.takeFirst();
    }
    void setBusyPointer(bool b) override { busy = b; }
};
