// The language table checks: the shipped tables pass, and each kind of
// fault in a small table is found and named.
#include "i18n/LanguageCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Joins each finding's ToString text, one per line, so a failed expectation prints every finding
// and not only a count; an empty vector gives an empty string, which the names-and-units test
// compares against.
QString Join(const std::vector<TTableFinding>& findings)
{
    QStringList lines;
    for (const TTableFinding& f : findings)
        lines << f.ToString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// After adding keys to resources/lang/100.ini, this test (or
// lumarbo_langcheck) names every table entry still to be written.
TEST(LanguageTables, EveryShippedTableMatchesTheMaster)
{
    QStringList checked;
    // The checked list receives the names of the tables that were read; comparing it below catches
    // a table that was skipped, and the expected order puts 109.ini after 104.ini.
    const std::vector<TTableFinding> findings =
        CheckLanguageFolder(QStringLiteral(LUMARBO_TESTS_DIR "/../resources/lang"), &checked);
    EXPECT_TRUE(findings.empty()) << findings.size() << " finding(s):\n" << qPrintable(Join(findings));
    EXPECT_EQ(checked, QStringList({QStringLiteral("100.ini"), QStringLiteral("101.ini"), QStringLiteral("102.ini"),
                                    QStringLiteral("103.ini"), QStringLiteral("104.ini"),
                                    QStringLiteral("109.ini")}));
}

TEST(LanguageTables, FaultsAreNamedByTableSectionAndKey)
{
    // The master is 100.ini and holds every key; its values carry the placeholders, the #13##10#
    // line-break escape and the access key that each translation must match.
    const TRawTable master = ParseTable(QStringLiteral("; Deutsch\n"
                                                       "[Default]\n"
                                                       "Seite %d von %s=Seite %d von %s\n"
                                                       "Wert %.1f mm=Wert %.1f mm\n"
                                                       "Zwei=Eins#13##10#Zwei\n"
                                                       "Farbe=Farbe\n"
                                                       "[TMaster]\n"
                                                       "mnuDatei.Caption=&Datei\n"
                                                       "Fertig=Fertig\n"),
                                        QStringLiteral("100.ini"));
    // A one-entry English table: a value equal to its English text is reported as left in English,
    // as the "copied English" case shows for Farbe.
    const TRawTable english = ParseTable(QStringLiteral("[Default]\nFarbe=Colour\n"), QStringLiteral("101.ini"));
    // A French table that fits the master in every key; each case below builds its faulty table
    // from this text.
    const QString good = QStringLiteral("[Default]\n"
                                        "Seite %d von %s=Page %d of %s\n"
                                        "Wert %.1f mm=Valeur %.2f mm\n"
                                        "Zwei=Un#13##10#Deux\n"
                                        "Farbe=Couleur\n"
                                        "[TMaster]\n"
                                        "mnuDatei.Caption=&Fichier\n"
                                        "Fertig=Terminé\n");
    // QString::replace swaps every occurrence of From for To; an empty From leaves the good table
    // as it is.
    struct Case {
        const char* Name;
        const char* From;
        const char* To;
        const char* Expected; // "" for no finding
    };
    const Case cases[] = {
        {"sound table", "", "", ""},
        {"reordered through index specifiers", "Page %d of %s", "%1:s, page %0:d", ""},
        {"literal percent", "Page %d of %s", "Page %d of %s (100 %%)", ""},
        {"missing key", "Fertig=Terminé\n", "", "102.ini [TMaster] Fertig: missing"},
        {"key not in the master", "Fertig=Terminé\n", "Fertig=Terminé\nFertigg=x\n",
         "102.ini [TMaster] Fertigg: key not in the master"},
        {"swapped %s and %d", "Page %d of %s", "Page %s of %d",
         "102.ini [Default] Seite %d von %s: placeholders \"0:s 1:i\" do not fit the master's \"0:i 1:s\""},
        {"placeholder lost", "Page %d of %s", "Page %d", "placeholders"},
        {"broken placeholder", "Valeur %.2f mm", "Valeur %.2", "placeholders"},
        {"duplicate key", "Fertig=Terminé\n", "Fertig=Terminé\nfertig=Fini\n",
         "102.ini [TMaster] fertig: duplicate on line 9; the first, on line 8, wins"},
        {"empty value", "Terminé", "", "102.ini [TMaster] Fertig: empty, the master has \"Fertig\""},
        {"copied English", "Couleur", "Colour", "102.ini [Default] Farbe: left in English: \"Colour\""},
        {"copied German", "Terminé", "Fertig", "left in German: \"Fertig\""},
        {"line break escape lost", "Un#13##10#Deux", "Un#13#Deux", "#10# appears 0 times, in the master 1 times"},
        {"access key lost", "&Fichier", "Fichier", "[TMaster] mnuDatei.Caption: needs one access key (&), has 0"},
        {"two access keys", "&Fichier", "&Fi&chier", "needs one access key (&), has 2"},
    };
    for (const Case& c : cases) {
        QString text = good;
        if (*c.From)
            text.replace(QString::fromUtf8(c.From), QString::fromUtf8(c.To));
        const std::vector<TTableFinding> findings =
            CheckTable(master, &english, ParseTable(text, QStringLiteral("102.ini")));
        const QString all = Join(findings);
        if (!*c.Expected) {
            EXPECT_TRUE(findings.empty()) << c.Name << ":\n" << qPrintable(all);
        } else {
            // Exactly one finding is expected, so a fault that also raises a second finding fails
            // here; the expected text need only be contained, which lets short texts like
            // "placeholders" match.
            EXPECT_EQ(findings.size(), 1u) << c.Name << ":\n" << qPrintable(all);
            EXPECT_TRUE(all.contains(QString::fromUtf8(c.Expected))) << c.Name << ":\n" << qPrintable(all);
        }
    }
}

TEST(LanguageTables, NamesAndUnitsMayStayAsInTheMaster)
{
    // Every value equals its German key; the test expects no finding without an English table, so
    // names, units and words like OK may stay as in the master.
    const TRawTable master = ParseTable(QStringLiteral("[Default]\nXSmkcEnter=Enter\nOK=OK\n"
                                                       "%d dpi=%d dpi\nStandard=Standard\nDIN A4=DIN A4\n"),
                                        QStringLiteral("100.ini"));
    const QString copy = QStringLiteral("[Default]\nXSmkcEnter=Enter\nOK=OK\n%d dpi=%d dpi\n"
                                        "Standard=Standard\nDIN A4=DIN A4\n");
    EXPECT_EQ(Join(CheckTable(master, nullptr, ParseTable(copy, QStringLiteral("109.ini")))), QString());
}

TEST(LanguageTables, DuplicateSectionsAndKeysOfTheMasterAreFound)
{
    // Removing the folder first clears what an earlier run left, so CheckLanguageFolder sees only
    // the 100.ini written here.
    const QString folder = QDir::tempPath() + QStringLiteral("/lumarbo-langcheck-test");
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile master(folder + QStringLiteral("/100.ini"));
    ASSERT_TRUE(master.open(QIODevice::WriteOnly));
    master.write("[Default]\nA=A\nA=B\n[Default]\nB=B\n");
    master.close();
    const QString all = Join(CheckLanguageFolder(folder));
    EXPECT_TRUE(all.contains(QStringLiteral("100.ini [Default] A: duplicate on line 3"))) << qPrintable(all);
    EXPECT_TRUE(all.contains(QStringLiteral("100.ini [Default]: section appears again"))) << qPrintable(all);
    QDir(folder).removeRecursively();
}

TEST(LanguageTables, AccessKeyClashes)
{
    struct Case {
        QStringList Texts;
        QStringList Clashes;
    };
    // Access keys compare without case, so &Datei and &drucken clash on D. "&&" is a literal
    // ampersand, so "Fish && &Chips" marks C and clashes with &Copy, while "Fish && Chips" marks
    // nothing. In the last case J, N, A, e and l are all distinct, and Ohne marks no key.
    const Case cases[] = {
        {{"&Datei", "&Bearbeiten"}, {}},
        {{"&Datei", "&drucken"}, {"&Datei / &drucken"}},
        {{"Fish && &Chips", "&Copy"}, {"Fish && &Chips / &Copy"}},
        {{"Fish && Chips", "&Alle"}, {}},
        {{"&Ja", "Ohne", "&Nein", "&Alle", "Alle N&ein", "A&lle Ja"}, {}},
    };
    // The texts of a failing case are joined with commas into the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(AcceleratorClashes(c.Texts), c.Clashes) << qPrintable(c.Texts.join(QLatin1Char(',')));
}
