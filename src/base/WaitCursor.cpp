/*
 * The override cursor is set only when a GUI application exists, and Active records that so the
 * destructor restores only an entry this instance pushed.
 */
#include "base/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

TWaitCursor::TWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        Active = true;
    }
}

TWaitCursor::~TWaitCursor()
{
    if (Active && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
