// lumarbo_langcheck [folder]: checks the language tables in folder (by
// default resources/lang) against the German master 100.ini; prints one
// line per finding and exits 1 when there is any.
#include "base/Errors.h"
#include "i18n/LanguageCheck.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "Usage: lumarbo_langcheck [folder with 100.ini, 101.ini, ...]\n");
        return 2;
    }
    const QString folder = args.size() == 2 ? args.at(1) : QStringLiteral("resources/lang");
    try {
        QStringList checked;
        const std::vector<TTableFinding> findings = CheckLanguageFolder(folder, &checked);
        for (const TTableFinding& f : findings)
            std::printf("%s\n", qPrintable(f.ToString()));
        std::fprintf(stderr, "%s: %zu finding(s)\n", qPrintable(checked.join(QLatin1Char(' '))),
                     findings.size());
        return findings.empty() ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "lumarbo_langcheck: %s\n", qPrintable(e.message()));
        return 2;
    }
}
