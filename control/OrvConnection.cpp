/*
 * Property page that edits the connection string, two timeouts, the command type and the table
 * string of the first selected control. SelectionChanged loads the boxes from the control, the
 * widgets' signals run the handlers while the user edits, and ApplyChanges writes the values back.
 * Choosing a command type opens the thread's shared connection and lists the tables or views of
 * its schema. Picks in that list rebuild sPageTableString and the shared colTables together. Many
 * handlers are also triggered by the page's own writes, so the order of assignments and the
 * blocking of signals matter throughout.
 */
#include "control/OrvConnection.h"

#include "control/TesseraIdentifiers.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/TableListFill.h"
#include "platform/automation/Dispatch.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "platform/datalink/DataLink.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("OrvConnection Control");
const QString kLineBreak = QStringLiteral("\r\n");

// Turns twips into pixels at 15 to the pixel, by integer division: the page's 7290 by 4575 becomes
// 486 by 305.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Sorted lists sort without regard to letter case.
class SortedItem : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    // QListWidget calls this operator to place items while sorting is enabled, so both lists must
    // be filled with SortedItem objects, as addSorted does.
    bool operator<(const QListWidgetItem& other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

void addSorted(QListWidget* list, const QString& text)
{
    list->addItem(new SortedItem(text));
}

// Emptying a list is no click on it.
void clearQuietly(QListWidget* list)
{
    // Without the blocker, clearing selected rows could run the list's selection handler, which
    // rebuilds the table string or marks the page changed. The blocker restores the earlier state
    // on leaving, so a caller that already blocks the list stays blocked.
    const QSignalBlocker quiet(list);
    list->clear();
}

// A control the container handed over, reached late-bound.
class DispatchTarget : public PropertyPageTarget {
public:
    explicit DispatchTarget(QObject* object) : m_control(object) {}
    QVariant pageProperty(const QString& name) const override { return m_control.get(name); }
    void setPageProperty(const QString& name, const QVariant& value) override { m_control.put(name, value); }

private:
    automation::Dispatch m_control;
};

} // namespace

OrvConnection::OrvConnection(QWidget* parent)
    : automation::PropertyPage(parent)
{
    setWindowTitle(QStringLiteral("Connection"));
    // Laid out in twips for the classic 8-point dialog font; Arial's metrics
    // (Liberation Sans on Linux) keep the captions inside their places.
    QFont dialogFont(QStringLiteral("Arial"));
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);
    setFixedSize(twips(0, 0, 7290, 4575).size());

    Frame1 = new QGroupBox(QStringLiteral("Connection and Record Source"), this);
    Frame1->setGeometry(twips(30, 30, 7215, 4515));

    auto label = [this](const QString& text, QRect place) {
        auto* l = new QLabel(text, Frame1);
        l->setGeometry(place);
        return l;
    };
    lblPymDataProvider[0] = label(QStringLiteral("Connection String:"), twips(120, 480, 2700, 240));
    txtKelDataConnection = new QLineEdit(Frame1);
    txtKelDataConnection->setGeometry(twips(120, 720, 3360, 330));
    cmdBuildConnection = new QPushButton(QStringLiteral("B&uild..."), Frame1);
    cmdBuildConnection->setGeometry(twips(3510, 720, 705, 315));

    lblPymDataProvider[1] = label(QStringLiteral("Connection Timeout:"), twips(4920, 1050, 1470, 240));
    txtConnectionTimeout = new QLineEdit(QStringLiteral("0"), Frame1);
    txtConnectionTimeout->setGeometry(twips(6420, 990, 630, 330));
    lblPymDataProvider[2] = label(QStringLiteral("Command Timeout:"), twips(5010, 1440, 1380, 240));
    txtCommandTimeout = new QLineEdit(QStringLiteral("0"), Frame1);
    txtCommandTimeout->setGeometry(twips(6420, 1410, 630, 330));

    lblPymCommandType = label(QStringLiteral("Command Type:"), twips(120, 1170, 2700, 240));
    cmbKelCommandType = new QComboBox(Frame1);
    cmbKelCommandType->setEditable(true);
    cmbKelCommandType->addItems({QStringLiteral("Tables"), QStringLiteral("Views"), QStringLiteral("Both")});
    // The box starts with no entry chosen and no text. Empty text means no command type, and
    // cmbKelCommandType_Change then does nothing.
    cmbKelCommandType->setCurrentIndex(-1);
    cmbKelCommandType->setEditText(QString());
    cmbKelCommandType->setGeometry(twips(120, 1380, 3375, 315));

    Label1 = label(QStringLiteral("Select Table(s) and/or Stored Procedure(s):"), twips(120, 1920, 3420, 240));
    lstKelSelTables = new QListWidget(Frame1);
    lstKelSelTables->setGeometry(twips(120, 2160, 3375, 2205));
    lstKelSelTables->setSelectionMode(QAbstractItemView::MultiSelection);
    lstKelSelTables->setSortingEnabled(true);
    // Stays disabled until FillPickListFromSchema has a recognised command type to list.
    lstKelSelTables->setEnabled(false);

    lblPymTable = label(QStringLiteral("Selected Table(s) and/or Stored Procedure(s): "), twips(3660, 1920, 3300, 240));
    lstKelSelectedTables = new QListWidget(Frame1);
    lstKelSelectedTables->setGeometry(twips(3660, 2160, 3375, 2205));
    lstKelSelectedTables->setSortingEnabled(true);

    // The signals are connected last, so the starting values set above run no handler. textChanged
    // fires for setText as well as for typing, which means that loading a control also goes
    // through the handlers of the three text boxes.
    connect(txtKelDataConnection, &QLineEdit::textChanged, this, [this] { txtKelDataConnection_Change(); });
    connect(cmdBuildConnection, &QPushButton::clicked, this, [this] { cmdBuildConnection_Click(); });
    // Typing is the combo's change; a pick from its list is its click, which
    // runs the same handling, also for the item already shown. The page's
    // own writes go through setCommandTypeText.
    connect(cmbKelCommandType->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbKelCommandType_Change(); });
    connect(cmbKelCommandType, &QComboBox::activated, this, [this] { cmbKelCommandType_Change(); });
    connect(lstKelSelTables, &QListWidget::itemSelectionChanged, this, [this] { lstKelSelTables_Click(); });
    connect(lstKelSelectedTables, &QListWidget::itemSelectionChanged, this, [this] { lstKelSelectedTables_Click(); });
    connect(txtConnectionTimeout, &QLineEdit::textChanged, this, [this] { timeoutChange(txtConnectionTimeout); });
    connect(txtCommandTimeout, &QLineEdit::textChanged, this, [this] { timeoutChange(txtCommandTimeout); });
}

// Closes and drops the shared schema recordset. An error from close, such as one for a recordset
// already closed, is swallowed because an exception leaving a destructor would end the program.
OrvConnection::~OrvConnection()
{
    KelGlobalDeclarations& g = kel();
    try {
        if (g.rsSchemaTables)
            g.rsSchemaTables->close();
    } catch (const core::RuntimeError&) {
    }
    g.rsSchemaTables.reset();
}

// Keeps the page's own flag and the base class's dirty state in step; changedFlagSet is emitted
// only when the flag is set, not when it is cleared.
void OrvConnection::setChanged(bool changed)
{
    m_changed = changed;
    setDirty(changed);
    if (changed)
        emit changedFlagSet();
}

void OrvConnection::setObjects(const QList<QObject*>& objects)
{
    // This destroys the wrappers that m_target may still point into, so SelectionChanged has to
    // follow and set m_target anew. m_objects owns the new wrappers; the list passed on only
    // borrows them.
    m_objects.clear();
    QList<PropertyPageTarget*> targets;
    for (QObject* object : objects) {
        m_objects.push_back(std::make_unique<DispatchTarget>(object));
        targets.append(m_objects.back().get());
    }
    SelectionChanged(targets);
}

void OrvConnection::applyChanges()
{
    ApplyChanges();
}

void OrvConnection::SelectionChanged(const QList<PropertyPageTarget*>& selectedControls)
{
    m_target = selectedControls.isEmpty() ? nullptr : selectedControls.first();
    KelGlobalDeclarations& g = kel();
    try {
        g.colTables = std::make_unique<core::Collection>();
        clearQuietly(lstKelSelectedTables);
        // Thrown to reach the handler below: an empty selection shows a message and leaves the
        // boxes as they were, with the selected tables already cleared.
        if (!m_target)
            throw core::RuntimeError(core::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        // The order counts. Setting the command type can open the database at once, with the
        // timeouts and connection string then in the boxes, so these are loaded first. The table
        // string comes last, because an emptied connection string clears sPageTableString in its
        // change handler.
        txtCommandTimeout->setText(m_target->pageProperty(QStringLiteral("OrvCommandTimeout")).toString());
        txtConnectionTimeout->setText(m_target->pageProperty(QStringLiteral("ConnectionTimeout")).toString());
        txtKelDataConnection->setText(m_target->pageProperty(QStringLiteral("OrvConnectionString")).toString());
        setCommandTypeText(m_target->pageProperty(QStringLiteral("OrvCommandType")).toString());
        sPageTableString = m_target->pageProperty(QStringLiteral("OrvTableString")).toString();
        // Needed although the change handler does the same: if the box was empty before and stays
        // empty, textChanged is not emitted and that handler does not run.
        if (txtKelDataConnection->text().isEmpty())
            cmbKelCommandType->setEnabled(false);
        if (sPageTableString.isEmpty())
            return;
        // lstKelSelTables_Click writes a semicolon before each name, so ;Customers;Orders splits
        // into an empty piece, which is skipped, and the two names.
        for (const QString& piece : sPageTableString.split(u';', Qt::SkipEmptyParts)) {
            addSorted(lstKelSelectedTables, piece);
            g.colTables->add(piece);
        }
    } catch (const core::RuntimeError& e) {
        core::msgBox(QStringLiteral("TableCollection Error") + kLineBreak + e.description(),
                     core::vbExclamation | core::vbOKOnly, kTitle);
    }
}

void OrvConnection::ApplyChanges()
{
    if (!m_target)
        return;
    const std::pair<const char*, QString> writes[] = {
        {"OrvConnectionString", txtKelDataConnection->text()},
        {"OrvCommandTimeout", txtCommandTimeout->text()},
        {"ConnectionTimeout", txtConnectionTimeout->text()},
        {"OrvCommandType", cmbKelCommandType->currentText()},
        {"OrvTableString", sPageTableString},
    };
    // A value the control refuses leaves its property as it was, and the
    // page stays changed: nothing counts as applied that was not.
    bool applied = true;
    // Each property is written in its own try, so one refusal shows its message and the remaining
    // values are still written.
    for (const auto& [name, value] : writes) {
        try {
            m_target->setPageProperty(QLatin1String(name), value);
        } catch (const core::RuntimeError& e) {
            applied = false;
            core::msgBox(e.description(), core::vbExclamation | core::vbOKOnly, kTitle);
        } catch (const std::exception& e) {
            applied = false;
            core::msgBox(QString::fromLocal8Bit(e.what()), core::vbExclamation | core::vbOKOnly, kTitle);
        }
    }
    if (applied) {
        m_changed = false;
        setDirty(false);
    }
}

void OrvConnection::setCommandTypeText(const QString& text)
{
    // Runs the change handling as typing does, on a real change only.
    if (cmbKelCommandType->currentText() == text)
        return;
    // setEditText does not emit textEdited, so the handler has to be called by hand. With an empty
    // text it returns at once and no database is opened.
    cmbKelCommandType->setEditText(text);
    cmbKelCommandType_Change();
}

// Runs on each change of the text, typed or set by the page. Emptying it drops the picks and the
// command type, which depend on a connection; no connection is opened here.
void OrvConnection::txtKelDataConnection_Change()
{
    if (txtKelDataConnection->text().isEmpty()) {
        clearQuietly(lstKelSelectedTables);
        clearQuietly(lstKelSelTables);
        sPageTableString.clear();
        setCommandTypeText(QString());
        cmbKelCommandType->setEnabled(false);
    } else {
        cmbKelCommandType->setEnabled(true);
    }
    setChanged(true);
}

void OrvConnection::cmdBuildConnection_Click()
{
    // The picks and the command type are cleared before the dialog is shown. If it returns no
    // string, the connection text stays as it was; a new one goes through setText, whose change
    // handler marks the page changed.
    sPageTableString.clear();
    clearQuietly(lstKelSelTables);
    clearQuietly(lstKelSelectedTables);
    setCommandTypeText(QString());
    if (const std::optional<QString> built = datalink::promptNew(this))
        txtKelDataConnection->setText(*built);
}

// Runs on every keystroke as well as on a pick, so any text that is not empty, even a half-typed
// word, opens the shared connection and reads its schema afresh before the word itself is checked.
void OrvConnection::cmbKelCommandType_Change()
{
    if (cmbKelCommandType->currentText().isEmpty())
        return;
    // Text that is no number counts as 0 here, and fractions are rounded: 2.5 becomes 3 seconds.
    // User name and password are passed empty, so any credentials must be in the connection
    // string.
    const core::Collection errors =
        OpenDatabaseConnection(txtKelDataConnection->text(), qRound64(txtConnectionTimeout->text().toDouble()),
                               qRound64(txtCommandTimeout->text().toDouble()), QString(), QString());
    if (errors.isEmpty()) {
        FillPickListFromSchema();
        setChanged(true);
    } else {
        // The collection counts from 1 and holds the description, the number and the source in
        // that order.
        core::msgBox(errors.item(1).toString() + kLineBreak + errors.item(2).toString() + kLineBreak
                         + errors.item(3).toString(),
                     core::vbOKOnly, tessera::kComponentName);
    }
}

void OrvConnection::FillPickListFromSchema()
{
    const QString type = cmbKelCommandType->currentText();
    // The comparison is exact, letter case included: a typed "tables" or "Tab" empties and
    // disables the list.
    if (type != QLatin1String("Tables") && type != QLatin1String("Views") && type != QLatin1String("Both")) {
        lstKelSelTables->setEnabled(false);
        clearQuietly(lstKelSelTables);
        return;
    }
    KelGlobalDeclarations& g = kel();
    const QSignalBlocker quiet(lstKelSelTables);
    try {
        clearQuietly(lstKelSelTables);
        addSorted(lstKelSelTables, QStringLiteral("*"));
        lstKelSelTables->setEnabled(true);
        ado::Recordset& schema = *g.rsSchemaTables;
        // No moveFirst is needed ahead of the loop, since OpenDatabaseConnection has just fetched
        // this recordset and nothing has moved through it.
        while (!schema.eof()) {
            const core::Variant tableType = schema.value(QStringLiteral("Table_Type"));
            // Both takes every row, whatever its type, even a null one. The other two need an
            // exact match, so Tables takes TABLE but skips SYSTEM TABLE.
            const bool take = type == QLatin1String("Both")
                || (!tableType.isNull()
                    && tableType.toString() == QLatin1String(type == QLatin1String("Tables") ? "TABLE" : "VIEW"));
            if (take)
                addSorted(lstKelSelTables, SchemaTableEntry(schema));
            schema.moveNext();
        }
        // Being at both ends at once means the recordset has no rows, and moveFirst would then
        // raise an error. Otherwise the recordset is left on its first row for the next reader.
        if (!(schema.bof() && schema.eof()))
            schema.moveFirst();
    } catch (const core::RuntimeError& e) {
        core::msgBox(QStringLiteral("CommandType Error") + kLineBreak + e.description(),
                     core::vbExclamation | core::vbOKOnly, kTitle);
    }
}

// Rebuilds the table string, the list of selected tables and the shared collection from the whole
// selection, instead of adding or removing the one row that changed.
void OrvConnection::lstKelSelTables_Click()
{
    KelGlobalDeclarations& g = kel();
    clearQuietly(lstKelSelectedTables);
    sPageTableString.clear();
    g.colTables = std::make_unique<core::Collection>();
    // The entry for all tables is looked for in the first row only, so this relies on the sort
    // order placing "*" ahead of the table names.
    QListWidgetItem* star = lstKelSelTables->count() ? lstKelSelTables->item(0) : nullptr;
    if (star && star->isSelected()) {
        // Each change of the selection runs this handling again; the last one
        // leaves every table picked.
        star->setSelected(false);
        // The star had to be deselected first, or each nested run would take this branch again.
        // With three unpicked tables the handler runs once for the star and once per table, and
        // the final run holds all three.
        for (int i = 1; i < lstKelSelTables->count(); ++i)
            lstKelSelTables->item(i)->setSelected(true);
        // The nested runs have already rebuilt everything and marked the page changed.
        return;
    }
    for (int i = 0; i < lstKelSelTables->count(); ++i) {
        QListWidgetItem* item = lstKelSelTables->item(i);
        if (!item->isSelected())
            continue;
        // Names are joined in list order, not in the order they were clicked, each with a
        // semicolon ahead of it. The star never gets in, because a selected star takes the branch
        // above.
        sPageTableString += u';' + item->text();
        addSorted(lstKelSelectedTables, item->text());
        g.colTables->add(item->text());
    }
    setChanged(true);
}

// Clicking a selected table marks the page changed but leaves the table string and the collection
// alone.
void OrvConnection::lstKelSelectedTables_Click()
{
    setChanged(true);
}

void OrvConnection::timeoutChange(QLineEdit* box)
{
    bool numeric = false;
    // This check runs on every change, so an emptied box fails too: deleting the last digit brings
    // up the message and puts in 60.
    const double value = box->text().trimmed().toDouble(&numeric);
    if (numeric && value >= 0) {
        setChanged(true);
        return;
    }
    core::msgBox(QStringLiteral("Must be a number greater or equal to 0"), core::vbCritical | core::vbOKOnly, kTitle);
    // Setting 60 emits textChanged and runs this method once more; that run passes the check and
    // marks the page changed.
    box->setText(QStringLiteral("60"));
}
