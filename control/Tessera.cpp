/*
 * Embeds a query builder in a host's window: it keeps the host's settings, opens the database
 * connection, shows the builder and passes its events back. Settings live in members, are loaded
 * from and saved to a property bag, and are copied into the globals behind kel() for the builder.
 * The usual order is connect, then show: OrvMakeConnection fills colTables, and OrvShowTessera
 * refuses to open while that list is empty and no query is to be opened. Builder events arrive
 * through the shared bridge and are re-emitted as the control's own. terminate closes the
 * connection and releases the shared lists.
 */
#include "control/Tessera.h"

#include "control/ConnectionStringSeal.h"
#include "control/KelGlobalDeclarations.h"
#include "control/TesseraIdentifiers.h"
#include "control/OpenDatabaseConnection.h"
#include "control/ResourceStrings.h"
#include "control/TableListFill.h"
#include "control/clsBridge.h"
#include "control/clsTableCollection.h"
#include "control/frmAbout.h"
#include "builder/frmKel.h"
#include "platform/core/ErrorInfo.h"
#include "platform/core/MsgBox.h"
#include "platform/datalink/DataLink.h"
#include "platform/forms/LoadedForms.h"
#include "platform/forms/MessageBoxes.h"
#include "platform/automation/Coerce.h"
#include "platform/automation/PropertyBag.h"

#include <QPainter>
#include <QResizeEvent>

const QUuid Tessera::kClassId = tessera::kClassId;
const QUuid Tessera::kPropertyPageId = tessera::kConnectionPageId;

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
// The name under which a loaded builder window is listed.
const QString kBuilderWindowName = QStringLiteral("frmKel");
const QString kDefaultCaption = QStringLiteral("BrennicDevelopment Tessera V1.2");
const QString kDefaultDateFormat = QStringLiteral("mm/dd/yyyy h:mm:ss am/pm");
constexpr qint32 kDefaultTimeout = 60;
constexpr quint32 kDefaultLabelBackColor = 0x808080;
constexpr quint32 kDefaultLabelForeColor = 0x80000005;   // the system colour for window backgrounds
// The control's fixed size in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, which makes
// the control 74 by 60 pixels.
constexpr int kWidthTwips = 1110;
constexpr int kHeightTwips = 900;

// A bag entry converted to the property's type; false when it cannot be,
// and the property then stays as it was.
template <typename T>
bool readEntry(const automation::PropertyBag& bag, const char* key, const QVariant& defaultValue, T* out)
{
    QVariant v = bag.read(QLatin1String(key), defaultValue);
    // Both the result of coerce and the type it leaves behind are checked. value<T>() does not
    // fail on a variant it cannot convert but gives a default-constructed T, which would overwrite
    // the property with an empty value.
    if (!automation::coerce(v, QMetaType::fromType<T>()) || v.metaType() != QMetaType::fromType<T>())
        return false;
    *out = v.value<T>();
    return true;
}

// Raises one of the control's events. A host's handler that fails stays the
// host's failure: it neither unwinds into the control's work (a connection
// half made, a builder window half closed) nor reaches the host as an
// error, and the control goes on as after a handler that returned.
template <typename Emit>
void raiseEvent(const char* event, Emit&& emitIt) noexcept
{
    // The function is noexcept, so an exception that got past these handlers would end the
    // program. The catch-all is there for handlers that throw something not derived from
    // std::exception.
    try {
        emitIt();
    } catch (const std::exception& e) {
        qWarning("The host's handler of %s failed: %s", event, e.what());
    } catch (...) {
        qWarning("The host's handler of %s failed", event);
    }
}

// Converts the screen resolution to whole twips per pixel: 96 dpi gives 15, 120 gives 12 and 144
// gives 10. The division drops the remainder, so 110 dpi gives 13. A resolution of 0 falls back to
// 15, the value for 96 dpi.
int twipsPerPixel(const QWidget* w)
{
    const int dpi = w->logicalDpiX();
    return dpi > 0 ? 1440 / dpi : 15;
}

} // namespace

Tessera::Tessera(QWidget* parent)
    : automation::Control(parent)
{
    // Event arguments are found by their type's name when they reach a sink.
    qRegisterMetaType<ado::RecordsetPtr>();
    // The control's messages need a box a person can answer.
    forms::installMessageBoxes();
    // The surface only shows what the control is; it takes no input.
    setEnabled(false);
    // Qt holds back the resize event of a widget that is not yet visible, so the first size is set
    // here rather than left to resizeEvent.
    holdFixedSize();
}

Tessera::~Tessera()
{
    // A host that deletes its window (or the control) without closing the
    // container: the shared state must not outlive every control.
    end();
    // Cuts the links while the members still exist, so that a bridge event cannot run a handler on
    // a half-destroyed control. If terminate has already detached, the list of connections is
    // empty and this does nothing more.
    detachBridge();
}

// ---- the container's notifications ----

void Tessera::initProperties()
{
    // Stored directly: a new instance reports no changes.
    m_dateFormat = kDefaultDateFormat;
    m_connectionString.clear();
    m_unopenedConnectionString.reset();
    m_commandType.clear();
    m_commandTimeout = kDefaultTimeout;
    m_connectionTimeout = kDefaultTimeout;
    m_labelBackColor = kDefaultLabelBackColor;
    m_labelForeColor = kDefaultLabelForeColor;
    m_allowTableSelection = true;
    m_allowJoinCreation = true;
    m_allowFieldSelection = true;
    m_showQueryResults = true;
    m_allowValueSearch = true;
    m_createQueryRecordset = true;
    // An icon that cannot be loaded leaves the member as it was. The exception stops here so that
    // the defaults below are still set.
    try {
        m_runTimeControlIcon = automation::Picture::load(QString());
    } catch (...) {
    }
    m_runTimeControlCaption = kDefaultCaption;
    m_labelFont = ambientFont();
    m_allowGroupByOption = true;
    m_allowOrderByOption = true;
    m_allowCalcFieldOption = true;
    m_allowAndOrOverride = false;
    m_allowExcelExport = true;
    m_allowSaveDeleteQuery = true;
    m_allowSQLReset = true;
    m_allowCreateView = false;
    m_modalForm = false;
    // Nothing is copied to kel() at this point; for a new instance the defaults reach the builder
    // when OrvShowTessera calls copySettings.
    m_disableDefaultExportToExcel = false;
}

void Tessera::readProperties(const automation::PropertyBag& bag)
{
    // The defaults of the yes/no properties are integers. readEntry coerces a default just like a
    // stored value, so both end up in the property's own type. Members are written directly here,
    // which means that the setters' rules do not apply: join creation on with table selection off
    // is taken from the bag as it stands.
    const QVariant one(qint32(1));
    const QVariant zero(qint32(0));
    // Every entry in the order of the property table; an entry that cannot
    // be read or converted leaves its property as it was.
    QString connection;
    // Cleared before the entry is read, so that a sealed string remembered from an earlier bag
    // cannot be written back in place of this one, even when the entry cannot be read.
    m_unopenedConnectionString.reset();
    if (readEntry(bag, "OrvConnectionString", QString(), &connection)) {
        const OpenedConnectionString opened = unsealConnectionStringPasswords(connection);
        m_connectionString = opened.text;
        // Sealed by another user or with another key: the host sees the
        // string without its password, and the bag keeps the sealed one
        // until the string is changed.
        if (!opened.whole)
            m_unopenedConnectionString = UnopenedConnectionString{connection, opened.text};
    }
    readEntry(bag, "OrvCommandType", QString(), &m_commandType);
    readEntry(bag, "OrvCommandTimeout", QVariant(kDefaultTimeout), &m_commandTimeout);
    readEntry(bag, "OrvTableString", QString(), &m_tableString);
    readEntry(bag, "ConnectionTimeout", QVariant(kDefaultTimeout), &m_connectionTimeout);
    readEntry(bag, "OrvLabelBackColor", QVariant(kDefaultLabelBackColor), &m_labelBackColor);
    readEntry(bag, "OrvLabelForeColor", QVariant(kDefaultLabelForeColor), &m_labelForeColor);
    readEntry(bag, "OrvAllowTableSelection", one, &m_allowTableSelection);
    readEntry(bag, "OrvAllowJoinCreation", one, &m_allowJoinCreation);
    readEntry(bag, "OrvAllowFieldSelection", one, &m_allowFieldSelection);
    readEntry(bag, "OrvShowQueryResults", one, &m_showQueryResults);
    readEntry(bag, "OrvAllowValueSearch", one, &m_allowValueSearch);
    readEntry(bag, "OrvCreateQueryRecordset", one, &m_createQueryRecordset);
    readEntry(bag, "OrvRunTimeControlIcon", QVariant(), &m_runTimeControlIcon);
    readEntry(bag, "OrvRunTimeControlCaption", kDefaultCaption, &m_runTimeControlCaption);
    readEntry(bag, "OrvLabelFont", QVariant::fromValue(ambientFont()), &m_labelFont);
    readEntry(bag, "OrvAllowGroupByOption", one, &m_allowGroupByOption);
    readEntry(bag, "OrvAllowOrderByOption", one, &m_allowOrderByOption);
    readEntry(bag, "OrvAllowCalcFieldOption", one, &m_allowCalcFieldOption);
    readEntry(bag, "OrvAllowAndOrOverride", zero, &m_allowAndOrOverride);
    readEntry(bag, "OrvAllowExcelExport", one, &m_allowExcelExport);
    readEntry(bag, "OrvAllowSaveDeleteQuery", one, &m_allowSaveDeleteQuery);
    readEntry(bag, "OrvAllowSQLReset", one, &m_allowSQLReset);
    readEntry(bag, "OrvAllowCreateView", zero, &m_allowCreateView);
    readEntry(bag, "OrvModalForm", zero, &m_modalForm);
    readEntry(bag, "OrvDateFormat", kDefaultDateFormat, &m_dateFormat);
    readEntry(bag, "OrvDisableDefaultExportToExcel", zero, &m_disableDefaultExportToExcel);
    // Comes last so that the globals receive the values just loaded. The connection string, table
    // string, timeouts and modal flag are not part of the copy; the control uses those from its
    // own members.
    copySettings();
}

void Tessera::writeProperties(automation::PropertyBag& bag)
{
    const QVariant one(qint32(1));
    const QVariant zero(qint32(0));
    // An entry the bag refuses is skipped, so that one failing property does not cost the host the
    // others.
    auto write = [&](const char* key, const QVariant& value, const QVariant& defaultValue) {
        try {
            bag.write(QLatin1String(key), value, defaultValue);
        } catch (...) {
        }
    };
    // A password never reaches the bag in the clear; one that cannot be
    // sealed is left out, and the save reports why once everything else is
    // written.
    std::optional<core::ErrorInfo> failure;
    // The sealed text is written back only while the property still equals the string the host was
    // shown. Saved untouched, the bag keeps the stored password. Once the host assigns another
    // string the comparison fails and the new one is sealed below. The setter does not clear the
    // remembered string, so this comparison alone decides.
    if (m_unopenedConnectionString && m_unopenedConnectionString->shownAs == m_connectionString) {
        write("OrvConnectionString", m_unopenedConnectionString->stored, QString());
    } else {
        const SealedConnectionString sealed = sealConnectionStringPasswords(m_connectionString);
        write("OrvConnectionString", sealed.text, QString());
        if (sealed.failure) {
            failure = sealed.failure;
            failure->description = QStringLiteral("The password of OrvConnectionString was left out: ")
                + failure->description;
        }
    }
    write("OrvCommandType", m_commandType, QString());
    write("OrvCommandTimeout", m_commandTimeout, kDefaultTimeout);
    write("OrvTableString", m_tableString, QString());
    write("ConnectionTimeout", m_connectionTimeout, kDefaultTimeout);
    write("OrvLabelBackColor", m_labelBackColor, kDefaultLabelBackColor);
    write("OrvLabelForeColor", m_labelForeColor, kDefaultLabelForeColor);
    write("OrvAllowTableSelection", m_allowTableSelection, one);
    write("OrvAllowJoinCreation", m_allowJoinCreation, one);
    write("OrvAllowFieldSelection", m_allowFieldSelection, one);
    write("OrvShowQueryResults", m_showQueryResults, one);
    write("OrvAllowValueSearch", m_allowValueSearch, one);
    write("OrvCreateQueryRecordset", m_createQueryRecordset, one);
    write("OrvRunTimeControlIcon", QVariant::fromValue(m_runTimeControlIcon), QVariant());
    write("OrvRunTimeControlCaption", m_runTimeControlCaption, kDefaultCaption);
    write("OrvLabelFont", QVariant::fromValue(m_labelFont), QVariant::fromValue(ambientFont()));
    write("OrvAllowGroupByOption", m_allowGroupByOption, one);
    write("OrvAllowOrderByOption", m_allowOrderByOption, one);
    write("OrvAllowCalcFieldOption", m_allowCalcFieldOption, one);
    write("OrvAllowAndOrOverride", m_allowAndOrOverride, zero);
    write("OrvAllowExcelExport", m_allowExcelExport, one);
    write("OrvAllowSaveDeleteQuery", m_allowSaveDeleteQuery, one);
    write("OrvAllowSQLReset", m_allowSQLReset, one);
    write("OrvAllowCreateView", m_allowCreateView, zero);
    write("OrvModalForm", m_modalForm, zero);
    write("OrvDateFormat", m_dateFormat, kDefaultDateFormat);
    write("OrvDisableDefaultExportToExcel", m_disableDefaultExportToExcel, zero);
    if (failure)
        throw core::RuntimeError(*failure);
}

// Pushes the settings into the globals the builder reads. It can be const because it changes kel()
// and no member. The setters do not call it, so a new value reaches the globals with the next
// copy, which OrvShowTessera makes just before opening the window. The globals are shared, so the
// last control to copy determines what they hold. The icon and font are passed on as shared
// objects.
void Tessera::copySettings() const
{
    KelGlobalDeclarations& k = kel();
    k.sDateFormat = m_dateFormat;
    k.bAllowCreateView = m_allowCreateView;
    k.lLabelBackColor = m_labelBackColor;
    k.lLabelForeColor = m_labelForeColor;
    k.bAllowSQLReset = m_allowSQLReset;
    k.bAllowTableSelection = m_allowTableSelection;
    k.bAllowJoinCreation = m_allowJoinCreation;
    k.bAllowFieldSelection = m_allowFieldSelection;
    k.bAllowSaveDeleteQuery = m_allowSaveDeleteQuery;
    k.bShowQueryResults = m_showQueryResults;
    k.bAllowValueSearch = m_allowValueSearch;
    k.bCreateQueryRecordset = m_createQueryRecordset;
    k.bAllowSQLEdit = false;
    k.bAllowGroupByOption = m_allowGroupByOption;
    k.bAllowOrderByOption = m_allowOrderByOption;
    k.bAllowCalcFieldOption = m_allowCalcFieldOption;
    k.bAllowExcelExport = m_allowExcelExport;
    k.bDisableDefaultExportToExcel = m_disableDefaultExportToExcel;
    k.oRunTimeControlIcon = m_runTimeControlIcon;
    k.sRunTimeControlCaption = m_runTimeControlCaption;
    k.oLabelFont = m_labelFont;
}

// ---- the bridge ----

void Tessera::attachBridge()
{
    clsBridge* bridge = &sharedBridge();
    // Connecting twice to the same bridge would raise each host event twice, so an unchanged
    // bridge ends the call. For a different bridge the old links are cut first. This lets
    // OrvMakeConnection and OrvShowTessera both call it without knowing whether the other has.
    if (oclsBridge2 == bridge)
        return;
    detachBridge();
    oclsBridge2 = bridge;
    // Direct connections run the handlers inside the bridge's emit. The arguments are non-const
    // references, which a queued connection cannot carry, and a value changed through them is
    // visible to the emitter as soon as the emit returns. The handles are kept so that
    // detachBridge can cut exactly these links.
    m_bridgeConnections = {
        connect(bridge, &clsBridge::QueryComplete, this, &Tessera::oclsBridge2_QueryComplete, Qt::DirectConnection),
        connect(bridge, &clsBridge::SaveQuery, this, &Tessera::oclsBridge2_SaveQuery, Qt::DirectConnection),
        connect(bridge, &clsBridge::DeleteQuery, this, &Tessera::oclsBridge2_DeleteQuery, Qt::DirectConnection),
        connect(bridge, &clsBridge::OrvClosed, this, &Tessera::oclsBridge2_OrvClosed, Qt::DirectConnection),
        connect(bridge, &clsBridge::UserViewCreated, this, &Tessera::oclsBridge2_UserViewCreated, Qt::DirectConnection),
        connect(bridge, &clsBridge::ExportToExcel, this, &Tessera::oclsBridge2_ExportToExcel, Qt::DirectConnection),
    };
}

// Disconnects by stored handle, so other listeners on the shared bridge keep their connections. It
// may be called repeatedly or before any attach, since the list is then empty.
void Tessera::detachBridge()
{
    for (const QMetaObject::Connection& c : std::as_const(m_bridgeConnections))
        disconnect(c);
    m_bridgeConnections.clear();
    oclsBridge2.clear();
}

// Passes the run's outcome and its first recordset to the host. The two unnamed recordsets have no
// place in QueryExecuted and are left out. As in the handlers below, the emit goes through
// raiseEvent so that a failing host handler cannot unwind into the builder.
void Tessera::oclsBridge2_QueryComplete(qint32& QueryErrorNumber, QString& QueryError, QString& SQL,
                                        ado::RecordsetPtr& QueryResults, ado::RecordsetPtr&, ado::RecordsetPtr&)
{
    raiseEvent("QueryExecuted", [&] { emit QueryExecuted(QueryErrorNumber, QueryError, SQL, QueryResults); });
}

void Tessera::oclsBridge2_SaveQuery(QString& QueryName)
{
    raiseEvent("QuerySaved", [&] { emit QuerySaved(QueryName); });
}

void Tessera::oclsBridge2_DeleteQuery(QString& QueryName)
{
    raiseEvent("QueryDeleted", [&] { emit QueryDeleted(QueryName); });
}

// The event changes its name on the way: the bridge's OrvClosed reaches the host as OrvUnloaded,
// with the load error as its argument.
void Tessera::oclsBridge2_OrvClosed(QString& QueryLoadError)
{
    raiseEvent("OrvUnloaded", [&] { emit OrvUnloaded(QueryLoadError); });
}

void Tessera::oclsBridge2_UserViewCreated(QString& ViewName, QString& Action)
{
    raiseEvent("UserCreatedView", [&] { emit UserCreatedView(ViewName, Action); });
}

void Tessera::oclsBridge2_ExportToExcel()
{
    raiseEvent("ExportToExcel", [&] { emit ExportToExcel(); });
}

// ---- size and surface ----

void Tessera::holdFixedSize()
{
    // On a visible control resize() calls resizeEvent at once, and that calls back into this
    // method while one dimension is still wrong. The flag turns the nested call into a plain
    // return, so the two steps run once and in order. At 96 dpi a control of 100 by 100 pixels
    // goes to 100 by 60 and then to 74 by 60.
    if (m_holdingSize)
        return;
    m_holdingSize = true;
    const int t = twipsPerPixel(this);
    // Height first, then width, as two steps.
    resize(width(), kHeightTwips / t);
    resize(kWidthTwips / t, height());
    m_holdingSize = false;
}

// Puts the fixed size back whenever the host or a layout gives the control another one. An event
// that already carries the target size starts no further resize. The target is worked out anew
// each time because the resolution can change when the window moves to another screen.
void Tessera::resizeEvent(QResizeEvent* event)
{
    automation::Control::resizeEvent(event);
    const int t = twipsPerPixel(this);
    if (event->size() != QSize(kWidthTwips / t, kHeightTwips / t))
        holdFixedSize();
}

void Tessera::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk by one to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Text));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Tessera"));
}

// ---- properties ----

#define TESSERA_STORE(member, name) \
    member = v;                     \
    propertyChanged(QStringLiteral(name))

// The one-line setters store first and announce afterwards, so whatever propertyChanged sets off
// already finds the new value. They announce even when the value is the same as before.
// TESSERA_STORE expands to two statements without braces, so it must not be used as the unbraced
// body of an if.
void Tessera::setOrvConnectionString(const QString& v) { TESSERA_STORE(m_connectionString, "OrvConnectionString"); }
void Tessera::setOrvCommandType(const QString& v) { TESSERA_STORE(m_commandType, "OrvCommandType"); }
void Tessera::setOrvCommandTimeout(qint32 v) { TESSERA_STORE(m_commandTimeout, "OrvCommandTimeout"); }
void Tessera::setOrvTableString(const QString& v) { TESSERA_STORE(m_tableString, "OrvTableString"); }
void Tessera::setConnectionTimeout(qint32 v) { TESSERA_STORE(m_connectionTimeout, "ConnectionTimeout"); }
void Tessera::setOrvLabelBackColor(quint32 v) { TESSERA_STORE(m_labelBackColor, "OrvLabelBackColor"); }
void Tessera::setOrvLabelForeColor(quint32 v) { TESSERA_STORE(m_labelForeColor, "OrvLabelForeColor"); }
void Tessera::setOrvAllowFieldSelection(bool v) { TESSERA_STORE(m_allowFieldSelection, "OrvAllowFieldSelection"); }
void Tessera::setOrvAllowValueSearch(bool v) { TESSERA_STORE(m_allowValueSearch, "OrvAllowValueSearch"); }
void Tessera::setOrvRunTimeControlIcon(const automation::PicturePtr& v) { TESSERA_STORE(m_runTimeControlIcon, "OrvRunTimeControlIcon"); }
void Tessera::setOrvRunTimeControlCaption(const QString& v) { TESSERA_STORE(m_runTimeControlCaption, "OrvRunTimeControlCaption"); }
void Tessera::setOrvLabelFont(const automation::FontPtr& v) { TESSERA_STORE(m_labelFont, "OrvLabelFont"); }
void Tessera::setOrvAllowGroupByOption(bool v) { TESSERA_STORE(m_allowGroupByOption, "OrvAllowGroupByOption"); }
void Tessera::setOrvAllowOrderByOption(bool v) { TESSERA_STORE(m_allowOrderByOption, "OrvAllowOrderByOption"); }
void Tessera::setOrvAllowCalcFieldOption(bool v) { TESSERA_STORE(m_allowCalcFieldOption, "OrvAllowCalcFieldOption"); }
void Tessera::setOrvAllowExcelExport(bool v) { TESSERA_STORE(m_allowExcelExport, "OrvAllowExcelExport"); }
void Tessera::setOrvAllowSaveDeleteQuery(bool v) { TESSERA_STORE(m_allowSaveDeleteQuery, "OrvAllowSaveDeleteQuery"); }
void Tessera::setOrvAllowSQLReset(bool v) { TESSERA_STORE(m_allowSQLReset, "OrvAllowSQLReset"); }
void Tessera::setOrvAllowCreateView(bool v) { TESSERA_STORE(m_allowCreateView, "OrvAllowCreateView"); }
void Tessera::setOrvModalForm(bool v) { TESSERA_STORE(m_modalForm, "OrvModalForm"); }
void Tessera::setOrvDateFormat(const QString& v) { TESSERA_STORE(m_dateFormat, "OrvDateFormat"); }
void Tessera::setOrvDisableDefaultExportToExcel(bool v) { TESSERA_STORE(m_disableDefaultExportToExcel, "OrvDisableDefaultExportToExcel"); }

#undef TESSERA_STORE

// Join creation depends on table selection, so switching selection off switches joins off too and
// announces both changes. Switching selection on again does not bring joins back; the host has to
// set OrvAllowJoinCreation afterwards.
void Tessera::setOrvAllowTableSelection(bool v)
{
    m_allowTableSelection = v;
    propertyChanged(QStringLiteral("OrvAllowTableSelection"));
    if (!v) {
        m_allowJoinCreation = false;
        propertyChanged(QStringLiteral("OrvAllowJoinCreation"));
    }
}

void Tessera::setOrvAllowJoinCreation(bool v)
{
    // Joins need table selection: without it the setter is ignored entirely.
    if (m_allowTableSelection != true)
        return;
    m_allowJoinCreation = v;
    propertyChanged(QStringLiteral("OrvAllowJoinCreation"));
}

// Switching the recordset off also switches the display of results off, as nothing would be there
// to show. The order matters when both are off: OrvShowQueryResults is ignored until
// OrvCreateQueryRecordset is true, so the recordset property must be set first.
void Tessera::setOrvCreateQueryRecordset(bool v)
{
    m_createQueryRecordset = v;
    propertyChanged(QStringLiteral("OrvCreateQueryRecordset"));
    if (!v) {
        m_showQueryResults = false;
        propertyChanged(QStringLiteral("OrvShowQueryResults"));
    }
}

void Tessera::setOrvShowQueryResults(bool v)
{
    // Results can be shown only when a run makes a recordset of them.
    if (m_createQueryRecordset != true)
        return;
    m_showQueryResults = v;
    propertyChanged(QStringLiteral("OrvShowQueryResults"));
}

QString Tessera::OrvActiveConnectionString() const
{
    // Read from the shared connection and not from m_connectionString, so it can differ from the
    // stored property, for instance after OrvMakeConnection was given a string of its own.
    return kel().activeConnection().connectionString();
}

// ---- connecting ----

void Tessera::OrvMakeConnection(QString& ConnectionString, QString& UserName, QString& Password,
                                qint32& ConnectTimeout, qint32& CommandTimeout, qint32& MaxRecords, bool& OpenQuery,
                                QString& QueryName, bool& RemoveSystemTables)
{
    // Chooses where the connection comes from. With no string passed, the stored one is used and
    // the tables come from m_tableString. A passed string wins over a stored one, and the tables
    // come from the schema. With neither, the user composes a string in a dialog. When a query is
    // to be opened, no connection is made here at all. The host learns the result through
    // ConnectionComplete, while exceptions are shown in a message box.
    KelGlobalDeclarations& k = kel();
    try {
        // Tested before anything is written to kel(), because a builder that is already open works
        // with those same globals.
        if (forms::isFormLoaded(kBuilderWindowName)) {
            raiseEvent("OrvAlreadyLoaded", [&] { emit OrvAlreadyLoaded(); });
            return;
        }
        k.bOpenQuery = OpenQuery;
        k.sQueryName = QueryName;
        // A query name alone is enough: with OpenQuery false and QueryName "Sales", bOpenQuery
        // becomes true and the connecting branches below are all passed over.
        if (!QueryName.isEmpty() && !k.bOpenQuery)
            k.bOpenQuery = true;
        k.lMaxRecords = MaxRecords;

        // Tells an empty error list after a successful connection from one that is empty because
        // nothing was tried. ConnectionComplete is raised in the first case only.
        bool attempted = false;
        core::Collection errors;
        if (!m_connectionString.isEmpty() && ConnectionString.isEmpty() && !k.bOpenQuery) {
            attempted = true;
            errors = OpenDatabaseConnection(m_connectionString, m_connectionTimeout, m_commandTimeout, QString(),
                                            QString());
            // The list is filled only over a connection that opened without errors; after a failed
            // attempt this method leaves colTables alone.
            if (errors.isEmpty())
                FillTablesFromTableString(m_tableString);
        } else if (!ConnectionString.isEmpty() && !k.bOpenQuery) {
            attempted = true;
            errors = OpenDatabaseConnection(ConnectionString, ConnectTimeout, CommandTimeout, UserName, Password);
            if (errors.isEmpty())
                FillTablesFromSchema(RemoveSystemTables);
        } else if (!k.bOpenQuery) {
            const std::optional<QString> composed = datalink::promptNew(window());
            if (!composed) {
                // Cancelled: nothing was attempted and the bridge stays as it was.
                m_noConnection = true;
                return;
            }
            // A dialog confirmed with an empty string differs from a cancelled one: it attempts
            // nothing either, but still goes on to attach the bridge.
            if (!composed->isEmpty()) {
                attempted = true;
                errors = OpenDatabaseConnection(*composed, ConnectTimeout, CommandTimeout, QString(), QString());
                if (errors.isEmpty())
                    FillTablesFromSchema(RemoveSystemTables);
            }
        }

        // Reached after a failed attempt as well, since OpenDatabaseConnection hands its errors
        // back as a collection. An exception from filling the table list skips this step and
        // ConnectionComplete, although the connection is already open by then.
        attachBridge();

        if (!attempted) {
            // Lets the next OrvShowTessera that finds no tables return without its error message,
            // as the host has not had a failed connection to explain.
            m_noConnection = true;
            return;
        }
        qint32 number = 0;
        QString description;
        QString source;
        // The error collection is positional and counted from 1: description, number, source. On
        // success the host gets number 0 and two empty texts.
        if (!errors.isEmpty()) {
            number = qint32(errors.item(2).toLongLong());
            description = errors.item(1).toString();
            source = errors.item(3).toString();
        }
        raiseEvent("ConnectionComplete", [&] { emit ConnectionComplete(number, description, source); });
    } catch (const core::RuntimeError& e) {
        reportConnectionFailure(e.description(), e.source());
    } catch (const std::exception& e) {
        reportConnectionFailure(QString::fromLocal8Bit(e.what()), QString());
    }
}

// Shows the failure on three lines: the general text 179, the description and the source. It runs
// inside the catch handlers of OrvMakeConnection, so an error raised here, such as a missing text,
// is swallowed; otherwise it would escape to the host.
void Tessera::reportConnectionFailure(const QString& description, const QString& source)
{
    try {
        // The runtime's own errors (a duplicate key, an overflow) name no
        // source; raised in here, they come from the library.
        core::msgBox(resourceText(179) + kLineBreak + description + kLineBreak
                         + (source.isEmpty() ? tessera::kComponentName : source),
                     core::vbOKOnly, QStringLiteral("OrvMakeConnection"));
    } catch (const std::exception&) {
    }
}

// Closes the shared connection but keeps the table list and the other globals. Releasing those is
// left to terminate.
void Tessera::OrvDisconnectConnection()
{
    try {
        kel().activeConnection().close();
    } catch (const std::exception&) {
        // closing a connection that is not open
    }
}

// ---- showing and ending the builder ----

void Tessera::OrvShowTessera()
{
    // Opens the builder unless it is already loaded. Each step below is guarded on its own, so a
    // failure in one does not keep the later ones from running and does not reach the host.
    KelGlobalDeclarations& k = kel();
    if (forms::isFormLoaded(kBuilderWindowName))
        return;
    // Starts as false, so a check that throws lets the builder open rather than blocking it.
    bool noTables = false;
    try {
        if (!k.colTables)
            k.colTables = std::make_unique<core::Collection>();
        // An empty list is accepted when a query is to be opened, as after OrvMakeConnection with
        // a query name, which fills no tables.
        noTables = k.colTables->isEmpty() && k.bOpenQuery != true;
    } catch (const std::exception&) {
    }
    if (noTables) {
        if (m_noConnection) {
            // The flag works once. After a cancelled dialog the first call returns silently, and a
            // second call without a connection shows the message below.
            m_noConnection = false;
            return;
        }
        try {
            const QString br = kLineBreak;
            // Laid out as the heading 180, a blank line, the four possible causes 181 to 184 on
            // lines of their own, another blank line and the closing advice 185.
            core::msgBox(resourceText(180) + br + br + resourceText(181) + br + resourceText(182) + br
                             + resourceText(183) + br + resourceText(184) + br + br + resourceText(185),
                         core::vbOKOnly | core::vbCritical, QStringLiteral("Show Method Error"));
        } catch (const std::exception&) {
        }
        return;
    }
    try {
        copySettings();
    } catch (const std::exception&) {
    }
    try {
        // Needed when OrvMakeConnection returned or threw before attaching; without the links the
        // builder's events would not reach the host. When the bridge is already attached this does
        // nothing.
        attachBridge();
    } catch (const std::exception&) {
    }
    try {
        // No owner window: the window only opens centred over the host's.
        frmKel::instance()->Show(m_modalForm, window());
    } catch (const std::exception&) {
    }
}

void Tessera::terminate()
{
    // Shuts down the shared state in a fixed order. The connection and recordset are closed while
    // their pointers are still held, and released after that. The bridge is detached before the
    // builder window is unloaded, so this control passes on no event that the closing window
    // raises.
    KelGlobalDeclarations& k = kel();
    // Runs one step and drops its exception, so that closing something that is not open does not
    // prevent the rest of the clean-up.
    auto skip = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    skip([&] { k.activeConnection().close(); });
    skip([&] {
        if (!k.rsSchemaTables)
            k.rsSchemaTables = ado::Recordset::create();
        k.rsSchemaTables->close();
    });
    skip([&] { detachBridge(); });
    k.oActiveConnection.reset();
    k.rsSchemaTables.reset();
    k.colQueryFields.reset();
    k.colTables.reset();
    // Only a window that is loaded is closed without its question: with none
    // loaded the flag would silence the next window's first close.
    if (forms::isFormLoaded(kBuilderWindowName)) {
        k.bSkipSavePrompt = true;
        skip([] { frmKel::unloadCurrent(); });
    }
}

void Tessera::ShowAboutBox()
{
    try {
        frmAbout::showModal(window());
    } catch (const std::exception&) {
    }
}

void Tessera::OrvExcel97ConnectionDetails(QString& Driver, QString& Database, QString& Server, QString& DBQ,
                                          QString& UserID, QString& Password, bool& TrustedConnection)
{
    // Stores the details for a later export and connects to nothing. The Boolean is kept as the
    // text YES or NO, and the flag that marks the details as given is set after all the values are
    // in place. terminate does not reset them.
    KelGlobalDeclarations& k = kel();
    k.sExcel97Driver = Driver;
    k.sExcel97Database = Database;
    k.sExcel97Server = Server;
    k.sExcel97DBQ = DBQ;
    k.sExcel97UserID = UserID;
    k.sExcel97Password = Password;
    k.sExcel97TrustedConnection = TrustedConnection == true ? QStringLiteral("YES") : QStringLiteral("NO");
    k.bExcel97DetailsSet = true;
}

QList<QUuid> Tessera::propertyPages() const
{
    return {kPropertyPageId};
}

automation::ObjectPtr Tessera::OrvTableCollection() const
{
    // Each read of the property creates a new clsTableCollection and hands it to the returned
    // ObjectPtr, so two reads give two distinct objects.
    return automation::ObjectPtr(new clsTableCollection());
}
