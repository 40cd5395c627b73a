/*
 * Counts live guards per thread and matches each push of Qt's override cursor with one pop;
 * hasGui() also gives false when no application object exists.
 */
#include "platform/forms/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace forms {

namespace {

thread_local int t_depth = 0;

bool hasGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

BusyPointer::BusyPointer()
{
    ++t_depth;
    if (hasGui())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    --t_depth;
    if (hasGui())
        QGuiApplication::restoreOverrideCursor();
}

int BusyPointer::depth()
{
    return t_depth;
}

} // namespace forms
