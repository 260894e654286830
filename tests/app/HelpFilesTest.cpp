// Which manual the help menu opens.

#include "app/HelpFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HelpFiles, ManualIsTheLanguagesThenTheGermanThenTheProgramNamedOne)
{
    struct TCase {
        QStringList Present;
        QString Expected;
    } cases[] = {
        {{"kt_EN.pdf", "kt_DE.pdf", "kt.foto.pdf"}, "kt_EN.pdf"},
        {{"kt_DE.pdf", "kt.foto.pdf"}, "kt_DE.pdf"},
        // The program name ends at its first dot for the language manuals,
        // at its last for the plain one.
        {{"kt_FR.pdf", "kt.foto_EN.pdf", "kt.foto.pdf"}, "kt.foto.pdf"},
        {{"kt.pdf"}, QString()},
        {{}, QString()},
    };
    for (const TCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : c.Present) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString found = FindManual(dir.filePath(QStringLiteral("kt.foto.exe")), QStringLiteral("EN"),
                                         QStringLiteral("DE"));
        EXPECT_EQ(found, c.Expected.isEmpty() ? QString() : dir.filePath(c.Expected)) << c.Present.join(u',').toStdString();
    }
}
