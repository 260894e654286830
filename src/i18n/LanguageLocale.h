#pragma once

#include <QLocale>

// The locale whose number format goes with a language of the tables (the
// ids of Languages): a German interface writes "50,5" whatever the system
// is set to.
QLocale LanguageLocale(int id);
// The same for the current interface language; German without services.
QLocale InterfaceLocale();
