#pragma once

#include <QStringList>

class QTextStream;

// The command line's holiday view, for checking the rules and for scripts:
//   REGION YEAR [--lang ID] [--all]   one line per day, "YYYY-MM-DD<TAB>names"
//   list [--lang ID]                  one line per region, "CODE<TAB>name"
// args are the words after --holidays. Returns the exit status: 0, or 2
// with a message on err for an unknown region, language or option and a
// year outside 1900..2100.
int RunHolidayCommand(const QStringList& args, QTextStream& out, QTextStream& err);
