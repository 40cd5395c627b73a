// The export button: the last run's statement again on a private read-only
// connection, the workbook written and handed to the desktop (a test
// handler here), read back through our own workbook engine.

#include "builder/frmKel.h"
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "builder/tests/RecordingUiServices.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "control/clsBridge.h"
#include "control/tests/MsgBoxRecorder.h"
#include "control/tests/SqliteFixture.h"
#include "dialogs/frmExcelDataChoice.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/shell/ShellExecute.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <fcntl.h>
#include <sys/stat.h>
#include <ctime>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Row 2 brings a negative amount and row 3 is blank but for its ID, so the read-back also covers
// signs and missing values.
const char* const kScript = R"(
CREATE TABLE Orders (ID INTEGER PRIMARY KEY, Region VARCHAR(20), Amount REAL, Paid BOOLEAN, Placed DATETIME);
INSERT INTO Orders VALUES (1, 'North', 10.5, 1, '2021-03-04 05:06:07');
INSERT INTO Orders VALUES (2, 'South', -20, 0, '1999-12-31 23:59:59');
INSERT INTO Orders VALUES (3, NULL, NULL, NULL, NULL);
)";

// Opens a connection of its own for each call, so the same reader serves the database and a
// finished workbook, and the two lists can be compared directly.
QStringList rowsOf(const QString& connectionString, const QString& sql)
{
    ado::ConnectionPtr c = ado::Connection::create();
    c->open(connectionString);
    ado::RecordsetPtr rs = c->execute(sql);
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList row;
        for (int i = 0; i < rs->fields().count(); ++i) {
            const core::Variant v = rs->fields().item(i).value();
            // Each cell is written as its number, a slash and its text, so both must agree. North
            // has no numeric value and gives 0/North; the 15 digits make an integer 1 and a
            // floating 1 print the same number. A null gives a mark of its own, distinct from 0
            // and from empty text.
            row << (v.hasValue() ? QString::number(v.qvariant().toDouble(), 'g', 15) + "/" + v.toString()
                                 : QStringLiteral("<blank>"));
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

QString excelString(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Excel Driver (*.xls)};DBQ=%1").arg(path);
}

// Lists the sheets in the order the schema gives them. Each name carries the $ that a worksheet
// has in this driver's table names, and the same form goes into FROM [Query Results$].
QStringList sheetsOf(const QString& path)
{
    ado::ConnectionPtr c = ado::Connection::create();
    c->open(excelString(path));
    ado::RecordsetPtr rs = c->openSchema(ado::adSchemaTables);
    QStringList names;
    for (; !rs->eof(); rs->moveNext())
        names << rs->fields().item(QStringLiteral("TABLE_NAME")).value().toString();
    return names;
}

// Sets up a presenter on a small database, with the desktop, the message boxes and the dialogs
// replaced by recorders. Tests press the button and then read statuses, handedOver, boxes and
// exportEvents, which start empty for each test but pile up over several presses within one.
class ExportButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetKel();
        ASSERT_EQ(OpenDatabaseConnection(db.connectionString(), 15, 30, QString(), QString()).count(), 0);
        KelGlobalDeclarations& k = kel();
        k.sCurrentSQL = QStringLiteral("SELECT ID, Region, Amount FROM Orders ORDER BY ID");
        k.lMaxRecords = 1;   // the run's limit; the export takes every row
        presenter = std::make_unique<frmKelPresenter>(view);
        presenter->state().form.setCaption(QStringLiteral("Sales queries"));
        // Keeps every status text in turn, so a test can compare the whole sequence and not just
        // the final text.
        presenter->state().stbOrv.onChange = [this] { statuses << presenter->state().stbOrv.text(); };
        // Stands in for the desktop: it notes the workbook's path and answers with programFound,
        // which decides whether the export counts the workbook as opened.
        previous = shell::setOpenLinkHandler([this](const QUrl& url) {
            handedOver << url.toLocalFile();
            return programFound;
        });
        // The bridge is shared and outlives the fixture, while the lambda holds this, so TearDown
        // has to cut the connection.
        QObject::connect(&sharedBridge(), &clsBridge::ExportToExcel, &sharedBridge(), [this] { ++exportEvents; });
    }
    void TearDown() override
    {
        // This and the next call remove the two lambdas that hold this; left in place, a later
        // export would reach a destroyed fixture.
        QObject::disconnect(&sharedBridge(), &clsBridge::ExportToExcel, nullptr, nullptr);
        shell::setOpenLinkHandler(previous);
        // A workbook handed over stays on disk in its private folder, so the test removes that
        // folder itself. One that is already gone does no harm.
        for (const QString& path : handedOver)
            QDir(QFileInfo(path).absolutePath()).removeRecursively();
        presenter.reset();
        resetKel();
    }

    QStringList expectedRows()
    {
        // No row limit is applied here, so this is the full result even though lMaxRecords is 1.
        // It follows sCurrentSQL as it stands at the time of the call.
        return rowsOf(db.connectionString(), kel().sCurrentSQL);
    }
    // Checks the box between its fixed beginning and end, and that the status text and the busy
    // pointer are back at rest. It wants exactly one box, so a test with several failures clears
    // the recorder before each press.
    void expectFailureBox(const QString& cause)
    {
        ASSERT_FALSE(cause.isEmpty()) << "every text holds the empty one";
        ASSERT_EQ(boxes.boxes.size(), 1);
        const core::MsgBoxRequest& box = boxes.boxes[0];
        EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("Export Error: "))) << box.prompt.toStdString();
        EXPECT_TRUE(box.prompt.endsWith(kLineBreak + QStringLiteral("Unable to complete Excel export.")));
        EXPECT_TRUE(box.prompt.contains(cause)) << box.prompt.toStdString();
        EXPECT_EQ(box.buttons, core::vbCritical | core::vbOKOnly);
        EXPECT_EQ(box.title, "Sales queries");
        EXPECT_EQ(presenter->state().stbOrv.text(), "Ready ...");
        EXPECT_EQ(forms::BusyPointer::depth(), 0);
    }

    SqliteFile db{kScript};
    NoWindow view;
    std::unique_ptr<frmKelPresenter> presenter;
    MsgBoxRecorder boxes;
    RecordingUiServices ui;
    QStringList statuses;
    QStringList handedOver;
    // Set to false by a test to play a desktop on which nothing opens the workbook.
    bool programFound = true;
    int exportEvents = 0;
    shell::OpenLinkHandler previous;
};

TEST_F(ExportButton, TheRowsAndThePivotGoToAPrivateWorkbookHandedToTheDesktop)
{
    presenter->cmdExcel_Click();
    EXPECT_EQ(exportEvents, 1);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(statuses, (QStringList{"Connecting to Microsoft Excel ...", "Importing Data  ...",
                                     "Building Pivot Table ...", "Ready ..."}));
    EXPECT_EQ(forms::BusyPointer::depth(), 0);
    ASSERT_EQ(handedOver.size(), 1);
    const QString path = handedOver[0];
    EXPECT_EQ(QFileInfo(path).fileName(), "Query Results.xlsx");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
    // The mask leaves just the permission bits: the folder is open to its owner alone, and the
    // file below can be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(sheetsOf(path), (QStringList{"Pivot Report$", "Query Results$"}));
    const QStringList rows = rowsOf(excelString(path), QStringLiteral("SELECT * FROM [Query Results$]"));
    // The count is checked apart from the content: with lMaxRecords at 1, three rows show that the
    // run's limit did not reach the export.
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(rows, expectedRows());

    // A second press makes a folder of its own.
    presenter->cmdExcel_Click();
    ASSERT_EQ(handedOver.size(), 2);
    // Both workbooks have the same file name, so only a different folder keeps the second from
    // replacing the first.
    EXPECT_NE(QFileInfo(handedOver[1]).absolutePath(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ExportButton, TheDisableSwitchOnlyRaisesTheEvent)
{
    KelGlobalDeclarations& k = kel();
    k.bDisableDefaultExportToExcel = true;
    // Both settings of bExcel97DetailsSet are tried, because the switch must win over the choice
    // dialog as well as over the direct export. Two presses give two events.
    for (bool details : {false, true}) {
        k.bExcel97DetailsSet = details;
        presenter->cmdExcel_Click();
    }
    EXPECT_EQ(exportEvents, 2);
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(ExportButton, FailuresNameTheirCauseAndLeaveNothingHalfWritten)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString cause;
    };
    // At 40,000 characters the text is over the 32,767 that an Excel cell can hold, the number the
    // message must name.
    const QString tooLong = QString(40000, QLatin1Char('x'));
    const Case cases[] = {
        {"a statement that now fails", [] { kel().sCurrentSQL = QStringLiteral("SELECT Nope FROM Orders"); },
         QStringLiteral("Nope")},
        {"a statement that writes",
         [] { kel().sCurrentSQL = QStringLiteral("DELETE FROM Orders"); }, QStringLiteral("read")},
        {"a text too long for a cell",
         [&] { kel().sCurrentSQL = QStringLiteral("SELECT '%1' AS Long").arg(tooLong); }, QStringLiteral("32,767")},
        {"a connection that cannot be opened",
         [&] { kel().oActiveConnection->close();
               // A connection string can be changed only while the connection is closed, hence the
               // close just before. The folder none does not exist, so opening the file must fail.
               kel().oActiveConnection->setConnectionString(
                   QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1").arg(db.dirPath("none/x.db"))); },
         QStringLiteral("Could not find file '%1'").arg(db.dirPath("none/x.db"))},
        {"nothing to export", [] { kel().sCurrentSQL.clear(); }, QStringLiteral("The statement is empty.")},
    };
    // The private folders go under a temporary location of the test's own,
    // so that anything left behind shows.
    QTemporaryDir temp;
    // Kept so that it can be put back below; a null value means the variable was not set at all,
    // which differs from set but empty.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // Each case on the working connection and statement, so that only its
    // own cause can fail it.
    const QString statement = kel().sCurrentSQL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        kel().sCurrentSQL = statement;
        // True after the case that closed the connection. Its unusable string is replaced here, or
        // the following case would fail for that reason and not for its own.
        if (kel().oActiveConnection->state() == ado::adStateClosed)
            kel().oActiveConnection->setConnectionString(db.connectionString());
        c.arrange();
        presenter->cmdExcel_Click();
        expectFailureBox(c.cause);
        EXPECT_TRUE(handedOver.isEmpty());
        // Empty again after each failure: neither a private folder nor part of a workbook may stay
        // behind.
        EXPECT_TRUE(QDir(temp.path()).isEmpty());
    }

    // A location where no folder can be made (a file, since rights do not
    // stop every user).
    kel().sCurrentSQL = QStringLiteral("SELECT 1 AS One");
    // Possible without a state check because the connection case above left the connection closed.
    kel().oActiveConnection->setConnectionString(db.connectionString());
    const QString notAFolder = temp.filePath(QStringLiteral("file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    // A folder cannot be made beneath a plain file, so the export fails before it has anywhere to
    // write.
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    boxes.boxes.clear();
    presenter->cmdExcel_Click();
    if (tmpdir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    expectFailureBox(QStringLiteral("No folder for the workbook"));
    EXPECT_TRUE(handedOver.isEmpty());
    // The database is as it was.
    EXPECT_EQ(rowsOf(db.connectionString(), QStringLiteral("SELECT ID FROM Orders")).size(), 3);
}

// An environment variable for one test, given back as it was.
class ScopedEnv {
public:
    // The old value is read in the initializer list, before the body overwrites the variable.
    ScopedEnv(const char* name, const QString& value) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        // Null means the variable did not exist, so it is removed again instead of being left
        // behind empty.
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    QByteArray m_old;
};

TEST_F(ExportButton, AWorkbookNoProgramOpenedGoesToTheDocumentsFolderAndAnInformationBoxSaysSo)
{
    QTemporaryDir home;
    // HOME and the configuration folder both move, since the documents folder may be named in the
    // user's own configuration. With neither pointing at the real ones, it resolves inside the
    // temporary home.
    ScopedEnv homeVar("HOME", home.path());
    ScopedEnv config("XDG_CONFIG_HOME", home.filePath(".config"));
    ScopedEnv tmp("TMPDIR", home.filePath("tmp"));
    QDir().mkpath(home.filePath("tmp"));
    programFound = false;

    // The cases build on one another and must stay in this order. The first finds no Documents
    // folder and saves in the home itself; the second creates Documents; the third and fourth find
    // the earlier files there and get (2) and (3).
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString expected;
    } cases[] = {
        {"no documents folder", [] {}, home.filePath("Query Results.xlsx")},
        {"a documents folder", [&] { QDir().mkpath(home.filePath("Documents")); }, home.filePath("Documents/Query Results.xlsx")},
        {"the name is taken", [] {}, home.filePath("Documents/Query Results (2).xlsx")},
        {"that one too", [] {}, home.filePath("Documents/Query Results (3).xlsx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        boxes.boxes.clear();
        statuses.clear();
        handedOver.clear();
        presenter->cmdExcel_Click();
        ASSERT_EQ(handedOver.size(), 1);
        ASSERT_EQ(boxes.boxes.size(), 1);
        const core::MsgBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(box.prompt, "No program here opens workbooks, so the workbook was saved as " + c.expected + '.');
        EXPECT_EQ(box.buttons, core::vbInformation | core::vbOKOnly);
        EXPECT_EQ(box.title, "Sales queries");
        EXPECT_EQ(statuses.last(), "Ready ...");
        EXPECT_EQ(forms::BusyPointer::depth(), 0);
        // The whole workbook, moved: its private folder is gone.
        EXPECT_EQ(rowsOf(excelString(c.expected), QStringLiteral("SELECT * FROM [Query Results$]")), expectedRows());
        // handedOver holds the path first offered to the desktop, not the final one, so its folder
        // must have gone with the move.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(handedOver[0]).absolutePath()));
    }
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also show.
    EXPECT_EQ(QDir(home.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(ExportButton, ThePrivateFoldersOfEarlierExportsGoOnceADayOld)
{
    QTemporaryDir temp;
    ScopedEnv tmp("TMPDIR", temp.path());
    const qint64 now = ::time(nullptr);
    // Only the first folder meets all the conditions for removal: the tessera-export- prefix, more
    // than a day of age and mode 0700. Each of the others misses exactly one: 3600 seconds is
    // under the 86400 of a day, 0755 is open to others, and someone-else lacks the prefix.
    const struct {
        const char* name;
        qint64 age;   // seconds, of the folder and its file
        mode_t mode;
        bool stays;
    } folders[] = {
        {"tessera-export-old", 2 * 86400, 0700, false},
        {"tessera-export-recent", 3600, 0700, true},
        {"tessera-export-shared", 2 * 86400, 0755, true},
        {"someone-else", 2 * 86400, 0700, true},
    };
    // Sets access and modification time alike, counted back from the single now taken above, so
    // the ages do not drift while the folders are made.
    const auto setAge = [&](const QString& path, qint64 age) {
        const timespec times[2] = {{time_t(now - age), 0}, {time_t(now - age), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    for (const auto& f : folders) {
        const QString path = temp.filePath(f.name);
        QDir().mkpath(path);
        QFile file(path + QStringLiteral("/Query Results.xlsx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ::chmod(QFile::encodeName(path).constData(), f.mode);
        // The file is aged first and the folder last. Creating a file renews its folder's
        // modification time, so the folder's age has to be set once its content is complete.
        setAge(file.fileName(), f.age);
        setAge(path, f.age);
    }
    // A day-old folder whose workbook a program touched an hour ago is still in use.
    QDir().mkpath(temp.filePath("tessera-export-inuse"));
    ::chmod(QFile::encodeName(temp.filePath("tessera-export-inuse")).constData(), 0700);
    // The name starts with a dot, so the age check has to look at hidden files to notice it.
    QFile lock(temp.filePath("tessera-export-inuse/.~lock.Query Results.xlsx#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    // The file is 3600 seconds old and its folder 172800. Going by the folder alone would remove
    // it; the newest content must count.
    setAge(lock.fileName(), 3600);
    setAge(temp.filePath("tessera-export-inuse"), 2 * 86400);

    // An ordinary export does the clearing of old folders; no separate call is made for it.
    presenter->cmdExcel_Click();
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    for (const auto& f : folders)
        EXPECT_EQ(QFileInfo::exists(temp.filePath(f.name)), f.stays) << f.name;
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("tessera-export-inuse")));
    EXPECT_TRUE(QFileInfo::exists(handedOver[0]));
}

// The choice dialog is shown for real; a timer plays the person.
class ChoiceDialog : public ExportButton {
protected:
    // Presses the button with the details switch on and lets act answer the dialog that opens. The
    // press returns only once the dialog has closed, so act must end it by OK, Cancel or reject.
    void choose(const std::function<void(frmExcelDataChoice&)>& act)
    {
        kel().bExcel97DetailsSet = true;
        // Set before the press, because the press blocks in the dialog's own event loop; that loop
        // is what fires the timer.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmExcelDataChoice*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            act(*dialog);
        });
        presenter->cmdExcel_Click();
    }
    // Tells a dialog that was answered from one that never opened, as the checks inside act would
    // otherwise be skipped unnoticed.
    bool shown = false;
};

TEST_F(ChoiceDialog, ItsCaptionsAndStartState)
{
    choose([](frmExcelDataChoice& d) {
        EXPECT_EQ(d.windowTitle(), " Export Query Results");
        EXPECT_EQ(d.fraChoice->title(), "Export Query Results to Excel");
        EXPECT_EQ(d.optDataChoice[0]->text(), "Create Pivot Table");
        EXPECT_EQ(d.optDataChoice[1]->text(), "Raw Data");
        EXPECT_TRUE(d.optDataChoice[1]->isChecked());
        EXPECT_EQ(d.cmdOK->text(), "&OK");
        EXPECT_EQ(d.cmdCancel->text(), "&Cancel");
        // The presenter's choice must agree with the button checked at the start: Raw Data stands
        // for Data.
        EXPECT_EQ(d.presenter().choice(), "Data");
        EXPECT_FALSE(d.windowFlags() & Qt::WindowMinMaxButtonsHint);
        d.reject();   // the close box
    });
    EXPECT_TRUE(shown);
    // The event counts although the dialog was dismissed, so it is raised whatever the user
    // decides.
    EXPECT_EQ(exportEvents, 1);
    EXPECT_TRUE(handedOver.isEmpty());
}

TEST_F(ChoiceDialog, CancelExportsNothingButTheEventWasRaised)
{
    choose([](frmExcelDataChoice& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(exportEvents, 1);
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(ChoiceDialog, OkExportsTheRowsOrThePivotAsChosen)
{
    choose([](frmExcelDataChoice& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_EQ(statuses, (QStringList{"Connecting to Microsoft Excel ...", "Importing Data  ...",
                                     "Creating Data Sheet...", "Ready ..."}));
    // Raw data gives the one sheet, without a pivot beside it.
    EXPECT_EQ(sheetsOf(handedOver[0]), QStringList{"Query Results$"});
    EXPECT_EQ(rowsOf(excelString(handedOver[0]), QStringLiteral("SELECT * FROM [Query Results$]")), expectedRows());

    statuses.clear();
    choose([](frmExcelDataChoice& d) {
        // Raw Data is already checked, so this click changes nothing; the next one makes the
        // switch, and the presenter must follow it to Pivot.
        QTest::mouseClick(d.optDataChoice[1], Qt::LeftButton);
        QTest::mouseClick(d.optDataChoice[0], Qt::LeftButton);
        EXPECT_EQ(d.presenter().choice(), "Pivot");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_EQ(handedOver.size(), 2);
    EXPECT_EQ(statuses, (QStringList{"Connecting to Microsoft Excel ...", "Importing Data  ...",
                                     "Creating Pivot Table...", "Ready ..."}));
    // The pivot sheet is called Pivot Table here, but Pivot Report when the export runs without
    // the dialog. The rows go along in both.
    EXPECT_EQ(sheetsOf(handedOver[1]), (QStringList{"Pivot Table$", "Query Results$"}));
    EXPECT_EQ(rowsOf(excelString(handedOver[1]), QStringLiteral("SELECT * FROM [Query Results$]")), expectedRows());
    EXPECT_EQ(exportEvents, 2);
}

// The buttons of the real window reach the same handlers.
TEST_F(ExportButton, TheWindowsButtonsRunTheViewAndExportHandlers)
{
    kel().bShowQueryResults = true;
    kel().bAllowExcelExport = true;
    // Keeps the press to the event alone, so the test sees that the button reaches its handler
    // without a workbook being written.
    kel().bDisableDefaultExportToExcel = true;
    // The window has a presenter of its own, so the states set below are taken from it and not
    // from the fixture's presenter. The events are still counted, since both use the shared
    // bridge.
    frmKel* w = frmKel::instance();
    w->Show(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // No query has run in this window, so the button is enabled by hand; click() does nothing on a
    // disabled button.
    w->presenter().state().cmdExcel.setEnabled(true);
    w->cmdExcel->click();
    EXPECT_EQ(exportEvents, 1);
    EXPECT_TRUE(handedOver.isEmpty());

    // Scripted before the click, because the handler asks for the view's title at once. The cancel
    // leads to the message checked below, and no view is made.
    ui.answerCancel();
    w->presenter().state().cmdCreateView.setVisible(true);
    w->cmdCreateView->click();
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].kind, RecordingUiServices::Request::InputBox);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].prompt, "No Title entered, Create View cancelled");

    // Stops the unloading from asking about saving. The deferred deletion is then carried out at
    // once, so the window is gone before TearDown resets the module.
    kel().bSkipSavePrompt = true;
    frmKel::unloadCurrent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
