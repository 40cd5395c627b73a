/*
 * Runs the demo's main window, which hosts one Tessera control and is also the sink for its
 * events. Form_Load creates the control after the window is built. The Query menu then connects it
 * and opens its builder window, while the check boxes switch single abilities off and on. Calls go
 * out late-bound through m_tessera1, and events come back through invoke, which passes them to one
 * handler each. endControl takes the control down when the window closes or is destroyed, and
 * without a control the check boxes do nothing.
 */
#include "frmMain.h"

#include "DemoBoxes.h"
#include "frmNewUseConnection.h"
#include "frmOpenQuery.h"
#include "modGlobalVar.h"

#include <platform/automation/ComponentHost.h>
#include <platform/automation/ComponentRegistry.h>
#include <platform/automation/Font.h>
#include <platform/automation/PropertyBag.h>
#include <platform/core/ErrorInfo.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#ifndef TESSERA_COMPONENT_LIBRARY
#error "TESSERA_COMPONENT_LIBRARY names the component library of the Tessera package"
#endif
#ifndef TESSERA_SAMPLE_DATABASE
#error "TESSERA_SAMPLE_DATABASE names the sample database of the Tessera package"
#endif

namespace {

// Serves both the registry lookup and the creation, so it has to match the name under which the
// library registers the control.
const QString kProgId = QStringLiteral("Orv.Tessera");

// Our own picture behind the window: a pale blue wash with a faint lattice of
// tiles, dark enough at the bottom for the web label to stand out.
QPixmap backgroundPicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    // The gradient runs from the top edge to the bottom edge, so it fits whatever size the window
    // asks for.
    QLinearGradient wash(0, 0, 0, size.height());
    wash.setColorAt(0.0, QColor(0xf4, 0xf7, 0xfb));
    wash.setColorAt(1.0, QColor(0xc9, 0xd6, 0xe8));
    p.fillRect(picture.rect(), wash);
    p.setPen(QColor(255, 255, 255, 110));
    constexpr int tile = 24;
    for (int x = 0; x < size.width(); x += tile)
        p.drawLine(x, 0, x, size.height());
    for (int y = 0; y < size.height(); y += tile)
        p.drawLine(0, y, size.width(), y);
    return picture;
}

QFont labelFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

// Tables are added to the control in this order.
const QStringList frmMain::kSampleTables = {
    QStringLiteral("Orders"),    QStringLiteral("Order Details"), QStringLiteral("Products"),
    QStringLiteral("Customers"), QStringLiteral("Employees"),     QStringLiteral("Shippers"),
    QStringLiteral("Suppliers"), QStringLiteral("Categories"),
};

QString frmMain::defaultSampleDatabase()
{
    return QStringLiteral(TESSERA_SAMPLE_DATABASE);
}

QString frmMain::sampleConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=")
        + m_sampleDatabase;
}

QString frmMain::webAddress()
{
    return QStringLiteral("www.example.com");
}

frmMain::frmMain(QString sampleDatabase)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_sampleDatabase(std::move(sampleDatabase))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral(" Tessera [Demo]"));
    setFont(labelFont());

    mnuQuery = menuBar()->addMenu(QStringLiteral("Query"));
    mnuQuery->setObjectName(QStringLiteral("mnuQuery"));
    mnuNew = mnuQuery->addAction(QStringLiteral("&New-Query"), this, [this] { mnuNew_Click(); });
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuOpen = mnuQuery->addAction(QStringLiteral("&Open-Query"), this, [this] { mnuOpen_Click(); });
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuSeperator = mnuQuery->addSeparator();
    mnuSeperator->setObjectName(QStringLiteral("mnuSeperator"));
    mnuExit = mnuQuery->addAction(QStringLiteral("&Exit"), this, [this] { mnuExit_Click(); });
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(central);

    fraOrvExample = new QGroupBox(QStringLiteral("Limiting Functionality"), central);
    fraOrvExample->setObjectName(QStringLiteral("fraOrvExample"));
    auto* boxes = new QVBoxLayout(fraOrvExample);
    const QString captions[6] = {
        QStringLiteral("Disable Table Join Creation"),      QStringLiteral("Disable Table Selection"),
        QStringLiteral("Disable Query Results"),            QStringLiteral("Disable Calculated Field Creation"),
        QStringLiteral("Disable Query Saving/Deleting"),    QStringLiteral("Disable Field Selection"),
    };
    // The loop index is also the number chkFunction_Click receives, so the order of the captions
    // has to match the cases of its switch.
    for (int i = 0; i < 6; ++i) {
        chkFunction[i] = new QCheckBox(captions[i], fraOrvExample);
        chkFunction[i]->setObjectName(QStringLiteral("chkFunction%1").arg(i));
        boxes->addWidget(chkFunction[i]);
        // A change of value, by the user or by code, is the box's click.
        connect(chkFunction[i], &QCheckBox::stateChanged, this, [this, i] { chkFunction_Click(i); });
    }

    cmdFullFunction = new QPushButton(QStringLiteral("Full Functionality"), central);
    cmdFullFunction->setObjectName(QStringLiteral("cmdFullFunction"));
    connect(cmdFullFunction, &QPushButton::clicked, this, [this] { cmdFullFunction_Click(); });

    Label1 = new QLabel(QStringLiteral("Web : ") + webAddress(), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont link = font();
    link.setBold(true);
    link.setUnderline(true);
    Label1->setFont(link);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    Label1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter.
    Label1->installEventFilter(this);

    // Tessera1 sits at the top left, where its container places it; the
    // frame, the button and the label stand to its right and below.
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(16, 16, 16, 12);
    // The control is placed by coordinates and not by this layout. The empty column keeps the
    // other widgets from being laid over it.
    layout->setColumnMinimumWidth(0, 96);   // Tessera1's place
    layout->addWidget(fraOrvExample, 0, 1, 1, 2);
    layout->addWidget(cmdFullFunction, 1, 2, Qt::AlignRight);
    layout->addWidget(Label1, 2, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
    layout->setRowStretch(2, 1);

    // The size has to be fixed before the background is drawn, as the picture is made for exactly
    // size().
    setFixedSize(QSize(440, 320));
    // A plain QWidget paints its palette's window brush only when it fills its own background.
    central->setAutoFillBackground(true);
    QPalette picture = central->palette();
    picture.setBrush(QPalette::Window, QBrush(backgroundPicture(size())));
    central->setPalette(picture);

    // Subtracting half the window centres it. On a free area of 1920 by 1080 the centre is 959,
    // 539 and the window's own is 219, 159, so it moves to 740, 380.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

frmMain::~frmMain()
{
    // Covers a window that is destroyed without having been closed; after a close there is nothing
    // left to end.
    endControl();
}

bool frmMain::Form_Load()
{
    try {
        automation::ComponentRegistry registry;
        const auto entry = registry.findByProgId(kProgId);
        // An entry alone is not enough, because it may point to a library that has since been
        // moved or removed. In that case the library named at build time is registered again.
        if (!entry || !QFileInfo::exists(entry->library))
            automation::ComponentHost::registerLibrary(QStringLiteral(TESSERA_COMPONENT_LIBRARY));

        m_container = std::make_unique<automation::ControlContainer>(centralWidget());
        m_tessera1 = m_container->create(kProgId);
        // As the window's saved form holds it: the label font; every other
        // property starts at the control's default.
        automation::PropertyBag bag;
        bag.write(QStringLiteral("OrvLabelFont"), QVariant::fromValue(automation::Font::create(labelFont())));
        // The bag names just the font, so the control must cope with every other property being
        // absent.
        m_container->load(bag);
        m_container->control()->setObjectName(QStringLiteral("Tessera1"));
        m_container->control()->move(16, 20);
        // Events are connected last, so none can reach this window while the control is still
        // being created and loaded.
        m_container->advise(this);
    } catch (const core::RuntimeError& e) {
        // Both members go back to empty, so the check boxes later find a null dispatch and leave
        // the control alone.
        m_container.reset();
        m_tessera1 = automation::Dispatch();
        demo::showBox(this, {e.description(), QMessageBox::Critical, windowTitle()});
        return false;
    }
    return true;
}

// ---- the menu ----

void frmMain::makeConnection(QVariantList args)
{
    // Arguments are matched by position and trailing ones may be left out. The first is the
    // connection string, the seventh asks for a saved query launch and the eighth is the path of
    // the saved query.
    m_tessera1.call(QStringLiteral("OrvMakeConnection"), args);
}

void frmMain::mnuNew_Click()
{
    frmNewUseConnection dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        // The flag is global and outlives the dialog, so every way out of this method leaves it
        // false for the next use.
        modGlobalVar::bNewConnection = false;
        return;
    }
    if (modGlobalVar::bNewConnection) {
        // An empty connection string: the control prompts with its Data Link dialog.
        makeConnection({QString(), QString(), QString(), qint32(0), qint32(0), qint32(0), false, QString(), true});
        m_tessera1.call(QStringLiteral("OrvShowTessera"));
        modGlobalVar::bNewConnection = false;
        return;
    }
    // Connecting fills the control's table list from the database. The list is then emptied and
    // refilled, so that the builder offers the sample tables in the demo's own order.
    makeConnection({sampleConnectionString(), QString(), QString(), qint32(0), qint32(0), qint32(0), false,
                    QString(), true});
    // Positions start at 1 and the rest move up after a removal, so removing position 1 until the
    // count is 0 empties the list. A list of three tables takes three rounds.
    while (automation::Dispatch::fromValue(m_tessera1.get(QStringLiteral("OrvTableCollection")))
               .get(QStringLiteral("CountTableCollection"))
               .toInt()
           > 0)
        automation::Dispatch::fromValue(m_tessera1.get(QStringLiteral("OrvTableCollection")))
            .call(QStringLiteral("RemoveTable"), {qint32(1)});
    // Each read of the property gives a new object over the same list, so adding through a fresh
    // one every time still builds up one list.
    for (const QString& table : kSampleTables)
        automation::Dispatch::fromValue(m_tessera1.get(QStringLiteral("OrvTableCollection")))
            .call(QStringLiteral("AddTable"), {table});
    m_tessera1.call(QStringLiteral("OrvShowTessera"));
}

void frmMain::mnuOpen_Click()
{
    frmOpenQuery dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        // A cancelled dialog may already have stored a choice, so all three globals are put back.
        modGlobalVar::bNewConnection = false;
        modGlobalVar::iQueryOpenOption = 0;
        modGlobalVar::sOpenQueryName.clear();
        return;
    }
    // Option 0 hands over the path the user gave, with the launch flag false. Option 1 sets the
    // flag and sends no path, which makes the control ask for the file in its own Open dialog.
    if (modGlobalVar::iQueryOpenOption == 0)
        makeConnection({QString(), QString(), QString(), qint32(0), qint32(0), qint32(0), false,
                        modGlobalVar::sOpenQueryName});
    else if (modGlobalVar::iQueryOpenOption == 1)
        makeConnection({QString(), QString(), QString(), qint32(0), qint32(0), qint32(0), true});
    m_tessera1.call(QStringLiteral("OrvShowTessera"));
    // The name and the option are needed up to the calls above; clearing them keeps an old path
    // out of the next Open.
    modGlobalVar::sOpenQueryName.clear();
    modGlobalVar::iQueryOpenOption = 0;
}

void frmMain::mnuExit_Click()
{
    close();
}

// ---- limiting the control ----

bool frmMain::ticked(int Index) const
{
    return chkFunction[Index]->checkState() == Qt::Checked;
}

void frmMain::chkFunction_Click(int Index)
{
    // The boxes exist from the constructor on, but the control only after a successful Form_Load.
    if (m_tessera1.isNull())
        return;
    // The captions say Disable and the properties say Allow or Show, so a ticked box has to write
    // false.
    const bool off = ticked(Index);
    switch (Index) {
    case 0: m_tessera1.put(QStringLiteral("OrvAllowJoinCreation"), !off); break;
    case 1:
        if (off) {
            m_tessera1.put(QStringLiteral("OrvAllowTableSelection"), false);
        } else {
            // Giving table selection back also gives joins back, unless box 0 still forbids them.
            // With boxes 0 and 1 both ticked, clearing box 1 restores table selection and leaves
            // joins off.
            m_tessera1.put(QStringLiteral("OrvAllowTableSelection"), true);
            if (!ticked(0))
                m_tessera1.put(QStringLiteral("OrvAllowJoinCreation"), true);
        }
        break;
    case 2: m_tessera1.put(QStringLiteral("OrvShowQueryResults"), !off); break;
    case 3: m_tessera1.put(QStringLiteral("OrvAllowCalcFieldOption"), !off); break;
    case 4: m_tessera1.put(QStringLiteral("OrvAllowSaveDeleteQuery"), !off); break;
    case 5: m_tessera1.put(QStringLiteral("OrvAllowFieldSelection"), !off); break;
    }
}

void frmMain::cmdFullFunction_Click()
{
    // Clearing a ticked box runs its click handler, which already writes to the control. A box
    // that was clear sends no signal.
    for (QCheckBox* box : chkFunction)
        box->setCheckState(Qt::Unchecked);
    if (m_tessera1.isNull())
        return;
    // Writes all six properties whatever the boxes showed before, so the result does not depend on
    // which handlers ran above.
    for (const char* name : {"OrvAllowCalcFieldOption", "OrvAllowFieldSelection", "OrvAllowTableSelection",
                             "OrvAllowJoinCreation", "OrvAllowSaveDeleteQuery", "OrvShowQueryResults"})
        m_tessera1.put(QString::fromLatin1(name), true);
}

void frmMain::Label1_Click()
{
    // A missing browser or a refused address is nothing the demo reports.
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + webAddress()));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The link opens on release, as a button would act. Returning true ends the event here, and
    // everything else goes on to the base class.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1_Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- the control's events ----

void frmMain::invoke(automation::DispId, const QString& name, QVariantList& args)
{
    // A missing argument reads as an empty text or as 0, so an event with fewer arguments than
    // expected does not index past the list.
    auto text = [&args](int i) { return i < args.size() ? args[i].toString() : QString(); };
    auto number = [&args](int i) { return i < args.size() ? args[i].toInt() : 0; };
    // Events are told apart by name and the id is ignored; a name not listed here has no effect.
    // The recordset that comes as fourth argument of QueryExecuted is not passed on.
    if (name == QLatin1String("QueryExecuted"))
        Tessera1_QueryExecuted(number(0), text(1), text(2));
    else if (name == QLatin1String("ConnectionComplete"))
        Tessera1_ConnectionComplete(number(0), text(1), text(2));
    else if (name == QLatin1String("QuerySaved"))
        Tessera1_QuerySaved(text(0));
    else if (name == QLatin1String("QueryDeleted"))
        Tessera1_QueryDeleted(text(0));
    else if (name == QLatin1String("OrvUnloaded"))
        Tessera1_OrvUnloaded(text(0));
    else if (name == QLatin1String("OrvAlreadyLoaded"))
        Tessera1_OrvAlreadyLoaded();
    else if (name == QLatin1String("UserCreatedView"))
        Tessera1_UserCreatedView(text(0), text(1));
    // ExportToExcel has no handler: the control's own export runs.
}

void frmMain::Tessera1_QueryExecuted(qint32, const QString&, const QString& SQL)
{
    // Only the statement is shown. The event also comes for a refused statement, so this box by
    // itself does not mean that the query succeeded.
    demo::showBox(this, {SQL, QMessageBox::NoIcon, QStringLiteral("Event: QueryExecuted")});
}

void frmMain::Tessera1_ConnectionComplete(qint32 ErrorNumber, const QString& ErrorDescription, const QString&)
{
    // Most failures of the data layer carry negative numbers: any number but 0 is one.
    if (ErrorNumber == 0)
        return;
    // The number follows the text after a space, for instance "No such file -5".
    demo::showBox(this, {ErrorDescription + QLatin1Char(' ') + QString::number(ErrorNumber), QMessageBox::Critical,
                         QStringLiteral("Event: ConnectionComplete")});
}

void frmMain::Tessera1_QuerySaved(const QString& QueryName)
{
    demo::showBox(this, {QueryName, QMessageBox::NoIcon, QStringLiteral("Event: QuerySaved")});
}

void frmMain::Tessera1_QueryDeleted(const QString& QueryName)
{
    demo::showBox(this, {QueryName, QMessageBox::NoIcon, QStringLiteral("Event: QueryDeleted")});
}

void frmMain::Tessera1_OrvUnloaded(const QString&)
{
    // Closing the builder does not close the connection by itself; the host does that here. The
    // window still counts as loaded at this moment, so a new connection could not be made from
    // this handler.
    m_tessera1.call(QStringLiteral("OrvDisconnectConnection"));
}

void frmMain::Tessera1_OrvAlreadyLoaded()
{
    demo::showBox(this, {QStringLiteral("Orv is already loaded !!"), QMessageBox::Critical,
                         QStringLiteral("Event: OvrAlreadyLoaded")});
}

void frmMain::Tessera1_UserCreatedView(const QString& ViewName, const QString& Action)
{
    demo::showBox(this, {QStringLiteral("View Name:") + ViewName + QStringLiteral(", Action:") + Action,
                         QMessageBox::NoIcon, QStringLiteral("Event: UserCreatedView")});
}

// ---- the end ----

void frmMain::endControl()
{
    // May run twice, from closeEvent and then from the destructor; the second time the container
    // is already gone.
    if (m_container) {
        // The sink is removed before the control ends. Otherwise the closing builder would raise
        // OrvUnloaded into this window, which would call the control in the middle of its
        // teardown.
        m_container->unadvise();
        m_container->close();   // the control ends, and its builder window with it
        m_container.reset();
    }
    // Drops the last reference held here and makes later isNull() tests true.
    m_tessera1 = automation::Dispatch();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Ends the control while its parent window still exists, rather than leaving it to the
    // destruction of the widgets.
    endControl();
    event->accept();
}
