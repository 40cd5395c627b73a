#pragma once

#include <platform/automation/ControlContainer.h>
#include <platform/automation/Dispatch.h>
#include <platform/automation/EventSink.h>

#include <QMainWindow>
#include <QVariantList>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

// The demo host's main window: the control Tessera1, created by its ProgID,
// the Query menu that launches its builder window, six boxes that switch
// capabilities of the control off, and the handlers of its events. It talks
// to the control late-bound only.
class frmMain : public QMainWindow, public automation::EventSink {
    Q_OBJECT

public:
    // The eight tables of the sample database, in the order they are added.
    static const QStringList kSampleTables;
    static QString webAddress();

    // sampleDatabase: the file the Existing Connection launch opens, by
    // default the one the package installed.
    explicit frmMain(QString sampleDatabase = defaultSampleDatabase());
    static QString defaultSampleDatabase();
    QString sampleConnectionString() const;
    ~frmMain() override;

    // Registers the component library when the registry does not lead to it,
    // then creates Tessera1 and advises its events. False, after a message
    // box, when the control cannot be created: the program then ends.
    bool Form_Load();

    automation::Dispatch Tessera1() const { return m_tessera1; }

    QGroupBox* fraOrvExample;
    QCheckBox* chkFunction[6];
    QPushButton* cmdFullFunction;
    QLabel* Label1;
    QMenu* mnuQuery;
    QAction* mnuNew;
    QAction* mnuOpen;
    QAction* mnuSeperator;
    QAction* mnuExit;

    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuExit_Click();
    void chkFunction_Click(int Index);
    void cmdFullFunction_Click();
    void Label1_Click();

    void invoke(automation::DispId id, const QString& name, QVariantList& args) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tessera1_QueryExecuted(qint32 ErrorNumber, const QString& Error, const QString& SQL);
    void Tessera1_ConnectionComplete(qint32 ErrorNumber, const QString& ErrorDescription, const QString& ErrorSource);
    void Tessera1_QuerySaved(const QString& QueryName);
    void Tessera1_QueryDeleted(const QString& QueryName);
    void Tessera1_OrvUnloaded(const QString& QueryLoadError);
    void Tessera1_OrvAlreadyLoaded();
    void Tessera1_UserCreatedView(const QString& ViewName, const QString& Action);

    // OrvMakeConnection with the arguments given; the ones after them are left out.
    void makeConnection(QVariantList args);
    bool ticked(int Index) const;
    void endControl();

    QString m_sampleDatabase;
    std::unique_ptr<automation::ControlContainer> m_container;
    automation::Dispatch m_tessera1;
};
