/*
 * The console prompter prints to stderr and answers with the most cautious button offered.
 * Prompter() returns whatever the service slot holds and aborts when nothing is installed.
 */
#include "base/Prompts.h"

#include "base/ServiceSlot.h"

#include <cstdio>

int TConsolePrompter::MessageDlg(const QString& text, TMsgDlgType, unsigned buttons)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (buttons & mbCancel)
        return mrCancel;
    if (buttons & mbNo)
        return mrNo;
    return mrOk;
}

IPrompter& Prompter()
{
    return TServiceSlot<IPrompter>::Get();
}
