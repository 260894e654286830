/*
 * Sets the text defaults to Arial 12 pt and serves one instance from the service slot.
 */
#include "base/DefaultWerte.h"

#include "base/ServiceSlot.h"

TDefaultWerte::TDefaultWerte()
    : Font(QStringLiteral("Arial"))
{
    Font.setPointSize(12);
}

TDefaultWerte& DefaultWerte()
{
    return TServiceSlot<TDefaultWerte>::Get();
}
