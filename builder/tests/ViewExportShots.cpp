// Not a test: pictures of the view button's input box and questions, of the
// export's choice dialog and of the box that says where a workbook no
// program opened was kept, for a person to look at (run under xvfb-run).
// Works on a copy of the sample database. Usage: view_export_shots [folder]
#include "builder/frmKelPresenter.h"
#include "builder/tests/NoWindow.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OpenDatabaseConnection.h"
#include "dialogs/frmExcelDataChoice.h"
#include "platform/forms/MessageBoxes.h"
#include "platform/shell/ShellExecute.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QString g_out;

// Saves the next modal window as name.png, then lets act answer it.
void shootNext(const QString& name, std::function<void(QWidget*)> act)
{
    QTimer::singleShot(300, [name, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        w->grab().save(g_out + QLatin1Char('/') + name + QStringLiteral(".png"));
        act(w);
    });
}

void closeWith(QWidget* w, int result)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        d->done(result);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);
    forms::installMessageBoxes();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("sample.db"));
    QFile::copy(QStringLiteral(TESSERA_SAMPLE_DB), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    OpenDatabaseConnection(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + db, 0, 0, QString(),
                           QString());
    kel().sDatabaseProvider = QStringLiteral("SQL Server");

    NoWindow view;
    frmKelPresenter window(view);
    window.state().txtSQL.setText(QStringLiteral("SELECT * FROM [Customers]"));

    // The input box, typed into; the success box; then the same name again:
    // the alter question, answered No.
    shootNext(QStringLiteral("view-input-box"), [](QWidget* w) {
        if (auto* box = qobject_cast<QInputDialog*>(w))
            box->setTextValue(QStringLiteral("Sales"));
        shootNext(QStringLiteral("view-input-box-typed"), [](QWidget* w) {
            closeWith(w, QDialog::Accepted);
            shootNext(QStringLiteral("view-created"), [](QWidget* w) { closeWith(w, QDialog::Accepted); });
        });
    });
    window.cmdCreateView_Click();
    shootNext(QStringLiteral("view-input-box-again"), [](QWidget* w) {
        if (auto* box = qobject_cast<QInputDialog*>(w))
            box->setTextValue(QStringLiteral("Sales"));
        closeWith(w, QDialog::Accepted);
        shootNext(QStringLiteral("view-alter-question"), [](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::No)->click();
        });
    });
    window.cmdCreateView_Click();

    shootNext(QStringLiteral("excel-data-choice"), [](QWidget* w) { closeWith(w, QDialog::Rejected); });
    dialogs::showExcelDataChoice([](const QString&) {}, nullptr);

    // No program takes the workbook: it goes to a documents folder of the
    // picture's own, and an information box names it.
    qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    QDir().mkpath(dir.filePath(QStringLiteral("home/Documents")));
    shell::setOpenLinkHandler([](const QUrl&) { return false; });
    kel().sCurrentSQL = QStringLiteral("SELECT * FROM [Shippers]");
    shootNext(QStringLiteral("export-kept-in-documents"), [](QWidget* w) { closeWith(w, QDialog::Accepted); });
    window.ExportQueryToExcel97(QStringLiteral("Data"));
    return 0;
}
