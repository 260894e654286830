/*
 * Runs the command and turns Exception, bad_alloc and other std exceptions into a message, then
 * resets the UI and shows it. Other exception types propagate.
 */
#include "base/ui/Command.h"

#include "base/Errors.h"
#include "base/InfoAusgabe.h"
#include "base/Prompts.h"

#include <QGuiApplication>

#include <new>

void ResetAfterError()
{
    // Pops every stacked override cursor, not just one, since nested wait cursors may remain.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (HasInfoAusgabe())
        InfoAusgabe().SetInfo(QString());
}

void RunCommand(const std::function<void()>& command)
{
    QString message;
    try {
        command();
        return;
    } catch (const Exception& e) {
        message = e.message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Nicht genügend Arbeitsspeicher");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    ResetAfterError();
    Prompter().ShowError(message);
}
