// Writes pictures of the demo's windows into the folder given (default: the
// current one), for a person to look at. Run it under a real X server or Xvfb.
#include "frmMain.h"
#include "frmNewUseConnection.h"
#include "frmOpenQuery.h"

#include <QApplication>
#include <QDir>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    frmMain form;
    if (!form.Form_Load())
        return 1;
    form.show();
    QTest::qWait(200);
    form.grab().save(out.filePath(QStringLiteral("frmMain.png")));

    frmNewUseConnection connection(&form);
    connection.show();
    QTest::qWait(100);
    connection.grab().save(out.filePath(QStringLiteral("frmNewUseConnection.png")));

    frmOpenQuery query(&form);
    query.show();
    QTest::qWait(100);
    query.grab().save(out.filePath(QStringLiteral("frmOpenQuery.png")));
    return 0;
}
