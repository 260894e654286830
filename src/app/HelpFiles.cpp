/*
 * Looks for the manual PDF beside the program: first with the language code, then with the German
 * code, then under the plain program name.
 */
#include "app/HelpFiles.h"

#include <QFileInfo>

QString FindManual(const QString& programFile, const QString& languageCode, const QString& germanCode)
{
    const QFileInfo exe(programFile);
    const QString folder = exe.absolutePath() + QLatin1Char('/');
    // Example: app.x.exe gives "app_de.pdf" for the coded names but "app.x.pdf" for the plain
    // fallback.
    const QString stem = exe.fileName().section(QLatin1Char('.'), 0, 0);
    for (const QString& code : {languageCode, germanCode}) {
        const QString candidate = folder + stem + QLatin1Char('_') + code + QStringLiteral(".pdf");
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    const QString plain = folder + exe.completeBaseName() + QStringLiteral(".pdf");
    return QFileInfo::exists(plain) ? plain : QString();
}
