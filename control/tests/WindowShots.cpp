// Shows the about box, the property page and the builder window on a real
// display and saves a picture of each, for a person to look at (run under
// xvfb-run).
#include "builder/frmKel.h"
#include "control/KelGlobalDeclarations.h"
#include "control/OrvConnection.h"
#include "control/frmAbout.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTimer>

namespace {
// Stands in for a control behind the property page, so the page can be filled without a container.
class Target : public PropertyPageTarget {
public:
    explicit Target(QString cs) : m_cs(std::move(cs)) {}
    QVariant pageProperty(const QString& name) const override
    {
        if (name == QLatin1String("OrvConnectionString"))
            return m_cs;
        if (name == QLatin1String("OrvCommandType"))
            return QStringLiteral("Tables");
        if (name == QLatin1String("OrvTableString"))
            return QStringLiteral(";[Orders];[Customers]");
        // Any other name reads as 60, a usable number for the timeout fields.
        return 60;
    }
    // Writes are dropped, because the page is only looked at and never applied here.
    void setPageProperty(const QString&, const QVariant&) override {}

private:
    QString m_cs;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The first argument is the folder for the pictures, the current one by default; the second is
    // a database file, and without it the page gets an empty connection string.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString database = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    frmAbout about;
    about.show();
    OrvConnection page;
    Target target(database.isEmpty() ? QString()
                                     : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + database);
    page.SelectionChanged({&target});
    // item() gives null for a row that does not exist, so the count is tested before row 1 is
    // selected.
    if (page.lstKelSelTables->count() > 2)
        page.lstKelSelTables->item(1)->setSelected(true);
    page.show();
    KelGlobalDeclarations& k = kel();
    k.sRunTimeControlCaption = QStringLiteral("BrennicDevelopment Tessera V1.2");
    // No control is there to hand over its settings, so they are set directly, and before the
    // window is shown.
    k.bAllowTableSelection = k.bAllowJoinCreation = k.bAllowFieldSelection = k.bShowQueryResults = true;
    frmKel* builder = frmKel::instance();
    builder->Show(false);
    // Half a second in the event loop gives the windows time to lay out and paint before they are
    // grabbed.
    QTimer::singleShot(500, [&] {
        about.grab().save(out + QStringLiteral("/about-box.png"));
        page.grab().save(out + QStringLiteral("/property-page.png"));
        builder->grab().save(out + QStringLiteral("/builder-window.png"));
        // Without this flag the unload could stop at the save question, and the program would wait
        // for a person.
        k.bSkipSavePrompt = true;
        builder->Unload();
        app.quit();
    });
    return app.exec();
}
