#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/core/Collection.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "querymodel/KeywordColouring.h"

#include <QString>
#include <memory>

namespace querymodel {

// The column type lookup the criterion commit asks for the delimiter rules.
// The control supplies the real one, which opens a private connection.
class FieldTypeProbe {
public:
    virtual ~FieldTypeProbe() = default;
    // The column's data type number (ado::DataType); 0 whenever the lookup
    // fails. Never throws.
    virtual qint64 FieldType(const ado::ConnectionPtr& Connection, const QString& TableName,
                             const QString& FieldName) = 0;
};

// Tabs of the builder window's tab control.
namespace tab {
constexpr int SelectTables = 0;
constexpr int BuildJoins = 1;
constexpr int SelectFields = 2;
constexpr int BuildQuery = 3;
constexpr int QueryResults = 4;
} // namespace tab

// Members of the builder window that belong to the query model. They start
// empty, False or absent every time the window loads and end with its unload.
struct BuilderWindowMembers {
    QString sJoinText;                               // the bracketed join chain
    QString sTopClause;                              // "" or "TOP n[ PERCENT]"
    std::unique_ptr<core::Collection> colOperators;  // operator tokens in scan order
    QString sCommitColumn;                           // rsWhere column of the commit under way
    QString sCommitCellText;                         // text of the cell last committed
    bool bCompareOperator = false;                   // widens the AND spreading, never cleared
    QString sSelectedField;                          // field or alias picked in lstSelectedFields
    qint64 lCriteriaCount = 0;
    std::unique_ptr<FieldTypeProbe> oFieldType;      // made at the first commit, kept while loaded
    ado::RecordsetPtr rsJoinPairFields;              // the window's own, made with the model
    // Set when the criteria grid holds OR lines whose row and group
    // conditions no WHERE and HAVING pair can express: a grid typed into the
    // criteria grid or opened from a saved query (a commit refuses to make
    // one). The condition is then written whole into HAVING, which an engine
    // may refuse or answer with other rows; the window tells the user once,
    // before the statement is run (when it returns to the SQL view), with
    // this description. Number 0 when the clauses say what the grid says;
    // every WHERE and HAVING copy and every full rebuild sets it anew.
    core::ErrorInfo mixedOrLines;
};

// What the query model reads and sets of the builder window. The window
// implements it over its controls; tests use a plain implementation. Calls
// must not throw: the model's procedures treat the window as always there.
class BuilderWindow {
public:
    virtual ~BuilderWindow() = default;

    virtual BuilderWindowMembers& members() = 0;

    // The column type lookup, made by the first criterion commit and kept in
    // members().oFieldType. Without one every column counts as of unknown type.
    virtual std::unique_ptr<FieldTypeProbe> newFieldTypeProbe() { return nullptr; }

    // Select Tables and Select Fields tabs: only the item counts are read.
    virtual int lstPymTableToCount() const = 0;
    virtual int lstPymFieldToCount() const = 0;
    virtual int lstPymFieldFromCount() const = 0;

    // Build Query tab.
    virtual int lstSelectedFieldsIndex() const = 0;     // 0-based; -1 when nothing is selected
    virtual QString lstSelectedFieldsText() const = 0;  // the selected item's text
    virtual void lstSelectedFieldsClear() = 0;
    virtual void lstSelectedFieldsAddItem(const QString& item) = 0;

    virtual QString lstOperandsText() const = 0;
    virtual void setLstOperandsEnabled(bool enabled) = 0;
    virtual QString cmbAvailableValues1Text() const = 0;
    virtual QString cmbAvailableValues2Text() const = 0;
    virtual void setCmbAvailableValues1Enabled(bool enabled) = 0;
    virtual void setCmbAvailableValues2Enabled(bool enabled) = 0;

    virtual int optQueryIndex() const = 0;              // 0 Where, 1 Group, 2 Order
    virtual void setOptQueryIndex(int index) = 0;
    virtual int optAndOrIndex() const = 0;              // 0 AND, 1 OR
    virtual bool chkDistinctTicked() const = 0;
    virtual bool chkPercentTicked() const = 0;
    virtual QString txtTopXText() const = 0;

    virtual void setFraQueryOptionsEnabled(bool enabled) = 0;
    virtual void setCmdRunQueryEnabled(bool enabled) = 0;
    virtual void setCmdFieldValuesEnabled(bool enabled) = 0;

    // The SQL window: the statement as one string (CR LF line breaks), shown
    // and coloured by the window.
    virtual QString txtSQLText() const = 0;
    virtual void setTxtSQLText(const QString& text) = 0;
    virtual void setTxtSQLVisible(bool visible) = 0;
    virtual void colorTxtSQL(const KeywordColouring& colouring) = 0;

    // The tab control's per-tab flags.
    virtual void setTabEnabled(int tabIndex, bool enabled) = 0;
    virtual void setTabVisible(int tabIndex, bool visible) = 0;

    // A message box or question (core::MsgBoxStyle values); returns the answer.
    virtual int msgBox(const QString& prompt, int buttons, const QString& title) = 0;
    // The busy pointer of a commit; false restores the default pointer.
    virtual void setBusyPointer(bool busy) = 0;
};

} // namespace querymodel
