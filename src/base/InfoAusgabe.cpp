/*
 * Forwards status and progress texts to the installed output and does nothing without one. SetInfo
 * always sets the status text; an empty text closes the progress window and any other text shows
 * it.
 */
#include "base/InfoAusgabe.h"

#include "base/Format.h"
#include "base/ServiceSlot.h"

void TInfoAusgabe::SetInfo(const QString& text)
{
    if (!Output)
        return;
    Output->SetStatusText(text);
    if (text.isEmpty())
        Output->CloseProgress();
    else
        Output->ShowProgress(text);
}

void TInfoAusgabe::SetInfoFmt(const QString& format, const QVariantList& args)
{
    SetInfo(Format(format, args));
}

void TInfoAusgabe::SetStatus(const QString& text)
{
    if (Output)
        Output->SetStatusText(text);
}

bool HasInfoAusgabe()
{
    return TServiceSlot<TInfoAusgabe>::Installed();
}

TInfoAusgabe& InfoAusgabe()
{
    return TServiceSlot<TInfoAusgabe>::Get();
}
