/*
 * Runs the demo window's event loop, or exits with 1 when Form_Load fails.
 */
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvExample"));
    frmMain form;
    if (!form.Form_Load())
        return 1;
    form.show();
    return app.exec();
}
