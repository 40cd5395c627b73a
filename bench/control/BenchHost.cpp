// The host the start-up benchmark runs: it registers the library, writes a
// full property bag, creates the control and reads the bag, or does nothing
// beyond starting, as its argument says.
#include "platform/automation/ComponentHost.h"
#include "platform/automation/ControlContainer.h"
#include "platform/automation/Picture.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdio>

// Runs one step per process and reports the outcome through its exit code: 0 for done, 1 for a
// failed registration or a caught exception, 2 for an unknown mode. The first argument picks the
// step and the second gives its path, which is the library for register and the bag file for
// write-bag and create. The steps share no memory, so write-bag must have saved the file before
// create loads it.
int main(int argc, char** argv)
{
    // Set before QApplication is built, because Qt picks its platform plugin there; a value
    // already present wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString bagPath = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        if (mode == QLatin1String("register")) {
            return automation::ComponentHost::registerLibrary(bagPath) == automation::result::Ok ? 0 : 1;
        }
        // Built for nothing as well as for create, so its cost cancels out when the two times are
        // subtracted.
        QWidget window;
        if (mode == QLatin1String("write-bag")) {
            automation::ControlContainer container(&window);
            automation::Dispatch ctl = container.create(QStringLiteral("Orv.Tessera"));
            container.initNew();
            ctl.put(QStringLiteral("OrvConnectionString"),
                    QStringLiteral("Driver={SQL Server};Server=db;Database=Sales;UID=ann;PWD=secret"));
            ctl.put(QStringLiteral("OrvTableString"), QStringLiteral(";[Orders];[Customers];[Products]"));
            QImage icon(32, 32, QImage::Format_ARGB32);
            icon.fill(Qt::darkCyan);
            ctl.putRef(QStringLiteral("OrvRunTimeControlIcon"),
                       QVariant::fromValue(automation::Picture::create(icon)));
            container.saveFile(bagPath);
            return 0;
        }
        if (mode == QLatin1String("create")) {
            automation::ControlContainer container(&window);
            container.create(QStringLiteral("Orv.Tessera"));
            container.loadFile(bagPath);
            return 0;
        }
        return mode == QLatin1String("nothing") ? 0 : 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
