/*
 * Builds a calculated field from typed text and picked functions, fields and operators, and writes
 * it to the shared recordsets on OK. Form_Load fills the lists and turns a filled sEditCalcField
 * into an edit; double clicks on the lists splice their pieces into txtCriteria through
 * insertPiece. cmdOK_Click returns at the first failed check and leaves the window loaded, so
 * StoreCalcField gets only text that passed. The mode lives in kel().sEditCalcField, which has to
 * keep its value from the load until OK has finished with it. Storing and cancelling both set
 * m_unloaded, which tells the window to close.
 */
#include "dialogs/frmCalcFieldsPresenter.h"

#include "control/KelGlobalDeclarations.h"
#include "control/ResourceStrings.h"
#include "dialogs/ExpressionText.h"
#include "platform/core/MsgBox.h"
#include "querymodel/AliasLookup.h"
#include "querymodel/QueryModel.h"

using querymodel::forEachRow;
using querymodel::rowCount;
using querymodel::textOf;

const QString frmCalcFieldsPresenter::kCaption = QStringLiteral(" Calculated Fields");
const QString frmCalcFieldsPresenter::kErrorTitle = QStringLiteral("Calc Field Creation Error");

namespace {

const QString kCalcField = QStringLiteral("CalcField");
const QString kAlias = QStringLiteral("Alias");
const QString kOutput = QStringLiteral("OutputYes/No");
const QString kFieldName = QStringLiteral("FieldName");
const QString kGroupBy = QStringLiteral("GroupBy");
const QString kFieldAlias = QStringLiteral("FieldAlias");
const QString kRecordsetType = QStringLiteral("RecordsetType");
const QString kCrLf = QStringLiteral("\r\n");

QStringList strings(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromLatin1(t);
    return list;
}

// Puts a recordset back on its first row after a walk. Null and empty recordsets are passed over,
// and a failed move is swallowed so that the caller's work stands.
void moveFirstQuietly(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->recordCount() > 0)
            rs->moveFirst();
    } catch (...) {
    }
}

} // namespace

// The tags are resource string numbers that Form_Load turns into captions, so they must lie within
// the 101 to 231 it asks for. The option tags do not follow the indexes: 138 belongs to index 1
// (text) and 139 to index 0 (dates).
frmCalcFieldsPresenter::frmCalcFieldsPresenter()
{
    Label2.tag = 134;
    fraFunctionType.tag = 135;
    optFunctionType[1].tag = 138;
    optFunctionType[0].tag = 139;
    optFunctionType[2].tag = 140;
    optFunctionType[3].tag = 141;
    fraFields.tag = 136;
    fraOperands.tag = 137;
    fraCriteria.tag = 142;
    cmdClear.tag = 143;
    chkShowField.tag = 144;
    Label1.tag = 145;
    cmdCancel.tag = 230;
    // Its tag stays 0, outside the range captioned at the load, so this caption survives.
    cmdOK.caption = QStringLiteral("&OK");
    txtAlias.maxLength = kMaxAlias;
    // The operators do not depend on the database, so they are filled once here and Form_Load
    // leaves them alone.
    lstOperators.addItems(strings({"+", "-", "/", "*", "&", "=", ">", "<", "(", ")", "'"}));
}

void frmCalcFieldsPresenter::Form_Load()
{
    auto& k = kel();
    dialogs::captionByTag({&Label2, &fraFunctionType, &optFunctionType[0], &optFunctionType[1],
                           &optFunctionType[2], &optFunctionType[3], &fraFields, &fraOperands,
                           &fraCriteria, &cmdClear, &chkShowField, &Label1, &cmdCancel, &cmdOK},
                          101, 231);
    lstFunctions.clear();
    lstCalcFields.clear();

    colTextFunctions.clear();
    colDateFunctions.clear();
    colMathFunctions.clear();
    colLogicalFunctions.clear();
    // A provider that matches neither branch leaves all four function lists empty. The <<...>>
    // parts go into the expression as they stand.
    if (k.sDatabaseProvider == QLatin1String("MS Access") || k.sDatabaseProvider == QLatin1String("MS Excel")) {
        colTextFunctions = strings({"LEFT(<<string,n>>)", "RIGHT(<<string,n>>)", "MID(<<string,start n,length n>>)",
                                    "TRIM(<<string>>)", "LTRIM(<<string>>)", "RTRIM(<<string>>)", "LEN(<<string>>)",
                                    "UCASE(<<string>>)", "LCASE(<<string>>)"});
        colDateFunctions = strings({"MINUTE(<<number>>)", "HOUR(<<number>>)", "DAY(<<number>>)", "MONTH(<<number>>)",
                                    "YEAR(<<number>>)", "TIME()", "NOW()", "WEEKDAY()"});
        colMathFunctions = strings({"ABS(<<number>>)", "ATN(<<number>>)", "COS(<<number>>)", "EXP(<<number>>)",
                                    "FIX(<<number>>)", "INT(<<number>>)", "LOG(<<number>>)", "RND(<<number>>)",
                                    "SGN(<<number>>)", "SIN(<<angle>>)", "SQR(<<number>>)", "TAN(<<number>>)"});
        colLogicalFunctions = strings({"IIF(<<expr,true part,false part>>)", "AND", "OR", "NOT"});
    } else if (k.sDatabaseProvider == QLatin1String("SQL Server")) {
        colTextFunctions = strings({"LEFT(<<string,n>>)", "RIGHT(<<string,n>>)", "LTRIM(<<string>>)",
                                    "RTRIM(<<string>>)", "LEN(<<string>>)"});
        colDateFunctions = strings({"DAY(<<number>>)", "MONTH(<<number>>)", "YEAR(<<number>>)", "GETDATE()",
                                    "CAST(expression AS data_type) ", "CONVERT(data_type, expression, style)"});
        colMathFunctions = strings({"ABS(<<number>>)", "COS(<<number>>)", "EXP(<<number>>)", "LOG(<<number>>)",
                                    "SIN(<<angle>>)", "TAN(<<number>>)"});
        colLogicalFunctions = strings({"CASE", "WHEN", "THEN", "ELSE", "END", "AND", "OR", "NOT", "IS", "AS", "NULL",
                                       "CHAR(<<number>>)"});
    }
    lstFunctions.addItems(colTextFunctions);
    // Index 1 must be the option set here, because the text functions are the list just shown.
    for (int i = 0; i < 4; ++i)
        optFunctionType[i].value = i == 1;

    // The query fields must come first, one line each and in collection order, because fieldText
    // maps a line below their count back to the collection. Aggregates and then calculated fields
    // follow.
    QStringList fields;
    if (k.colQueryFields) {
        fields.reserve(k.colQueryFields->count());
        for (int i = 1; i <= k.colQueryFields->count(); ++i)
            fields << dialogs::columnPart(k.colQueryFields->item(i).toString());
    }
    if (rowCount(k.rsGroupBy) > 0) {
        forEachRow(k.rsGroupBy, [&] {
            const QString groupBy = textOf(k.rsGroupBy, kGroupBy);
            // With FieldName [T].[F], a GroupBy of SUM([T].[F]) gets a line, while an empty one or
            // [T].[F] itself gets none.
            if (!groupBy.isEmpty() && groupBy != textOf(k.rsGroupBy, kFieldName))
                fields << groupBy;
            return true;
        });
        moveFirstQuietly(k.rsGroupBy);
    }
    if (rowCount(k.rsCalcFields) > 0) {
        forEachRow(k.rsCalcFields, [&] {
            fields << textOf(k.rsCalcFields, kCalcField);
            return true;
        });
        moveFirstQuietly(k.rsCalcFields);
    }
    lstCalcFields.addItems(fields);

    chkShowField.value = 1;
    cmdOK.enabled = false;
    if (!k.sEditCalcField.isEmpty()) {
        txtCriteria.text = k.sEditCalcField;
        txtCriteria.selStart = 0;
        txtCriteria.selLength = 0;
        // Has to follow the expression: the alias's change handling tests both texts and so
        // enables OK for an edit that has them filled.
        setTxtAliasText(k.sEditCalcAlias);
        // The alias finds the row to replace when OK is pressed, so it is locked during an edit.
        txtAlias.enabled = false;
        chkShowField.value = k.iEditCalcShow != 0 ? 1 : 0;
    }
}

// Shows the function list that belongs to an option: 0 dates, 1 text, 2 mathematics, 3 logic.
// Another index empties the list and leaves the options as they were.
void frmCalcFieldsPresenter::optFunctionType_Click(int Index)
{
    // Pointers to members keep this static table free of any one presenter; this->* below picks
    // the list of the current object.
    static QStringList frmCalcFieldsPresenter::*const lists[] = {
        &frmCalcFieldsPresenter::colDateFunctions, &frmCalcFieldsPresenter::colTextFunctions,
        &frmCalcFieldsPresenter::colMathFunctions, &frmCalcFieldsPresenter::colLogicalFunctions};
    lstFunctions.clear();
    if (Index < 0 || Index > 3)
        return;
    // The option states do not exclude one another by themselves, so the other three are reset
    // here.
    for (int i = 0; i < 4; ++i)
        optFunctionType[i].value = i == Index;
    lstFunctions.addItems(this->*lists[Index]);
}

void frmCalcFieldsPresenter::lstFunctions_Click()
{
    // Without a selection text() is empty, which clears the tooltip.
    lstFunctions.toolTip = lstFunctions.text();
}

void frmCalcFieldsPresenter::lstFunctions_DblClick()
{
    if (lstFunctions.listIndex < 0)
        return;
    // Without a selection the function is set apart from what stands before
    // it; over a selection it takes the selection's place exactly.
    const QString line = lstFunctions.text();
    insertPiece(txtCriteria.selLength > 0 ? line : u' ' + line);
    setOkFromTexts();
}

void frmCalcFieldsPresenter::lstCalcFields_Click()
{
    // The line shows only the column part of a query field; the tooltip gives the whole field.
    if (lstCalcFields.listIndex >= 0)
        lstCalcFields.toolTip = fieldText(lstCalcFields.listIndex);
    setOkFromTexts();
}

void frmCalcFieldsPresenter::lstCalcFields_DblClick()
{
    if (lstCalcFields.listIndex < 0)
        return;
    const QString text = fieldText(lstCalcFields.listIndex);
    lstCalcFields.toolTip = text;
    insertPiece(text);
}

void frmCalcFieldsPresenter::lstOperators_DblClick()
{
    if (lstOperators.listIndex < 0)
        return;
    insertPiece(lstOperators.text());
    setOkFromTexts();
}

void frmCalcFieldsPresenter::txtAlias_Change()
{
    setOkFromTexts();
}

void frmCalcFieldsPresenter::txtCriteria_Change()
{
    // Only turns OK off; turning it on is left to setOkFromTexts, which looks at the alias too.
    if (dialogs::isBlank(txtCriteria.text))
        cmdOK.enabled = false;
}

void frmCalcFieldsPresenter::cmdClear_Click()
{
    txtCriteria.text.clear();
    txtCriteria.selStart = 0;
    txtCriteria.selLength = 0;
    // Set directly, because assigning the text here runs no change handler. The alias is kept.
    cmdOK.enabled = false;
}

// Every check returns before anything is written, so a refused field leaves the recordsets'
// contents as they were. An edit is a delete followed by an add: the old row goes here and
// StoreCalcField appends the new one.
void frmCalcFieldsPresenter::cmdOK_Click()
{
    auto& k = kel();
    if (!CheckCalcFieldAggregates()) {
        core::msgBox(QStringLiteral("Unable to create Calculated Field : ") + txtCriteria.text + u'.' + kCrLf
                         + QStringLiteral("Field is using an unknown Aggregate.") + kCrLf
                         + QStringLiteral("You must first create the Aggregate using the Group function")
                         + QStringLiteral(" before using the Aggregate in a Calculated field."),
                     core::vbOKOnly | core::vbCritical, kErrorTitle);
        return;
    }
    // Nothing is stored that the statement could not carry: an empty
    // expression or alias, or an expression longer than its column.
    if (dialogs::isBlank(txtCriteria.text)) {
        refuse(QStringLiteral("Enter an expression for the calculated field."), QStringLiteral("txtCriteria"));
        return;
    }
    if (dialogs::isBlank(txtAlias.text)) {
        refuse(QStringLiteral("Enter an alias for the calculated field."), QStringLiteral("txtAlias"));
        return;
    }
    const QString expression = dialogs::withoutLeadingBlanks(txtCriteria.text);
    // Measured without the leading blanks, as it will be stored: three blanks before 8000
    // characters pass, 8001 characters do not.
    if (expression.size() > kMaxExpression) {
        refuse(QStringLiteral("The expression of a calculated field can hold at most %1 characters; this one "
                              "has %2.")
                   .arg(kMaxExpression)
                   .arg(expression.size()),
               QStringLiteral("txtCriteria"));
        return;
    }
    const QString a = dialogs::withoutLeadingBlanks(txtAlias.text);
    const bool editing = !k.sEditCalcField.isEmpty();
    // Only a new field needs an unused alias; an edit keeps its own, which is in use already.
    if (!editing) {
        if (querymodel::aliasTaken(a)) {
            core::msgBox(resourceText(175) + kCrLf + resourceText(176), core::vbOKOnly | core::vbExclamation,
                         k.sRunTimeControlCaption);
            // Selects the whole alias, so that typing replaces it once the focus has moved there.
            txtAlias.selStart = 0;
            txtAlias.selLength = int(txtAlias.text.size());
            focusRequest = QStringLiteral("txtAlias");
            return;
        }
    } else if (rowCount(k.rsCalcFields) > 0) {
        // The edited row gives way to the stored one: the row of this alias
        // and this expression, or else the first row of this alias.
        qint64 edited = 0;
        // Row positions count from 1, so 0 can stand for none in both variables.
        qint64 firstOfAlias = 0;
        // If rows 2 and 4 carry the alias and only row 4 holds the old expression, firstOfAlias
        // becomes 2 and edited 4, and the walk ends there. If neither holds it, row 2 is taken.
        forEachRow(k.rsCalcFields, [&] {
            if (textOf(k.rsCalcFields, kAlias) != a)
                return true;
            const qint64 at = k.rsCalcFields->absolutePosition();
            if (firstOfAlias == 0)
                firstOfAlias = at;
            if (textOf(k.rsCalcFields, kCalcField) == k.sEditCalcField) {
                edited = at;
                return false;
            }
            return true;
        });
        if (edited == 0)
            edited = firstOfAlias;
        if (edited > 0) {
            try {
                // The deletion waits until the walk is over, so that rows do not shift under
                // forEachRow; hence the remembered position.
                k.rsCalcFields->setAbsolutePosition(edited);
                k.rsCalcFields->deleteCurrent();
                k.rsCalcFields->moveFirst();
            } catch (...) {
            }
        }
    }
    StoreCalcField();
    k.bCalcFieldOK = true;
    // Cleared last, since the search above compares rows with sEditCalcField. Left filled, it
    // would make the next load an edit again.
    k.sEditCalcAlias.clear();
    k.iEditCalcShow = 0;
    k.sEditCalcField.clear();
}

// Appends the field to rsCalcFields, then gives its alias row the new expression or adds such a
// row. It checks nothing and removes no replaced row, so cmdOK_Click must have done both before.
void frmCalcFieldsPresenter::StoreCalcField()
{
    auto& k = kel();
    const QString expression = dialogs::withoutLeadingBlanks(txtCriteria.text);
    const QString a = dialogs::withoutLeadingBlanks(txtAlias.text);
    try {
        k.rsCalcFields->addNew();
        k.rsCalcFields->setValue(kCalcField, expression);
        k.rsCalcFields->setValue(kAlias, a);
        k.rsCalcFields->setValue(kOutput, chkShowField.value == 1 ? QStringLiteral("YES") : QStringLiteral("No"));
        k.rsCalcFields->update();
    } catch (...) {
    }
    // The alias row of a current aggregate is the group list's own and stays
    // as it is.
    bool found = false;
    forEachRow(k.rsAlias, [&] {
        if (textOf(k.rsAlias, kAlias) != a)
            return true;
        // Both conditions are needed: an rsGroupBy row whose alias is no longer a group alias is
        // taken over like any other row.
        if (textOf(k.rsAlias, kRecordsetType) == QLatin1String("rsGroupBy") && querymodel::isGroupAlias(a))
            return true;
        try {
            k.rsAlias->setValue(kFieldName, expression);
            k.rsAlias->update();
        } catch (...) {
        }
        // Set even when the write failed, so that the addNew below does not put a second row
        // beside this one.
        found = true;
        return false;
    });
    if (!found && k.rsAlias) {
        try {
            k.rsAlias->addNew();
            k.rsAlias->setValue(kFieldName, expression);
            k.rsAlias->setValue(kAlias, a);
            k.rsAlias->setValue(kRecordsetType, QStringLiteral("rsCalcFields"));
            k.rsAlias->update();
        } catch (...) {
        }
    }
    k.sStoredCalcField = expression;
    m_unloaded = true;
}

// An expression without an aggregate opening passes without a look at the group list; otherwise
// FindGroupedAggregate decides.
bool frmCalcFieldsPresenter::CheckCalcFieldAggregates()
{
    if (!querymodel::containsAggregateOpening(txtCriteria.text))
        return true;
    return FindGroupedAggregate();
}

// Looks for a group row whose aggregate the expression uses, and stops at the first. Only rows
// with a FieldAlias count: an aliased row for SUM([T].[F]) accepts SUM([T].[F])*2, the same row
// without an alias does not. No group rows means false.
bool frmCalcFieldsPresenter::FindGroupedAggregate()
{
    auto& k = kel();
    if (rowCount(k.rsGroupBy) <= 0)
        return false;
    bool found = false;
    forEachRow(k.rsGroupBy, [&] {
        found = !textOf(k.rsGroupBy, kFieldAlias).isEmpty()
            && dialogs::usesAggregate(txtCriteria.text, textOf(k.rsGroupBy, kGroupBy));
        return !found;
    });
    if (!found)
        moveFirstQuietly(k.rsGroupBy);
    return found;
}

// Leaves the recordsets alone and drops the edit values, so that the next load starts a new field.
// iEditCalcShow may stay, as the load reads it only when sEditCalcField is filled.
void frmCalcFieldsPresenter::cmdCancel_Click()
{
    auto& k = kel();
    k.sEditCalcField.clear();
    k.sEditCalcAlias.clear();
    m_unloaded = true;
    k.bCalcFieldOK = false;
}

void frmCalcFieldsPresenter::Form_QueryUnload()
{
    cmdCancel_Click();
}

void frmCalcFieldsPresenter::setTxtAliasText(const QString& text)
{
    // Setting the same text again is no change, so neither the caret nor OK is touched.
    if (text == txtAlias.text)
        return;
    txtAlias.text = text;
    txtAlias.selStart = 0;
    txtAlias.selLength = 0;
    txtAlias_Change();
}

QString frmCalcFieldsPresenter::fieldText(int line) const
{
    auto& k = kel();
    if (k.colQueryFields && line < k.colQueryFields->count())
        return k.colQueryFields->item(line + 1).toString();
    return lstCalcFields.items().value(line);
}

// Puts the piece in place of the selection, or at the caret when there is none. The caret then
// goes to the end of the whole text, not just behind the piece.
void frmCalcFieldsPresenter::insertPiece(const QString& piece)
{
    const QString& t = txtCriteria.text;
    // Start and length are held within the text: for 5 characters, a start of 9 becomes 5 and the
    // length 0, so the piece is appended.
    const int s = qBound(0, txtCriteria.selStart, int(t.size()));
    const int l = qBound(0, txtCriteria.selLength, int(t.size()) - s);
    // t refers to the very text being replaced; the right side is built in full before the
    // assignment, so it still reads the old text.
    txtCriteria.text = t.left(s) + piece + t.mid(s + l);
    txtCriteria.selStart = int(txtCriteria.text.size());
    txtCriteria.selLength = 0;
}

void frmCalcFieldsPresenter::setOkFromTexts()
{
    // The one assignment that can enable OK; the others in this class only disable it.
    cmdOK.enabled = !dialogs::isBlank(txtCriteria.text) && !dialogs::isBlank(txtAlias.text);
}

// Shows the message and notes which control is to get the focus; the dialog moves it there after
// the handler. The result is false in every case, and the caller still has to return by itself.
bool frmCalcFieldsPresenter::refuse(const QString& message, const QString& focus)
{
    core::msgBox(message, core::vbOKOnly | core::vbExclamation, kel().sRunTimeControlCaption);
    focusRequest = focus;
    return false;
}
