/*
 * Defines the automation face of the query builder: settings that a host reads and writes as
 * properties, calls that connect and show the builder window, and signals that tell the host what
 * happened. Settings flow outwards, from the property bag or the host into this object's fields
 * and then through copySettings into the shared module that the window reads. Reports flow back
 * through a bridge shared by the thread: a private handler receives each bridge signal and raises
 * the public event. A host connects with OrvMakeConnection before it calls OrvShowTessera, and
 * reports from the bridge arrive only while the control is attached to it.
 */
#pragma once

#include "control/TesseraTypes.h"
#include "platform/ado/Recordset.h"
#include "platform/automation/Control.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/Font.h"
#include "platform/automation/Picture.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <optional>

// The forward declaration is enough here because the class holds the bridge through a QPointer and
// calls nothing on it. Code that connects to its signals has to include control/clsBridge.h.
class clsBridge;

// The control a host places on its window. Hosts reach it late-bound: its
// properties and methods are its automation interface, with the dispatch
// identifiers below; its events are the signals listed under EventDispId.
// Every event argument is passed by reference.
class Tessera : public automation::Control {
    Q_OBJECT
    Q_CLASSINFO("ProgID", "Orv.Tessera")
    Q_CLASSINFO("ClassID", "{8ca1f664-75ac-4435-b8e0-2f3f2d5f749a}")
    Q_CLASSINFO("TypeLibrary", "Orv")
    Q_CLASSINFO("TypeLibraryID", "{2f07d15d-5036-4bd1-ad2a-7516b93a4700}")
    Q_CLASSINFO("TypeLibraryDescription", "Brennic Development Tessera 1.2")
    Q_CLASSINFO("DefaultInterface", "_Tessera")
    Q_CLASSINFO("DefaultInterfaceID", "{8dcfdefa-277a-43d3-9892-bab016e01b8f}")
    Q_CLASSINFO("EventInterface", "__Tessera")
    Q_CLASSINFO("EventInterfaceID", "{f39264dd-360a-421c-81d6-14071f058986}")

    Q_CLASSINFO("DispId:OrvConnectionString", "0x6803001c")
    Q_CLASSINFO("DispId:OrvCommandType", "0x6803001b")
    Q_CLASSINFO("DispId:ShowAboutBox", "-552")
    Q_CLASSINFO("DispId:OrvCommandTimeout", "0x6803001a")
    Q_CLASSINFO("DispId:OrvTableString", "0x68030019")
    Q_CLASSINFO("DispId:ConnectionTimeout", "0x68030018")
    Q_CLASSINFO("DispId:OrvMakeConnection", "0x60030028")
    Q_CLASSINFO("DispId:OrvDisconnectConnection", "0x6003002a")
    Q_CLASSINFO("DispId:OrvShowTessera", "0x6003002b")
    Q_CLASSINFO("DispId:OrvLabelBackColor", "0x68030017")
    Q_CLASSINFO("DispId:OrvLabelForeColor", "0x68030016")
    Q_CLASSINFO("DispId:OrvAllowTableSelection", "0x68030015")
    Q_CLASSINFO("DispId:OrvAllowJoinCreation", "0x68030014")
    Q_CLASSINFO("DispId:OrvAllowFieldSelection", "0x68030013")
    Q_CLASSINFO("DispId:OrvShowQueryResults", "0x68030012")
    Q_CLASSINFO("DispId:OrvAllowValueSearch", "0x68030011")
    Q_CLASSINFO("DispId:OrvCreateQueryRecordset", "0x68030010")
    Q_CLASSINFO("DispId:OrvRunTimeControlIcon", "0x6803000f")
    Q_CLASSINFO("DispId:OrvRunTimeControlCaption", "0x6803000e")
    Q_CLASSINFO("DispId:OrvLabelFont", "0x6803000d")
    Q_CLASSINFO("DispId:OrvAllowGroupByOption", "0x6803000c")
    Q_CLASSINFO("DispId:OrvAllowOrderByOption", "0x6803000b")
    Q_CLASSINFO("DispId:OrvAllowCalcFieldOption", "0x6803000a")
    Q_CLASSINFO("DispId:OrvAllowAndOrOverride", "0x68030009")
    Q_CLASSINFO("DispId:OrvExcel97ConnectionDetails", "0x6003002c")
    Q_CLASSINFO("DispId:OrvAllowExcelExport", "0x68030008")
    Q_CLASSINFO("DispId:OrvAllowSaveDeleteQuery", "0x68030007")
    Q_CLASSINFO("DispId:OrvAllowSQLReset", "0x68030006")
    Q_CLASSINFO("DispId:OrvActiveConnectionString", "0x68030005")
    Q_CLASSINFO("DispId:OrvTableCollection", "0x68030004")
    Q_CLASSINFO("DispId:OrvAllowCreateView", "0x68030003")
    Q_CLASSINFO("DispId:OrvModalForm", "0x68030002")
    Q_CLASSINFO("DispId:OrvDateFormat", "0x68030000")
    Q_CLASSINFO("DispId:OrvDisableDefaultExportToExcel", "0x6803002d")

    Q_CLASSINFO("Optional:OrvMakeConnection", "0")
    Q_CLASSINFO("Optional:OrvExcel97ConnectionDetails", "2")

    Q_CLASSINFO("Description:OrvCommandTimeout", "Sets value for connection command timeout. (Design-time only).")
    Q_CLASSINFO("Description:ConnectionTimeout", "Sets value for Connection timeout. (Design-time only).")
    Q_CLASSINFO("Description:OrvDisconnectConnection", "Disconnect active connection.")
    Q_CLASSINFO("Description:OrvShowTessera", "Launch Tessera. (Warning, Connection should be made first. Use OrvMakeConnection method).")
    Q_CLASSINFO("Description:OrvLabelBackColor", "Modify label back colors.")
    Q_CLASSINFO("Description:OrvLabelForeColor", "Modify label fore colors.")
    Q_CLASSINFO("Description:OrvAllowTableSelection", "Allow user to select tables.")
    Q_CLASSINFO("Description:OrvAllowJoinCreation", "Allow user to build joins between selected table.")
    Q_CLASSINFO("Description:OrvAllowFieldSelection", "Allow user to select the fields they wish to view in their query results.")
    Q_CLASSINFO("Description:OrvShowQueryResults", "Show executed query results in grid.")
    Q_CLASSINFO("Description:OrvAllowValueSearch", "Allow user to search for valid database values against the database.")
    Q_CLASSINFO("Description:OrvCreateQueryRecordset", "If set to True, executed query will produce an ADO Recordset containing the results.")
    Q_CLASSINFO("Description:OrvRunTimeControlIcon", "Change default form icon.")
    Q_CLASSINFO("Description:OrvRunTimeControlCaption", "Change default form caption.")
    Q_CLASSINFO("Description:OrvLabelFont", "Modify label font types.")
    Q_CLASSINFO("Description:OrvAllowGroupByOption", "Allow user to group fields.")
    Q_CLASSINFO("Description:OrvAllowOrderByOption", "Allow user to order fields in query result.")
    Q_CLASSINFO("Description:OrvAllowCalcFieldOption", "Allow user to build calculated fields.")
    Q_CLASSINFO("Description:OrvExcel97ConnectionDetails", "Export Query results to Excel 97")
    Q_CLASSINFO("Description:OrvAllowExcelExport", "Allow user to export query results to Excel. NOTE - If using Excel 97, use method OrvExcel97ConnectionDetails")
    Q_CLASSINFO("Description:OrvAllowSaveDeleteQuery", "Allow user to save new query and delete saved queries.")
    Q_CLASSINFO("Description:OrvAllowSQLReset", "Reset SQL back to original state by removing all Query Criteria.")
    Q_CLASSINFO("Description:OrvActiveConnectionString", "Orv Active Connection String.")
    Q_CLASSINFO("Description:OrvTableCollection", "Orv Table Collection")
    Q_CLASSINFO("Description:OrvAllowCreateView", "Allow user to create a database view (SQL Server only).")
    Q_CLASSINFO("Description:OrvModalForm", "Show Orv Form as  Modal (True/False)")
    Q_CLASSINFO("Description:OrvDateFormat", "Date format of date Field values ref. Database.")
    Q_CLASSINFO("Description:OrvDisableDefaultExportToExcel", "Disable built in Excel export function")

    Q_CLASSINFO("EventDispId:ExportToExcel", "8")
    Q_CLASSINFO("EventDispId:QueryExecuted", "1")
    Q_CLASSINFO("EventDispId:ConnectionComplete", "2")
    Q_CLASSINFO("EventDispId:QuerySaved", "3")
    Q_CLASSINFO("EventDispId:QueryDeleted", "4")
    Q_CLASSINFO("EventDispId:OrvUnloaded", "5")
    Q_CLASSINFO("EventDispId:OrvAlreadyLoaded", "6")
    Q_CLASSINFO("EventDispId:UserCreatedView", "7")

    Q_PROPERTY(QString OrvConnectionString READ OrvConnectionString WRITE setOrvConnectionString)
    Q_PROPERTY(QString OrvCommandType READ OrvCommandType WRITE setOrvCommandType)
    Q_PROPERTY(qint32 OrvCommandTimeout READ OrvCommandTimeout WRITE setOrvCommandTimeout)
    Q_PROPERTY(QString OrvTableString READ OrvTableString WRITE setOrvTableString)
    Q_PROPERTY(qint32 ConnectionTimeout READ ConnectionTimeout WRITE setConnectionTimeout)
    Q_PROPERTY(quint32 OrvLabelBackColor READ OrvLabelBackColor WRITE setOrvLabelBackColor)
    Q_PROPERTY(quint32 OrvLabelForeColor READ OrvLabelForeColor WRITE setOrvLabelForeColor)
    Q_PROPERTY(bool OrvAllowTableSelection READ OrvAllowTableSelection WRITE setOrvAllowTableSelection)
    Q_PROPERTY(bool OrvAllowJoinCreation READ OrvAllowJoinCreation WRITE setOrvAllowJoinCreation)
    Q_PROPERTY(bool OrvAllowFieldSelection READ OrvAllowFieldSelection WRITE setOrvAllowFieldSelection)
    Q_PROPERTY(bool OrvShowQueryResults READ OrvShowQueryResults WRITE setOrvShowQueryResults)
    Q_PROPERTY(bool OrvAllowValueSearch READ OrvAllowValueSearch WRITE setOrvAllowValueSearch)
    Q_PROPERTY(bool OrvCreateQueryRecordset READ OrvCreateQueryRecordset WRITE setOrvCreateQueryRecordset)
    Q_PROPERTY(automation::PicturePtr OrvRunTimeControlIcon READ OrvRunTimeControlIcon WRITE setOrvRunTimeControlIcon)
    Q_PROPERTY(QString OrvRunTimeControlCaption READ OrvRunTimeControlCaption WRITE setOrvRunTimeControlCaption)
    Q_PROPERTY(automation::FontPtr OrvLabelFont READ OrvLabelFont WRITE setOrvLabelFont)
    Q_PROPERTY(bool OrvAllowGroupByOption READ OrvAllowGroupByOption WRITE setOrvAllowGroupByOption)
    Q_PROPERTY(bool OrvAllowOrderByOption READ OrvAllowOrderByOption WRITE setOrvAllowOrderByOption)
    Q_PROPERTY(bool OrvAllowCalcFieldOption READ OrvAllowCalcFieldOption WRITE setOrvAllowCalcFieldOption)
    Q_PROPERTY(bool OrvAllowAndOrOverride READ OrvAllowAndOrOverride WRITE setOrvAllowAndOrOverride)
    Q_PROPERTY(bool OrvAllowExcelExport READ OrvAllowExcelExport WRITE setOrvAllowExcelExport)
    Q_PROPERTY(bool OrvAllowSaveDeleteQuery READ OrvAllowSaveDeleteQuery WRITE setOrvAllowSaveDeleteQuery)
    Q_PROPERTY(bool OrvAllowSQLReset READ OrvAllowSQLReset WRITE setOrvAllowSQLReset)
    Q_PROPERTY(QString OrvActiveConnectionString READ OrvActiveConnectionString)
    Q_PROPERTY(automation::ObjectPtr OrvTableCollection READ OrvTableCollection)
    Q_PROPERTY(bool OrvAllowCreateView READ OrvAllowCreateView WRITE setOrvAllowCreateView)
    Q_PROPERTY(bool OrvModalForm READ OrvModalForm WRITE setOrvModalForm)
    Q_PROPERTY(QString OrvDateFormat READ OrvDateFormat WRITE setOrvDateFormat)
    Q_PROPERTY(bool OrvDisableDefaultExportToExcel READ OrvDisableDefaultExportToExcel WRITE setOrvDisableDefaultExportToExcel)

public:
    // Has to equal tessera::kClassId, under which the component server registers the class, and
    // the ClassID string in the class information above. If one of them differed, the id the
    // control reports through classId() would not be the id hosts create it by.
    static const QUuid kClassId;
    // The component server registers the page without a program id, so this value is the handle by
    // which a host can find it. It has to match tessera::kConnectionPageId.
    static const QUuid kPropertyPageId;    // the page OrvConnection

    // The component server's factory calls this with the parent widget it is given. The field
    // initialisers at the end of the class start numbers at 0, flags at false and pointers at
    // null, so a setting that needs another default must be assigned in code.
    explicit Tessera(QWidget* parent = nullptr);
    // Destroying a control does not destroy the bridge. The owner is the shared pointer in
    // kel().oclsBridge, and other controls on the same thread may still be attached to it.
    ~Tessera() override;

    QUuid classId() const override { return kClassId; }
    void initProperties() override;
    // Besides filling the settings, loading is where m_unopenedConnectionString comes from: a
    // stored connection string whose password cannot be opened is remembered in both its stored
    // and its shown form. A setting added to the class needs its counterpart in writeProperties
    // under the same name, or it is lost between save and load.
    void readProperties(const automation::PropertyBag& bag) override;
    void writeProperties(automation::PropertyBag& bag) override;
    void terminate() override;
    QList<QUuid> propertyPages() const override;

    // Copies the settings into the shared module, where the builder window
    // reads them.
    void copySettings() const;

    // The bridge: attach sets oclsBridge2 to the shared bridge (created when
    // absent), so this control re-raises its reports; detach empties it.
    void attachBridge();
    // Emptying the pointer alone would not stop reports. The bridge lives on in kel(), so
    // connections that are not cut would keep calling the handlers below, which is why their
    // handles are kept in m_bridgeConnections.
    void detachBridge();
    // Turns false after a detach and also when the bridge itself is destroyed, since a QPointer
    // clears itself when its object goes.
    bool isBridgeAttached() const { return !oclsBridge2.isNull(); }

    // The control's no-connection flag, set by OrvMakeConnection and
    // consumed by OrvShowTessera.
    bool noConnection() const { return m_noConnection; }
    void setNoConnection(bool on) { m_noConnection = on; }

    // The automation interface.
    Q_INVOKABLE void ShowAboutBox();
    // Returns nothing; the outcome is described by the ConnectionComplete event, which carries an
    // error number, a description and a source. The parameters are non-const references, so a C++
    // caller must pass variables of exactly these types, not literals or temporaries.
    Q_INVOKABLE void OrvMakeConnection(QString& ConnectionString, QString& UserName, QString& Password,
                                       qint32& ConnectTimeout, qint32& CommandTimeout, qint32& MaxRecords,
                                       bool& OpenQuery, QString& QueryName, bool& RemoveSystemTables);
    Q_INVOKABLE void OrvDisconnectConnection();
    // Depends on earlier calls: OrvMakeConnection should have run, and the no-connection flag it
    // leaves behind is used up here. The window reads its settings from the shared module and not
    // from this object, so the values it sees are those of the latest copySettings.
    Q_INVOKABLE void OrvShowTessera();
    Q_INVOKABLE void OrvExcel97ConnectionDetails(QString& Driver, QString& Database, QString& Server,
                                                 QString& DBQ, QString& UserID, QString& Password,
                                                 bool& TrustedConnection);

    QString OrvConnectionString() const { return m_connectionString; }
    // As with the other setters, a new value concerns this control's own field. The builder window
    // sees it only once it has been copied to the shared module.
    void setOrvConnectionString(const QString& v);
    QString OrvCommandType() const { return m_commandType; }
    void setOrvCommandType(const QString& v);
    qint32 OrvCommandTimeout() const { return m_commandTimeout; }
    void setOrvCommandTimeout(qint32 v);
    QString OrvTableString() const { return m_tableString; }
    void setOrvTableString(const QString& v);
    qint32 ConnectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(qint32 v);
    quint32 OrvLabelBackColor() const { return m_labelBackColor; }
    void setOrvLabelBackColor(quint32 v);
    quint32 OrvLabelForeColor() const { return m_labelForeColor; }
    void setOrvLabelForeColor(quint32 v);
    bool OrvAllowTableSelection() const { return m_allowTableSelection; }
    void setOrvAllowTableSelection(bool v);
    bool OrvAllowJoinCreation() const { return m_allowJoinCreation; }
    void setOrvAllowJoinCreation(bool v);
    bool OrvAllowFieldSelection() const { return m_allowFieldSelection; }
    void setOrvAllowFieldSelection(bool v);
    bool OrvShowQueryResults() const { return m_showQueryResults; }
    void setOrvShowQueryResults(bool v);
    bool OrvAllowValueSearch() const { return m_allowValueSearch; }
    void setOrvAllowValueSearch(bool v);
    bool OrvCreateQueryRecordset() const { return m_createQueryRecordset; }
    void setOrvCreateQueryRecordset(bool v);
    automation::PicturePtr OrvRunTimeControlIcon() const { return m_runTimeControlIcon; }
    void setOrvRunTimeControlIcon(const automation::PicturePtr& v);
    QString OrvRunTimeControlCaption() const { return m_runTimeControlCaption; }
    void setOrvRunTimeControlCaption(const QString& v);
    automation::FontPtr OrvLabelFont() const { return m_labelFont; }
    // The getter hands out the pointer held here, not a separate font. A caller that alters the
    // font through that pointer changes it without passing through this setter, so code here must
    // not count on the setter to notice every change.
    void setOrvLabelFont(const automation::FontPtr& v);
    bool OrvAllowGroupByOption() const { return m_allowGroupByOption; }
    void setOrvAllowGroupByOption(bool v);
    bool OrvAllowOrderByOption() const { return m_allowOrderByOption; }
    void setOrvAllowOrderByOption(bool v);
    bool OrvAllowCalcFieldOption() const { return m_allowCalcFieldOption; }
    void setOrvAllowCalcFieldOption(bool v);
    bool OrvAllowAndOrOverride() const { return false; }    // whatever is stored
    // Accepts the assignment and drops it: a host that sets True still reads False, and
    // m_allowAndOrOverride keeps its value. The property has a dispatch identifier and a name that
    // late-bound hosts may use, so removing it would make their calls fail.
    void setOrvAllowAndOrOverride(bool) {}
    bool OrvAllowExcelExport() const { return m_allowExcelExport; }
    void setOrvAllowExcelExport(bool v);
    bool OrvAllowSaveDeleteQuery() const { return m_allowSaveDeleteQuery; }
    void setOrvAllowSaveDeleteQuery(bool v);
    bool OrvAllowSQLReset() const { return m_allowSQLReset; }
    void setOrvAllowSQLReset(bool v);
    // Read-only for hosts, as its Q_PROPERTY has no WRITE accessor. It is separate from
    // OrvConnectionString, which returns the setting stored in m_connectionString.
    QString OrvActiveConnectionString() const;
    // A new clsTableCollection on every read, held by the caller.
    automation::ObjectPtr OrvTableCollection() const;
    bool OrvAllowCreateView() const { return m_allowCreateView; }
    void setOrvAllowCreateView(bool v);
    bool OrvModalForm() const { return m_modalForm; }
    void setOrvModalForm(bool v);
    QString OrvDateFormat() const { return m_dateFormat; }
    void setOrvDateFormat(const QString& v);
    bool OrvDisableDefaultExportToExcel() const { return m_disableDefaultExportToExcel; }
    void setOrvDisableDefaultExportToExcel(bool v);

signals:
    // Event identifiers come from the EventDispId entries and not from the order of declaration:
    // this signal stands first but has identifier 8, while QueryExecuted has 1. Reordering the
    // signals is harmless to hosts, changing those entries is not.
    void ExportToExcel();
    // Fed by the bridge's QueryComplete, without its WhereValues and HavingValues. When the
    // builder reports a missing or closed result, for example after a failed query, QueryResults
    // is a fresh unopened recordset, so a handler must check its state before reading rows. All
    // attached controls forward the same bridge variables, so a value assigned by one host's
    // handler is what the next control's handler receives.
    void QueryExecuted(qint32& ErrorNumber, QString& Error, QString& SQL, ado::RecordsetPtr& QueryResults);
    // The bridge has no signal for this, nor for OrvAlreadyLoaded, so neither can come through the
    // oclsBridge2 handlers.
    void ConnectionComplete(qint32& ErrorNumber, QString& ErrorDescription, QString& ErrorSource);
    // The argument refers to the bridge's single stored query name, which a delete report
    // overwrites as well. A handler that needs the name later must copy it.
    void QuerySaved(QString& QueryName);
    void QueryDeleted(QString& QueryName);
    // Corresponds to the bridge's OrvClosed signal; the text is what the builder passed to
    // CloseOrv.
    void OrvUnloaded(QString& QueryLoadError);
    void OrvAlreadyLoaded();
    void UserCreatedView(QString& ViewName, QString& Action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The handlers of the bridge's events: each passes the bridge's own
    // references on to the public event.
    void oclsBridge2_QueryComplete(qint32& QueryErrorNumber, QString& QueryError, QString& SQL,
                                   ado::RecordsetPtr& QueryResults, ado::RecordsetPtr& WhereValues,
                                   ado::RecordsetPtr& HavingValues);
    // These handlers must run directly inside the bridge's emit. A queued call could not carry the
    // references, and a host's assignment to an argument would no longer reach the bridge's copy.
    void oclsBridge2_SaveQuery(QString& QueryName);
    void oclsBridge2_DeleteQuery(QString& QueryName);
    void oclsBridge2_OrvClosed(QString& QueryLoadError);
    void oclsBridge2_UserViewCreated(QString& ViewName, QString& Action);
    void oclsBridge2_ExportToExcel();

    // Setting a widget's size can itself cause another resize event, so a call made from
    // resizeEvent can lead back here; m_holdingSize is the state available to recognise that
    // nested pass.
    void holdFixedSize();
    // The message box of a connection call that failed in itself.
    void reportConnectionFailure(const QString& description, const QString& source);

    QString m_connectionString;
    // A connection string read from the bag whose password could not be
    // opened here: as stored, and as the host was shown it.
    struct UnopenedConnectionString {
        // Kept because the shown form cannot be turned back into the stored one: the password
        // inside could not be opened.
        QString stored;
        // Comparing this with m_connectionString tells whether the host still has the string it
        // was shown or has replaced it.
        QString shownAs;
    };
    // Has no value when no such string was read, which differs from holding two empty strings.
    std::optional<UnopenedConnectionString> m_unopenedConnectionString;
    QString m_commandType;
    qint32 m_commandTimeout = 0;
    QString m_tableString;
    qint32 m_connectionTimeout = 0;
    // Both label colours start at 0, so until one of them is given another value, text and
    // background have the same colour.
    quint32 m_labelBackColor = 0;
    quint32 m_labelForeColor = 0;
    bool m_allowTableSelection = false;
    bool m_allowJoinCreation = false;
    bool m_allowFieldSelection = false;
    bool m_showQueryResults = false;
    bool m_allowValueSearch = false;
    bool m_createQueryRecordset = false;
    automation::PicturePtr m_runTimeControlIcon;
    QString m_runTimeControlCaption;
    automation::FontPtr m_labelFont;
    bool m_allowGroupByOption = false;
    bool m_allowOrderByOption = false;
    bool m_allowCalcFieldOption = false;
    // The public getter returns a constant and the setter ignores its argument, so a stored true
    // does not show up in the property. Dropping the field would change what is saved with the
    // control.
    bool m_allowAndOrOverride = false;     // persisted, never exposed
    bool m_allowExcelExport = false;
    bool m_allowSaveDeleteQuery = false;
    bool m_allowSQLReset = false;
    bool m_allowCreateView = false;
    bool m_modalForm = false;
    QString m_dateFormat;
    bool m_disableDefaultExportToExcel = false;

    // Belongs to one control, unlike the settings copied to the shared module. It carries a result
    // from OrvMakeConnection to the following OrvShowTessera, so the order of these two calls
    // matters.
    bool m_noConnection = false;

    // Observes the bridge without keeping it alive. Test it before use, as it is null before
    // attaching, after detaching and once the bridge is gone.
    QPointer<clsBridge> oclsBridge2;
    // One handle for each connection made to the bridge, so that detaching can cut exactly this
    // control's connections and leave those of other controls alone. A second attach without
    // clearing them would make each report raise its event twice.
    QList<QMetaObject::Connection> m_bridgeConnections;
    bool m_holdingSize = false;
};
