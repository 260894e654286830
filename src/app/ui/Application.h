#pragma once

// The program: start-up, the main window and the message loop.
int RunLumarbo(int argc, char** argv);

class TLocalizer;
// Registers the texts used outside any window, before their first use.
void RegisterProgramTexts(TLocalizer& localizer);
